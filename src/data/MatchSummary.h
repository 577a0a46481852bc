#pragma once
// What the end-of-match windows read of the match that has just ended. The match controller sits above
// the player data, so it installs the source when it wakes (MatchSummary::SetSource); without one
// (a window shown with no match) Current() is empty.
#include <functional>
#include <optional>

#include "engine/Time.h"

namespace Kelvast {

struct MatchSummary {
    bool LocalWinner = false;
    int enemyShipsSunk = 0;   // ships of the computer's fleet that are sunk
    int ownShipsAfloat = 0;   // ships of the player's own fleet that are not
    int atomicBombUsed = 0;
    int shieldUsed = 0;
    int radarUsed = 0;
    bool powerUpUsed = false;
    engine::Clock::TimePoint startTime{};  // UTC

    static std::optional<MatchSummary> Current();
    // Null clears.
    static void SetSource(std::function<std::optional<MatchSummary>()> source);
};

}  // namespace Kelvast
