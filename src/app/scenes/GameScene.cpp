// The game scene: the match screen (world space) with the placement and search layers beside it, the
// menu on a screen-space canvas, and the result windows, popups and fades above everything.
#include "app/scenes/GameScene.h"

#include "ads/AppOpenAdLoading.h"
#include "app/scenes/FindingMatchView.h"
#include "app/scenes/MatchScene.h"
#include "app/scenes/MenuScreen.h"
#include "app/scenes/PlacementScene.h"
#include "app/scenes/TutorialView.h"
#include "engine/World.h"
#include "shell/GameManager.h"

using namespace Kelvast;

void BuildGameScene(engine::World& world) {
    auto home = [] {
        if (GameManager* gm = GameManager::Instance()) gm->PressHome();
    };
    MatchObjects m = BuildMatchScreen(world, {}, home);
    BuildTutorial(world, m);  // the first launches open on the tutorial match
    GameManager* gm = m.gameManager.Get();
    BuildPlacementLayer(world, m, true);
    gm->FindingMatch = BuildFindingMatch(world);
    gm->MainMenu = BuildMenuScreen(world);
    gm->openFirstLayerOnStart = true;
    // The launch bracket of app-open ads (its place is the launch scene once there is one).
    engine::World::BuildScope scope(world);
    Orvanta::AppOpenAdLoading::AddTo(world.Create("AppOpenAdLoading"));
}
