#pragma once
// The rules document of the remote-configured popups, and its reader.
//
//   { "popups": [ { "name": "RatePopup",
//                   "anyConditions": [ { "game_moment": "game_finish", "games_played": 2,
//                                        "session_count": 1, "session_step": 2, "time_minutes": 5 } ] } ] }
//
// An integer key that is absent, or -1, sets no requirement. The reader takes outside input: a text
// that is not JSON, nests deeper than MAX_DEPTH or is larger than MAX_BYTES, or has no "popups" array,
// gives no rules at all; a rule object without a string "name" or an "anyConditions" array, and a
// condition with a value of the wrong type, a missing "game_moment", a negative count other than -1 or
// a count above MAX_COUNT, are skipped with a warning each while the others are kept. Moment names are
// kept as written: the popup that subscribes reports a name that is no moment.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta {

// The moments of the game at which popups test their conditions (the names are those of the rules).
enum class GameMoment { none = -1, start_app = 0, game_finish = 1, back_to_menu = 2, after_ad = 3, before_ad = 4, Count = 5 };

const char* GameMomentName(GameMoment moment);
// Exact case; none and Count are not moments a rule can name.
std::optional<GameMoment> ParseGameMoment(std::string_view name);

struct Conditions {
    std::string game_moment;
    int session_count = -1;
    int session_step = -1;
    int time_minutes = -1;
    int games_played = -1;
};

struct PopUp {
    std::string name;
    std::vector<Conditions> anyConditions;
};

struct PopUpContainer {
    std::vector<PopUp> popups;
    // The first rule object of that name, or null.
    const PopUp* Find(std::string_view name) const;
};

struct PopupRulesReading {
    std::optional<PopUpContainer> container;  // none: the text could not be read at all
    std::vector<std::string> warnings;        // one line per skipped rule or condition
};

class PopupRules {
public:
    static constexpr int MAX_DEPTH = 16;
    static constexpr size_t MAX_BYTES = 256 * 1024;
    static constexpr int MAX_COUNT = 1000000;

    static PopupRulesReading Read(std::string_view text);
};

}  // namespace Orvanta
