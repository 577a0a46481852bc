// The game scene through the pointer and the back key: the menu's settings switch the sound and the
// language, the back key closes the open popup and, with none open, asks whether to quit; an empty name
// leaves the stored one.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "app/scenes/Autoplay.h"
#include "app/scenes/GameScene.h"
#include "audio/AudioManager.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "localization/Localization.h"
#include "popups/ExitPopup.h"
#include "popups/PopupManager.h"
#include "shell/GameManager.h"
#include "shell/MainMenu.h"
#include "shell/SettingsPopup.h"

using namespace Kelvast;
using L = Kelvast_Layer;

namespace {

// Every test starts from a freshly built game scene that has settled on the main menu, and drives
// it the way a player would: input events are queued, then simulated time is stepped until the
// popup or layer change is over.
class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        DataAccess::ResetRunState();
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(9));
        eng->renderEnabled = false;
        // This has to be stored before the scene is built and stepped, because that is when the
        // scene settles on its first layer.
        engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, DataAccess::TUTORIAL_STEPS);  // past the tutorial: the menu
        BuildGameScene(eng->world());
        eng->StepSeconds(1.f);
        gm = GameManager::Instance();
        popups = Orvanta::PopupManager::Instance();
    }
    void TearDown() override {
        // The engine goes first, which ends the scene before the shared services and settings are
        // put back to their defaults. From here on gm and popups must not be used.
        eng.reset();
        engine::Input::Reset();
        MatchServices::ResetToDefaults();
        Screens::ResetToDefaults();
        Orvanta::Localization::SetPlatform(Orvanta::Localization::DefaultPlatform());
        DataAccess::ResetRunState();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    // Down and up are queued at the same point and handled by the steps that follow, 0.8 s in all.
    // The ASSERT leaves only this helper, so after a null object the calling test records the
    // failure and carries on.
    void Tap(engine::GameObject* g) {
        ASSERT_NE(g, nullptr);
        const engine::Vec2 at = ScreenCentreOf(g);
        engine::Input::PushPointerDown(0, at);
        engine::Input::PushPointerUp(0, at);
        eng->StepSeconds(0.8f);
    }
    void Back() {
        engine::Input::PushKeyDown(engine::Key::Back);
        eng->StepSeconds(0.5f);
    }
    // Gives an empty string when no popup is open, so comparing with "" is the check that all of
    // them are closed.
    std::string Top() const { return popups->Top() ? popups->Top()->gameObject()->name() : ""; }

    std::unique_ptr<engine::Engine> eng;
    GameManager* gm = nullptr;
    Orvanta::PopupManager* popups = nullptr;
};

TEST_F(GameSceneTest, SettingsSwitchSoundAndLanguageAndTheBackKeyClosesThenAsksToQuit) {
    ASSERT_EQ(gm->ActiveLayer(), L::MainMenu);
    Tap(gm->MainMenu->Find("Settings"));
    ASSERT_EQ(Top(), "SettingsPopup");
    EXPECT_EQ(gm->ActiveLayer(), L::Settings);
    // The cast is unchecked and relies on the name asserted just above.
    auto* settings = static_cast<SettingsPopup*>(popups->Top());

    ASSERT_TRUE(Orvanta::AudioManager::IsAudioEnabled());
    Tap(settings->audioButton->gameObject());
    EXPECT_FALSE(Orvanta::AudioManager::IsAudioEnabled());
    EXPECT_TRUE(settings->audioOff->activeSelf());
    EXPECT_FALSE(settings->audioOn->activeSelf());
    // Remembered so that one step forward and one step back can be shown to cancel out, whichever
    // language the run started in.
    const auto language = Orvanta::Localization::Instance()->language();
    Tap(settings->nextLanguage->gameObject());
    EXPECT_NE(Orvanta::Localization::Instance()->language(), language);
    Tap(settings->prevLanguage->gameObject());
    EXPECT_EQ(Orvanta::Localization::Instance()->language(), language);

    // The same key is pressed twice on purpose: the first press has a popup to close, the second
    // finds none and brings up the quit question.
    Back();
    EXPECT_EQ(Top(), "") << "the back key closes the open popup";
    EXPECT_EQ(gm->ActiveLayer(), L::MainMenu);
    Back();
    EXPECT_EQ(Top(), "ExitPopup") << "with no popup open it asks whether to quit";
    Tap(static_cast<Orvanta::ExitPopup*>(popups->Top())->closeButtons[0]->gameObject());
    EXPECT_EQ(Top(), "");
    EXPECT_EQ(gm->ActiveLayer(), L::MainMenu);
}

TEST_F(GameSceneTest, TheStoresAndTheCoinShopOpenAsLayersAndCloseBackToTheMenu) {
    // The first entry spells out std::tuple, which fixes the element type for the braced entries
    // after it. Two different buttons lead to the coin shop.
    for (auto [name, popup, layer] : {std::tuple{"AvatarImage", "AvatarStorePopup", L::AvatarStore},
                                      {"ShipImage", "ShipStorePopup", L::ShipStore},
                                      {"Store", "CoinShopPopup", L::Shop},
                                      {"SafeArea/TopBar/ShopButton", "CoinShopPopup", L::Shop}}) {
        Tap(gm->MainMenu->Find(name));
        EXPECT_EQ(Top(), popup) << name;
        EXPECT_EQ(gm->ActiveLayer(), layer) << name;
        // Each round must end back on the menu, since the next one looks up its button there and
        // taps it on screen.
        Tap(popups->Top()->popupObject->Find("Panel/Close"));
        EXPECT_EQ(Top(), "") << name;
        EXPECT_EQ(gm->ActiveLayer(), L::MainMenu) << name;
    }
}

TEST_F(GameSceneTest, AnEmptyNameLeavesTheStoredOne) {
    MainMenu* menu = gm->MainMenu->GetComponent<MainMenu>();
    menu->ChangePlayerName("Nemo");
    EXPECT_EQ(DataAccess::PlayerInfo().Name, "Nemo");
    menu->ChangePlayerName("");
    EXPECT_EQ(DataAccess::PlayerInfo().Name, "Nemo");
    // The label is checked as well as the stored name, because a refused empty name must not blank
    // what the menu shows.
    EXPECT_EQ(menu->_PlayerName->text(), "Nemo");
}

}  // namespace
