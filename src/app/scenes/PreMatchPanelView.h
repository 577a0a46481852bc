#pragma once
// The placement screen's panel buttons that the placement scene does not build itself: home (back to
// the menu) and last play (straight into a match with the fleets stored last), in world units under the
// placement layer's root, wired to `panel`. Returns the two buttons' row.
//
// The ready button's place can come from ReadyButtonPositionResolver: add it to the ready button with
// two reference rectangles (for instance the board and this row), and the button is put half way
// between their lower edges when it starts.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace Kelvast {
class PreMatchPanel;
}

engine::GameObject* BuildPreMatchPanelButtons(engine::World& world, engine::GameObject* placementRoot,
                                              Kelvast::PreMatchPanel* panel);
