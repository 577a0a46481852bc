#pragma once
// The packaged catalogues of cosmetics: avatars ("Avatars/AvatarsData") and ship skins
// ("Ships/ShipsData"), JSON lists whose item identifiers equal their positions.
//
//   {"avatars": [{"Id": 0, "Price": 0, "Sprite": "Avatars/Captain"}, ...]}
//   {"ships": [{"Id": 0, "Price": 0, "Sprite": "Ships/Harbour/Menu",
//               "Hulls": ["Ships/Harbour/Hull1", ... "Hull4"], "Wrecks": [... four ...],
//               "PlaneData": {"PlaneImage": "...", "PlaneShadow": "...", "PlaneClip": "Sounds/AttackSeagullClip"}}]}
//
// Pictures are resource paths turned into sprites at load; the aircraft sound is the resource name of
// the clip.
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"

namespace Kelvast {

// The aircraft that carries a normal attack for a ship skin.
struct SO_PlaneData {
    engine::SpritePtr PlaneImage;
    engine::SpritePtr PlaneShadow;
    std::string PlaneClip;  // sound played when the attack starts
};

struct AvatarInfo {
    int Id = 0;
    int Price = 0;  // coins; 0 is free
    engine::SpritePtr Sprite;
};

struct ShipInfo {
    int Id = 0;
    int Price = 0;
    engine::SpritePtr Sprite;  // menus, stores, the match header
    std::shared_ptr<const SO_PlaneData> PlaneData;
    // The skin's top-down hulls and wrecks for ship sizes 1 to 4 (index size - 1); may be empty.
    std::vector<engine::SpritePtr> Hulls;
    std::vector<engine::SpritePtr> Wrecks;
};

// Reads a catalogue text. Items whose Id differs from their position are logged and given their
// position, since every consumer indexes by identifier. False when the text is not a catalogue.
bool ParseAvatarCatalogue(const nlohmann::json& j, std::vector<AvatarInfo>& out);
bool ParseShipCatalogue(const nlohmann::json& j, std::vector<ShipInfo>& out);

}  // namespace Kelvast
