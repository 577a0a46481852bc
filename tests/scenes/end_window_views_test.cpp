// The dressed end-of-match windows over a finished match: the window takes every touch on the screen,
// and its buttons work through the pointer.
#include <gtest/gtest.h>

#include "app/scenes/EndWindowViews.h"
#include "data/DataAccess.h"
#include "data/EndWindow.h"
#include "data/Screens.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/PowerUp.h"
#include "match/Square.h"
#include "shell/GameManager.h"

using namespace Kelvast;

namespace {

// Plays one scenario for both outcomes: the bool parameter picks the win or the lose scene, and
// the fixture steps the engine until that outcome's layer is active before it hands over the
// window. The test then raycasts and taps across the screen, lets the window settle, and presses
// Home to compare the coin balance before and after. DataAccess and Screens keep state outside the
// engine, so both are reset before and after a run; gm and window are plain pointers, to be used
// only while eng lives.
class EndWindowScreens : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        engine::EngineConfig config;
        // Preferences stay in memory and the seed is fixed, so a run neither depends on saved data
        // nor differs from the last one.
        config.inMemoryPrefs = true;
        config.seed = 5;
        eng = std::make_unique<engine::Engine>(config);
        eng->renderEnabled = false;
        DataAccess::ResetRunState();
        Screens::ResetToDefaults();
        if (GetParam()) {
            BuildWinWindowScene(eng->world());
        } else {
            BuildLoseWindowScene(eng->world());
        }
        gm = GameManager::Instance();
        const Kelvast_Layer result = GetParam() ? Kelvast_Layer::Win : Kelvast_Layer::Lose;
        // Waits up to five seconds of engine time; a timeout is a fatal failure, so the test body
        // is skipped.
        ASSERT_TRUE(eng->StepUntil([&] { return gm->ActiveLayer() == result; }, 5.f));
        window = (GetParam() ? gm->WinWindow : gm->LoseWindow).Get();
    }
    void TearDown() override {
        // The engine goes first, so no scene is still running when the shared state returns to its
        // defaults.
        eng.reset();
        Screens::ResetToDefaults();
        DataAccess::ResetRunState();
    }
    // Press and release get a frame each, so a tap moves the engine on by 1/30 s.
    void Tap(engine::Vec2 at) {
        engine::Input::PushPointerDown(0, at);
        eng->Step(1.f / 60);
        engine::Input::PushPointerUp(0, at);
        eng->Step(1.f / 60);
    }

    std::unique_ptr<engine::Engine> eng;
    GameManager* gm = nullptr;
    engine::GameObject* window = nullptr;
};

}  // namespace

TEST_P(EndWindowScreens, TheWindowTakesEveryTouchAndHomeCreditsTheCoinsShown) {
    ASSERT_TRUE(window && window->activeSelf());
    engine::Camera* cam = engine::Camera::main();
    LocalPlayer* local = MatchController::Instance()->localPlayer.Get();
    // The corners, the board's edge squares and the power-up panel of the match behind.
    std::vector<engine::Vec2> points = {{2, 2}, {1078, 2}, {2, 1918}, {1078, 1918}};
    for (engine::Vec2Int c : {engine::Vec2Int{0, 0}, {9, 0}, {0, 9}, {9, 9}, {5, 0}}) {
        engine::Vec2 w = local->_Grid->SquareOf(c)->GetWorldPosition();
        points.push_back(cam->WorldToScreenPoint({w.x, w.y, 0}));
    }
    for (PowerUp* p : eng->world().FindObjectsOfType<PowerUp>())
        points.push_back(cam->WorldToScreenPoint(p->transform().position()));
    for (engine::Vec2 at : points) {
        engine::GameObject* hit = engine::EventSystem::Raycast(eng->world(), at);
        ASSERT_NE(hit, nullptr) << at.x << "," << at.y;
        EXPECT_TRUE(hit->IsChildOf(window)) << hit->name() << " at " << at.x << "," << at.y;
        // A touch on one of the window's own buttons would leave the window: only the rest is tapped.
        bool button = false;
        // The ray may hit a child of a button, so the parents are searched too, up to the root.
        for (engine::GameObject* g = hit; g && !button; g = g->parent()) button = g->GetComponent<engine::Button>() != nullptr;
        if (!button) Tap(at);
    }
    EXPECT_EQ(local->_Grid->GetRevealedCount(), 0);

    eng->StepSeconds(4.f);  // the entrance and the count-up are over
    auto* end = window->GetComponent<EndWindow>();
    const int before = DataAccess::CurrentCoins();
    const int earned = end->CoinsEarned();
    // A loss earns 0, so the balance check after Home then expects no change at all.
    EXPECT_EQ(earned, GetParam() ? EndWindow::ComputeReward() : 0);
    engine::GameObject* home = window->Find("BottomButtons/Home");
    ASSERT_NE(home, nullptr);
    Tap(home->transform().position().xy());
    // Only the two frames of the tap have passed, so the coins must be credited before the fade
    // ends.
    EXPECT_EQ(DataAccess::CurrentCoins(), before + earned);
    eng->StepSeconds(1.f);  // the menu comes behind the black fade
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::MainMenu);
}

INSTANTIATE_TEST_SUITE_P(WinAndLose, EndWindowScreens, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Win" : "Lose"; });
