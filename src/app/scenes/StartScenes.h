#pragma once
// The scenes that start the game: the splash ("Splash"), the intro ("Intro"), and the look of the scene
// loader's loading screen (kept across loads, above everything but the fades).
namespace engine {
class World;
}
namespace Orvanta {
class SceneLoader;
}

void BuildSplashScene(engine::World& world);
void BuildIntroScene(engine::World& world);
// Adds the loading screens to a new scene loader (its first is the one the intro loads the game behind).
void BuildLoadingScreens(Orvanta::SceneLoader& loader);
