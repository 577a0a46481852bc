/*
 * Turns JSON text from outside into popup rules, and maps game moments to their names and back.
 * Read goes from coarse checks to fine ones: size, nesting, a JSON object, a "popups" array.
 * Failing one of these returns at once with one warning and no container; past them, each rule and
 * condition is judged by itself and a bad one costs only itself. ReadCondition and ReadCount hand
 * the reason back through `why`, and Read puts the position in front of it.
 */
#include "popups/PopupRules.h"

#include "engine/Json.h"

#include <nlohmann/json.hpp>

namespace Orvanta {

namespace {

// The index is the enum value (start_app = 0 up to before_ad = 4), and both lookups below cast
// between the two. A new moment needs its name at the matching place and the bound 5 raised in
// both functions.
constexpr const char* MOMENT_NAMES[] = {"start_app", "game_finish", "back_to_menu", "after_ad", "before_ad"};

using Json = nlohmann::json;

// One integer of a condition: absent keeps -1; anything but an integer from -1 to MAX_COUNT is refused.
bool ReadCount(const Json& condition, const char* key, int& out, std::string& why) {
    auto it = condition.find(key);
    if (it == condition.end()) return true;
    // A number written as 2.0 is parsed as floating point and so refused, although its value is
    // whole.
    if (!it->is_number_integer()) {
        why = std::string("'") + key + "' is not an integer";
        return false;
    }
    // The range is tested while the value is still unsigned. Read as signed, 18446744073709551615
    // would wrap to -1 and pass for "no requirement"; here it is too large.
    if (it->is_number_unsigned()) {
        if (it->get<unsigned long long>() > static_cast<unsigned long long>(PopupRules::MAX_COUNT)) {
            why = std::string("'") + key + "' is too large";
            return false;
        }
        out = static_cast<int>(it->get<unsigned long long>());
        return true;
    }
    // The parser stores integers without a minus sign as unsigned, so what comes here from Read is
    // negative: -1 passes, -2 is refused.
    const long long value = it->get<long long>();
    if (value < -1) {
        why = std::string("'") + key + "' is negative (only -1 means no requirement)";
        return false;
    }
    if (value > PopupRules::MAX_COUNT) {
        why = std::string("'") + key + "' is too large";
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ReadCondition(const Json& j, Conditions& c, std::string& why) {
    if (!j.is_object()) {
        why = "a condition is not an object";
        return false;
    }
    auto moment = j.find("game_moment");
    if (moment == j.end() || !moment->is_string()) {
        why = "'game_moment' is missing or not a text";
        return false;
    }
    c.game_moment = moment->get<std::string>();
    // The chain stops at the first bad count, so `why` names one key. The condition may be half
    // filled by then, and the caller drops it.
    return ReadCount(j, "session_count", c.session_count, why) && ReadCount(j, "session_step", c.session_step, why) &&
           ReadCount(j, "time_minutes", c.time_minutes, why) && ReadCount(j, "games_played", c.games_played, why);
}

}  // namespace

const char* GameMomentName(GameMoment moment) {
    switch (moment) {
        case GameMoment::none: return "none";
        case GameMoment::Count: return "Count";
        default: break;
    }
    const int i = static_cast<int>(moment);
    return i >= 0 && i < 5 ? MOMENT_NAMES[i] : "none";
}

std::optional<GameMoment> ParseGameMoment(std::string_view name) {
    for (int i = 0; i < 5; ++i)
        if (name == MOMENT_NAMES[i]) return static_cast<GameMoment>(i);
    return std::nullopt;
}

// The pointer goes into `popups`, so it holds only while that vector is neither changed nor
// destroyed.
const PopUp* PopUpContainer::Find(std::string_view name) const {
    for (const PopUp& p : popups)
        if (p.name == name) return &p;
    return nullptr;
}

PopupRulesReading PopupRules::Read(std::string_view text) {
    PopupRulesReading out;
    if (text.size() > MAX_BYTES) {
        out.warnings.push_back("the rules are larger than " + std::to_string(MAX_BYTES) + " bytes");
        return out;
    }
    // The parser recurses once per level: the depth is checked before it sees the text.
    if (engine::JsonNestingExceeds(text, MAX_DEPTH)) {
        out.warnings.push_back("the rules nest deeper than " + std::to_string(MAX_DEPTH) + " levels");
        return out;
    }
    // The last argument turns parser exceptions off: malformed text comes back as a discarded
    // value, tested next.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.warnings.push_back("the rules are not a JSON object");
        return out;
    }
    auto popups = doc.find("popups");
    if (popups == doc.end() || !popups->is_array()) {
        out.warnings.push_back("'popups' is missing or not an array");
        return out;
    }
    PopUpContainer container;
    size_t index = 0;
    for (const Json& rule : *popups) {
        // The index moves on before any skip, so a warning names the rule's place in the document,
        // counted from 0.
        const std::string where = "popup " + std::to_string(index++);
        if (!rule.is_object()) {
            out.warnings.push_back(where + " skipped: not an object");
            continue;
        }
        auto name = rule.find("name");
        // The order of the tests matters: get_ref throws on a value that is not a string.
        if (name == rule.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            out.warnings.push_back(where + " skipped: 'name' is missing or not a text");
            continue;
        }
        PopUp popup;
        popup.name = name->get<std::string>();
        auto conditions = rule.find("anyConditions");
        if (conditions == rule.end() || !conditions->is_array()) {
            out.warnings.push_back(where + " (" + popup.name + ") skipped: 'anyConditions' is missing or not an array");
            continue;
        }
        size_t ci = 0;
        for (const Json& cj : *conditions) {
            Conditions c;
            std::string why;
            if (ReadCondition(cj, c, why))
                popup.anyConditions.push_back(std::move(c));
            else
                out.warnings.push_back(where + " (" + popup.name + ") condition " + std::to_string(ci) + " skipped: " + why);
            ++ci;
        }
        // A rule whose conditions were all skipped is still kept, with an empty list, and Find
        // returns it.
        container.popups.push_back(std::move(popup));
    }
    // Set only here, so an empty "popups" array gives a container without rules, which differs
    // from no container.
    out.container = std::move(container);
    return out;
}

}  // namespace Orvanta
