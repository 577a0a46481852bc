/*
 * Loads the mediation keys from a JSON resource into plain strings. Load walks the service objects
 * through Member and copies single values through Read; both tolerate missing or wrongly typed
 * entries, so one bad entry leaves only its own fields empty.
 */
#include "ads/MediationIds.h"

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Orvanta {

namespace {
// Leaves the target untouched unless the value is a string; a number, for example, is ignored.
void Read(const nlohmann::json& j, const char* key, std::string& out) {
    if (j.is_object() && j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
}
// Falls back to a static empty object, so the returned reference stays valid and lookups in it
// find nothing.
const nlohmann::json& Member(const nlohmann::json& j, const char* key) {
    static const nlohmann::json empty = nlohmann::json::object();
    return j.is_object() && j.contains(key) && j[key].is_object() ? j[key] : empty;
}
}  // namespace

MediationIds MediationIds::Load(const std::string& resourcePath) {
    MediationIds ids;
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(resourcePath);
    if (!j || !j->is_object()) {
        engine::Log::Error("[MediationIds] '" + resourcePath + "' missing or unreadable: the mediation adapters have no keys");
        return ids;
    }
    const nlohmann::json& lp = Member(*j, "levelplay");
    Read(lp, "android", ids.levelplay.android);
    Read(lp, "ios", ids.levelplay.ios);
    const nlohmann::json& pg = Member(*j, "playgap");
    Read(pg, "appKey", ids.playgap.appKey);
    Read(pg, "testAppKey", ids.playgap.testAppKey);
    const nlohmann::json& xm = Member(*j, "xmediator");
    // The pointers lead into ids, so each pass fills one of its two XMediator sets in place.
    for (auto [set, out] : {std::pair{"production", &ids.xmediator}, {"test", &ids.xmediatorTest}}) {
        const nlohmann::json& s = Member(xm, set);
        Read(s, "appKey", out->appKey);
        Read(s, "banner", out->banner);
        Read(s, "interstitial", out->interstitial);
        Read(s, "rewarded", out->rewarded);
    }
    return ids;
}

const MediationIds& MediationIds::Packaged() {
    // The result is kept for the whole run, even when loading failed and every string is empty.
    static const MediationIds ids = Load("MediationIds");
    return ids;
}

}  // namespace Orvanta
