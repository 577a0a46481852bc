#pragma once
// The placement screen, the PreMatch layer over the match screen: the player arranges the fleet and
// "Ready" starts a match against a random computer fleet.
#include <functional>

#include "shell/MatchSetup.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

// The layer's object (inactive), registered with the GameManager as PreMatch; `home`, when given, is
// what its home button does.
engine::GameObject* BuildPlacementLayer(engine::World& world, const Kelvast::MatchObjects& m,
                                        std::function<void()> home = {});
// The "Placement" scene: the placement screen and the match alone, without the menu; after a result
// "Play again" comes back to the placement screen.
void BuildPlacementScene(engine::World& world);
