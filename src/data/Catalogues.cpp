/*
 * Turns the two catalogue JSON documents into lists that can be indexed by identifier. A parser
 * first fills plain Raw structs, whose VisitFields overloads tie each field to its JSON key, then
 * converts them item by item: Picture makes sprites of the paths and CheckedId forces identifiers
 * to positions. The output list is cleared only after the raw read has succeeded, so a false
 * return leaves it as it was.
 */
#include "data/Catalogues.h"

#include "engine/Json.h"
#include "engine/Log.h"

namespace Kelvast {

namespace {

struct RawPlane {
    std::string PlaneImage, PlaneShadow, PlaneClip;
};
template <class V>
void VisitFields(RawPlane& r, V&& v) {
    v("PlaneImage", r.PlaneImage);
    v("PlaneShadow", r.PlaneShadow);
    v("PlaneClip", r.PlaneClip);
}

struct RawAvatar {
    // No position is -1, so an Id left at this default draws the warning rather than passing for
    // item 0.
    int Id = -1;
    int Price = 0;
    std::string Sprite;
};
template <class V>
void VisitFields(RawAvatar& r, V&& v) {
    v("Id", r.Id);
    v("Price", r.Price);
    v("Sprite", r.Sprite);
}

struct RawShip {
    int Id = -1;
    int Price = 0;
    std::string Sprite;
    std::vector<std::string> Hulls, Wrecks;
    RawPlane PlaneData;
};
template <class V>
void VisitFields(RawShip& r, V&& v) {
    v("Id", r.Id);
    v("Price", r.Price);
    v("Sprite", r.Sprite);
    v("Hulls", r.Hulls);
    v("Wrecks", r.Wrecks);
    v("PlaneData", r.PlaneData);
}

struct RawAvatars {
    std::vector<RawAvatar> avatars;
};
template <class V>
void VisitFields(RawAvatars& r, V&& v) {
    v("avatars", r.avatars);
}

struct RawShips {
    std::vector<RawShip> ships;
};
template <class V>
void VisitFields(RawShips& r, V&& v) {
    v("ships", r.ships);
}

engine::SpritePtr Picture(const std::string& path) { return path.empty() ? nullptr : engine::Resources::LoadSprite(path); }

// The position wins in every case; the Id read only decides whether to warn. Id 5 at position 2 is
// logged and comes back as 2.
int CheckedId(int id, size_t position, const char* what) {
    const int pos = static_cast<int>(position);
    if (id != pos)
        engine::Log::Warning(std::string("[DataAccess] WARNING: ") + what + " at position " + std::to_string(pos) +
                             " has Id " + std::to_string(id) + "; using its position");
    return pos;
}

}  // namespace

bool ParseAvatarCatalogue(const nlohmann::json& j, std::vector<AvatarInfo>& out) {
    RawAvatars raw;
    if (!j.is_object() || !j.contains("avatars") || !engine::FillFromJson(j, raw)) return false;
    out.clear();
    for (size_t i = 0; i < raw.avatars.size(); ++i) {
        const RawAvatar& a = raw.avatars[i];
        out.push_back({CheckedId(a.Id, i, "avatar"), a.Price, Picture(a.Sprite)});
    }
    return true;
}

bool ParseShipCatalogue(const nlohmann::json& j, std::vector<ShipInfo>& out) {
    RawShips raw;
    if (!j.is_object() || !j.contains("ships") || !engine::FillFromJson(j, raw)) return false;
    out.clear();
    for (size_t i = 0; i < raw.ships.size(); ++i) {
        const RawShip& s = raw.ships[i];
        ShipInfo info;
        info.Id = CheckedId(s.Id, i, "ship skin");
        info.Price = s.Price;
        info.Sprite = Picture(s.Sprite);
        // Made for every ship, so PlaneData is not null in a parsed list, though its pictures can
        // be.
        auto plane = std::make_shared<SO_PlaneData>();
        plane->PlaneImage = Picture(s.PlaneData.PlaneImage);
        plane->PlaneShadow = Picture(s.PlaneData.PlaneShadow);
        plane->PlaneClip = s.PlaneData.PlaneClip;
        info.PlaneData = plane;
        // An empty path still adds a null entry, which keeps index size - 1 in step with the ship
        // size.
        for (const auto& h : s.Hulls) info.Hulls.push_back(Picture(h));
        for (const auto& w : s.Wrecks) info.Wrecks.push_back(Picture(w));
        out.push_back(std::move(info));
    }
    return true;
}

}  // namespace Kelvast
