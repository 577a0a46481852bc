// The game's scenes by name.
#include "app/Scenes.h"

#include "app/scenes/AdsDemoScene.h"
#include "app/scenes/AdsFeatureScenes.h"
#include "app/scenes/DemoScene.h"
#include "app/scenes/EndWindowViews.h"
#include "app/scenes/FindingMatchView.h"
#include "app/scenes/GameScene.h"
#include "app/scenes/MatchScene.h"
#include "app/scenes/PlacementScene.h"
#include "app/scenes/StartScenes.h"
#include "engine/SceneManager.h"
#include "framework/SceneLoader.h"

// Builder functions are passed uncalled, each under the name its scene is loaded by. Other code
// repeats these strings, as the intro does with "Game" in sceneToGo, so a renamed entry has to
// change there too.
void RegisterScenes() {
    engine::SceneManager::Register("Splash", BuildSplashScene);
    engine::SceneManager::Register("Intro", BuildIntroScene);
    Orvanta::SceneLoader::RegisterAuxiliaryScene();
    // A hook, not a call: BuildLoadingScreens needs the loader it is to fill, so it is handed over
    // for later use.
    Orvanta::SceneLoader::ScreensBuilder = BuildLoadingScreens;
    RegisterAdsDemoScenes();
    RegisterAdsFeatureScenes();
    engine::SceneManager::Register("Demo", BuildDemoScene);
    engine::SceneManager::Register("Game", BuildGameScene);
    engine::SceneManager::Register("Match", BuildMatchScene);
    engine::SceneManager::Register("Placement", BuildPlacementScene);
    engine::SceneManager::Register("WinWindow", BuildWinWindowScene);
    engine::SceneManager::Register("LoseWindow", BuildLoseWindowScene);
    engine::SceneManager::Register("FindingMatch", BuildFindingMatchScene);
}
