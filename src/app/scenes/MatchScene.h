#pragma once
// The match screen: the header of whoever plays, the board being shot at, the remaining-ships icons,
// the power-up buttons and the balance (the coin-shop button), the result banners, in world space under
// the main camera.
#include <functional>

#include "shell/MatchSetup.h"

namespace engine {
class World;
}

// Builds the screen with the match layer inactive, its result windows, and the shared popups and fades.
// `playAgain`, when given, is what play again and home on the result windows do instead of the screen
// layers' own actions (the screens shown without the menu); `home`, when given, is what the header's
// home button does.
Kelvast::MatchObjects BuildMatchScreen(engine::World& world,
                                       std::function<void(const Kelvast::MatchObjects&)> playAgain = {},
                                       std::function<void()> home = {});
// The "Match" scene: a match with random fleets starts at once, and "Play again" starts the next one.
void BuildMatchScene(engine::World& world);
