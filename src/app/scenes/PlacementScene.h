#pragma once
// The placement screen and the match behind it, the game's first screen until the menu exists: the
// player arranges the fleet, "Ready" starts a match against a random computer fleet, and after the
// result "Play again" comes back here.
namespace engine {
class World;
}

void BuildPlacementScene(engine::World& world);
