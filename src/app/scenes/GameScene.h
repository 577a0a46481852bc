#pragma once
// The "Game" scene: every layer of the game in one scene. The main menu, the pretend opponent search, the
// placement screen, the match with its result windows, the popups (settings, coin shop, stores, exit)
// and the black fades, switched by the GameManager.
namespace engine {
class World;
}

void BuildGameScene(engine::World& world);
