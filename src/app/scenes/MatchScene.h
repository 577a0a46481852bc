#pragma once
// The match screen: the header of whoever plays, the board being shot at, the remaining-ships icons
// and the result banner, in world space under the main camera. A match starts as soon as the scene runs.
namespace engine {
class World;
}

void BuildMatchScene(engine::World& world);
