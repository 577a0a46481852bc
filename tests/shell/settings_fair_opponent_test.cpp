// The settings' fair-opponent switch (stored, off by default, taken up by the next match's computer) and
// the panel that closes up around a row that hides itself.
#include <gtest/gtest.h>

#include <memory>

#include "app/scenes/Autoplay.h"
#include "app/scenes/GameScene.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "match/AIPlayer.h"
#include "match/FairShooter.h"
#include "popups/PopupManager.h"
#include "shell/GameManager.h"
#include "shell/SettingsPopup.h"

using namespace Kelvast;

namespace {

// Exercises the settings popup in two ways: inside the built game scene, worked by simulated taps,
// and on a small hand-made panel where the numbers are easy to follow. The fixture resets the
// static stores before and after the run, because they outlive the engine. Its test follows the
// switch from the popup to the stored value and on to the computer player of a match that a bot
// reaches. The panel test hides and shows the optional row, with an engine step before each round
// of checks, because the popup lays itself out while the engine runs.
class FairSwitchInTheGame : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        DataAccess::ResetRunState();
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(11));
        eng->renderEnabled = false;
        // Stored before the scene is built, so the game finds the tutorial already finished when
        // it starts.
        engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, DataAccess::TUTORIAL_STEPS);  // the menu first
        BuildGameScene(eng->world());
        eng->StepSeconds(1.f);
        gm = GameManager::Instance();
    }
    void TearDown() override {
        // The engine goes before the static state is reset. gm points into its world and must not
        // be used after this.
        eng.reset();
        engine::Input::Reset();
        MatchServices::ResetToDefaults();
        Screens::ResetToDefaults();
        DataAccess::ResetRunState();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    // Queues press and release together, then runs 0.8 s so that the tap is handled and the screen
    // can react. A null target ends only this helper: a fatal assertion returns from the function
    // it stands in, not from the calling test.
    void Tap(engine::GameObject* g) {
        ASSERT_NE(g, nullptr);
        const engine::Vec2 at = ScreenCentreOf(g);
        engine::Input::PushPointerDown(0, at);
        engine::Input::PushPointerUp(0, at);
        eng->StepSeconds(0.8f);
    }

    std::unique_ptr<engine::Engine> eng;
    GameManager* gm = nullptr;
};

TEST_F(FairSwitchInTheGame, OffByDefaultATapStoresItAndTheNextMatchsComputerPlaysFair) {
    ASSERT_NE(gm, nullptr);
    // Asks for the key itself and not its value, so a stored 0 would fail here too.
    EXPECT_FALSE(engine::Prefs::HasKey(FairOpponent::PP_FairOpponent));
    Tap(gm->MainMenu->Find("Settings"));
    auto* settings = static_cast<SettingsPopup*>(Orvanta::PopupManager::Instance()->Top());
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->fairButton.Get(), nullptr);
    EXPECT_TRUE(settings->fairOff->activeSelf());
    EXPECT_FALSE(settings->fairOn->activeSelf());

    Tap(settings->fairButton->gameObject());
    EXPECT_EQ(engine::Prefs::GetInt(FairOpponent::PP_FairOpponent), 1);
    EXPECT_TRUE(settings->fairOn->activeSelf());
    EXPECT_FALSE(settings->fairOff->activeSelf());
    settings->Close();
    eng->StepSeconds(1.f);

    // Through the screens into the next match.
    AutoplayBot bot(11);
    const int hook = eng->world().AddFrameHook(engine::FramePhase::AfterUpdate, [&] { bot.Tick(eng->world()); });
    AIPlayer* ai = nullptr;
    ASSERT_TRUE(eng->StepUntil(
        [&] {
            // Looked up again at each step, because the match and its computer player may not
            // exist yet. Success requires a non-null ai, which the check after the wait relies on.
            ai = gm->Game ? gm->Game->GetComponentInChildren<AIPlayer>(true) : nullptr;
            return gm->ActiveLayer() == Kelvast_Layer::Game && ai && ai->PlayingMatch;
        },
        60.f))
        << bot.lastAction();
    // The hook holds a reference to the local bot, so it is taken off once the bot has done its
    // work.
    eng->world().RemoveFrameHook(hook);
    EXPECT_TRUE(ai->IsFairOpponent());
}

// A panel with a row above, the optional row, and a row below.
struct ClosingPanel {
    engine::Engine eng{engine::EngineConfig::ForTests()};
    SettingsPopup* popup = nullptr;
    engine::GameObject *panel = nullptr, *face = nullptr, *above = nullptr, *row = nullptr, *below = nullptr;

    ClosingPanel() {
        // The scope stays open to the end of the constructor, so the popup has its row, room and
        // panel before building ends.
        engine::World::BuildScope scope(eng.world());
        engine::World& w = eng.world();
        engine::GameObject* root = w.CreateUI("Settings");
        panel = w.CreateUI("Panel", root);
        panel->transform().SetSizeDelta({900, 1000});
        face = w.CreateUI("Face", panel);
        // The face is 20 smaller than the panel each way. Taking the same room from both heights
        // keeps that margin.
        face->transform().SetSizeDelta({880, 980});
        above = w.CreateUI("Above", panel);
        above->transform().SetLocalPosition({0, 200, 0});
        row = w.CreateUI("Row", panel);
        row->transform().SetLocalPosition({0, 0, 0});
        below = w.CreateUI("Below", panel);
        below->transform().SetLocalPosition({0, -200, 0});
        popup = root->AddComponent<SettingsPopup>();
        popup->optionalRow = row;
        // Half of this room is taken from each side of the row: 70 above and 70 below.
        popup->optionalRowRoom = 140;
        popup->panel = panel;
        popup->panelFace = face;
    }
};

TEST(SettingsPopupRows, TheHiddenRowLeavesNoGapAndItsRoomComesBackWhenItShows) {
    ClosingPanel p;
    p.eng.Step(0.1f);
    EXPECT_FALSE(p.popup->closedUp());
    EXPECT_FLOAT_EQ(p.panel->transform().sizeDelta().y, 1000);

    p.row->SetActive(false);
    p.eng.Step(0.1f);
    EXPECT_TRUE(p.popup->closedUp());
    // Both rows move 70 towards the middle: 200 - 70 = 130 and -200 + 70 = -130. The heights lose
    // the whole 140: 1000 becomes 860 and 980 becomes 840.
    EXPECT_FLOAT_EQ(p.above->transform().localPosition().y, 130);
    EXPECT_FLOAT_EQ(p.below->transform().localPosition().y, -130);
    EXPECT_FLOAT_EQ(p.panel->transform().sizeDelta().y, 860);
    EXPECT_FLOAT_EQ(p.face->transform().sizeDelta().y, 840);
    EXPECT_FLOAT_EQ(p.face->transform().localPosition().y, 0) << "the face stays centred";
    // A second step with the row still hidden. Were the shift applied again, the upper row would
    // stand at 60.
    p.eng.Step(0.1f);
    EXPECT_FLOAT_EQ(p.above->transform().localPosition().y, 130) << "closed up once, not every frame";

    p.row->SetActive(true);
    p.eng.Step(0.1f);
    EXPECT_FALSE(p.popup->closedUp());
    // Opening adds back exactly what closing took, 130 + 70 = 200 and 860 + 140 = 1000, so a round
    // trip leaves no drift.
    EXPECT_FLOAT_EQ(p.above->transform().localPosition().y, 200);
    EXPECT_FLOAT_EQ(p.below->transform().localPosition().y, -200);
    EXPECT_FLOAT_EQ(p.panel->transform().sizeDelta().y, 1000);
}

}  // namespace
