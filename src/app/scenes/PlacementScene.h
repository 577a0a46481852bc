#pragma once
// The placement screen, the PreMatch layer over the match screen: the player arranges the fleet and
// "Ready" starts a match against a random computer fleet.
#include "shell/MatchSetup.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

// The layer's object (inactive), registered with the GameManager as PreMatch. With `withMenu` it also
// has the panel's home and last-play buttons (the game scene, where a menu lies behind it).
engine::GameObject* BuildPlacementLayer(engine::World& world, const Kelvast::MatchObjects& m, bool withMenu = false);
// The "Placement" scene: the placement screen and the match alone, without the menu; after a result
// "Play again" comes back to the placement screen.
void BuildPlacementScene(engine::World& world);
