#pragma once
// A scene built only on the engine layer: a board of tappable squares, a timer bar, a fading panel,
// texts of two sizes and sounds on tap. It shows the whole engine working end to end in the window.
namespace engine {
class World;
}

void BuildDemoScene(engine::World& world);
