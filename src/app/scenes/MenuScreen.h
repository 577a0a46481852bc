#pragma once
// The main menu's screen: a canvas of 1080 x 1920 pixels over the world (drawing order 0).
#include "engine/World.h"

namespace Kelvast {
class MainMenu;
}

// Returns the menu's root object (active: the game scene fades in on it).
engine::GameObject* BuildMenuScreen(engine::World& world);
