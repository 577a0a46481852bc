#pragma once
// The pretend opponent search screen over a FindingMatch component, in world space under the main
// camera like the other layers (10 units tall): the title, a turning radar (the search animation), the
// player and the drawn opponent face to face, and the back button.
//
// Returns the layer's root object, inactive: the screen-layer controller switches it on with the
// FindingMatch layer (GameManager.FindingMatch). `parent` may be null.
namespace engine {
class GameObject;
class World;
}  // namespace engine

engine::GameObject* BuildFindingMatch(engine::World& world, engine::GameObject* parent = nullptr);

// The preview scene "FindingMatch": the search screen on its own; after the wait it asks for the
// placement screen (which this scene does not have).
void BuildFindingMatchScene(engine::World& world);
