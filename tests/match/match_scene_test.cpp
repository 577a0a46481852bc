// The match screen: it starts a match, shows the header of whoever plays, keeps the computer's fleet
// hidden until it sinks, and can be played to the end with the pointer alone.
#include <gtest/gtest.h>

#include "app/scenes/MatchScene.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "shell/GameManager.h"

using namespace Kelvast;

namespace {

// Builds the real match scene inside an engine with in-memory preferences and a fixed seed, then
// checks what is shown and plays through pointer input. SetUp creates the engine before the scene
// and runs one step before looking up the player, controller and game manager. Those raw pointers
// belong to the engine's world, so they are valid only until TearDown destroys it.
class MatchScreen : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        engine::EngineConfig config;
        config.inMemoryPrefs = true;
        config.seed = 99;
        eng = std::make_unique<engine::Engine>(config);
        // Run state lives outside the engine, so it is cleared before the scene reads it and again
        // after the engine is gone.
        DataAccess::ResetRunState();
        BuildMatchScene(eng->world());
        eng->Step(1.f / 30);
        local = eng->world().FindObjectOfType<LocalPlayer>();
        controller = MatchController::Instance();
        gm = GameManager::Instance();
    }
    void TearDown() override {
        eng.reset();
        DataAccess::ResetRunState();
    }
    GridPlayer& Board() { return *local->_Grid; }

    std::unique_ptr<engine::Engine> eng;
    LocalPlayer* local = nullptr;
    MatchController* controller = nullptr;
    GameManager* gm = nullptr;
};

}  // namespace

TEST_F(MatchScreen, AMatchStartsWithThePlayersHeaderAndTheComputersFleetHidden) {
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->IsMyTurn());
    ASSERT_TRUE(local->_nameText);
    EXPECT_EQ(local->_nameText->text(), DataAccess::PlayerInfo().Name);
    EXPECT_EQ(local->_AvatarImage->sprite(), DataAccess::AvatarItemAt(DataAccess::GetCurrentAvatarID())->Sprite);
    for (auto& ship : Board().ShipsInGame) {
        ASSERT_TRUE(ship->_ShipImage);
        // The image object exists but is switched off, so a ship can be shown later without being
        // built then.
        EXPECT_FALSE(ship->_ShipImage->activeSelf()) << "the computer's ships are unseen";
    }
    const auto& items = eng->lastDrawList().items;
    EXPECT_GT(items.size(), 100u);
}

TEST_F(MatchScreen, APlayerWinsOrLosesAWholeMatchWithThePointer) {
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    eng->renderEnabled = false;  // nothing to draw; the pointer still finds the squares
    // One hour of simulated time, at most about 36,000 steps of 0.1 seconds, so a stuck match
    // fails the assertion below instead of looping forever.
    const double limit = engine::Time::time() + 3600;
    bool pressed = false;
    while (!gm->WinWindow->activeSelf() && !gm->LoseWindow->activeSelf() && engine::Time::time() < limit) {
        // Press and release fall in separate steps. A pending release goes first, even if the turn
        // has changed since the press.
        if (pressed) {
            engine::Input::PushPointerUp(0, engine::Input::pointerPosition());
            pressed = false;
        } else if (local->PlayingMatch && local->IsMyTurn() && !local->_isAnimatingAttack) {
            for (int i = 0; i < 100; ++i) {
                Square* s = Board().SquareOf(BoardState::Coord(i));
                // Takes the first square still hidden in index order, so no shot is spent on one
                // already open.
                if (s->isRevealed) continue;
                engine::Vec2 w = s->GetWorldPosition();
                // Squares live in world space, so the camera has to convert their position to the
                // screen pixels the pointer uses.
                engine::Input::PushPointerDown(0, cam->WorldToScreenPoint({w.x, w.y, 0}));
                pressed = true;
                break;
            }
        }
        eng->Step(0.1f);
    }
    const bool won = gm->WinWindow->activeSelf();
    ASSERT_TRUE(won || gm->LoseWindow->activeSelf()) << "the match ended and a banner shows the winner";
    // The banner and the controller must name the same winner, whichever side that is.
    EXPECT_EQ(won, controller->LocalWinner);
    EXPECT_EQ(gm->ActiveLayer(), won ? Kelvast_Layer::Win : Kelvast_Layer::Lose);
    EXPECT_EQ(DataAccess::GetMatchPlayed(), 1);
    EXPECT_EQ(won ? DataAccess::GetVictories() : DataAccess::GetDefeats(), 1);
    EXPECT_GT(local->shotsFired, 20);

    // "Play again" on the banner starts a new match on fresh boards.
    engine::GameObject* banner = won ? gm->WinWindow.Get() : gm->LoseWindow.Get();
    engine::GameObject* button = banner->Find("BottomButtons/PlayAgain");
    ASSERT_NE(button, nullptr);
    eng->StepSeconds(4.f);  // the window's entrance and count-up
    const engine::Vec2 at = button->transform().position().xy();  // the window is laid out in screen pixels
    engine::Input::PushPointerDown(0, at);
    // The press gets a step of its own before the release, as in the playing loop.
    eng->Step(0.1f);
    engine::Input::PushPointerUp(0, at);
    eng->Step(0.1f);
    eng->Step(0.1f);
    EXPECT_FALSE(gm->WinWindow->activeSelf() || gm->LoseWindow->activeSelf());
    EXPECT_TRUE(local->PlayingMatch && local->IsMyTurn());
    EXPECT_EQ(Board().GetRevealedCount(), 0);
    // Still 1, because a match is counted when it ends and not when a new one starts.
    EXPECT_EQ(DataAccess::GetMatchPlayed(), 1);
}
