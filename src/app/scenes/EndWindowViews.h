#pragma once
// The pictures of the end-of-match windows over their components (WinWindow, LoseWindow), in canvas
// pixels (1080 x 1920, origin at the centre).
//
// Each builder returns the window's root object, inactive: the screen-layer controller switches it on
// with the Win or Lose layer (GameManager.WinWindow / LoseWindow). With `parent` null the root is an
// overlay canvas of its own above everything else; otherwise it fills `parent`, which must be an
// overlay canvas or lie in one and cover the screen. The root carries a full-screen, touch-blocking
// veil, so nothing of the finished match behind the window takes touches while it is shown.
//
// Elements are anchored to the edge they enter from (wings, win text and coins button at the top,
// bottom buttons and their background at the bottom, the coins panel at the centre), so the entrance
// positions of the components (y 500, y -700, x 1000, ...) start them off screen.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace Kelvast {
class LoseWindow;
class WinWindow;
}  // namespace Kelvast

engine::GameObject* BuildWinWindow(engine::World& world, engine::GameObject* parent = nullptr);
engine::GameObject* BuildLoseWindow(engine::World& world, engine::GameObject* parent = nullptr);

// The preview scenes "WinWindow" and "LoseWindow": the match screen behind a window opened on a finished
// match (ten enemy ships sunk and three own ships afloat on a win; no ship left on a loss).
void BuildWinWindowScene(engine::World& world);
void BuildLoseWindowScene(engine::World& world);
