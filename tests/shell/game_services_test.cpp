// The scenes' services: the match's sounds reach the audio manager and its texts the localisation;
// every clip the game names exists; the match screen starts its music and changes language at once.
#include <gtest/gtest.h>

#include "analytics/EventManager.h"
#include "app/scenes/MatchScene.h"
#include "audio/AudioClips.h"
#include "audio/AudioManager.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "localization/Localization.h"
#include "localization/SetText.h"
#include "data/MatchServices.h"
#include "shell/GameManager.h"
#include "shell/GameServices.h"

using namespace Kelvast;
using Orvanta::AudioManager;
using Orvanta::Localization;
using Orvanta::SystemLanguage;

namespace {

class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(7));
        DataAccess::ResetRunState();
    }
    // Install points the static MatchServices at managers living in this engine's world. Once the
    // engine is gone the defaults must come back, or a later test would still go through those
    // managers.
    void TearDown() override {
        eng.reset();
        MatchServices::ResetToDefaults();
        Localization::SetPlatform(Localization::DefaultPlatform());
        DataAccess::ResetRunState();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    // May be called again on a world that already has its managers; the second call adds no
    // further ones.
    void Install() {
        engine::World::BuildScope scope(eng->world());
        GameServices::Install(eng->world());
    }
    // Sums over all the pitched sources, so the result does not depend on which of them the
    // manager picked for a sound.
    int PitchedOneShots() {
        int n = 0;
        for (auto& s : AudioManager::Instance()->_sfxPitchedJukes) n += engine::AudioMixer::Get().OneShotCount(s->voice());
        return n;
    }

    std::unique_ptr<engine::Engine> eng;
    // Built with the fixture and so before SetUp runs: warnings logged while the engine starts are
    // counted as well.
    engine::LogCapture log;
};

TEST_F(GameServicesTest, MatchSoundsAndTextsGoThroughTheManagers) {
    Install();
    ASSERT_NE(AudioManager::Instance(), nullptr);
    ASSERT_NE(Localization::Instance(), nullptr);
    MatchServices::PlaySound("Sounds/missClip", 1.f);
    EXPECT_EQ(PitchedOneShots(), 1);
    EXPECT_EQ(MatchServices::PlayedSoundCount(), 0u);  // the recording default is gone
    MatchServices::PlaySound("Sounds/noSuchClip", 1.f);
    // An unknown clip starts nothing and leaves the count at 1; the warning is the only trace of
    // it.
    EXPECT_EQ(PitchedOneShots(), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no sound 'Sounds/noSuchClip'"));

    EXPECT_EQ(MatchServices::GetText("default_username"), "Captain");
    std::vector<std::string> sent;
    auto id = Orvanta::EventManager::OnSent().Subscribe(
        [&sent](const std::string& name, const std::vector<Orvanta::EventManager::Parameter>& ps) {
            // std::get throws unless the value is a string, so this listener suits only events
            // with text parameters.
            for (const auto& p : ps) sent.push_back(name + " " + p.eventName + "=" + std::get<std::string>(p.eventValue));
        });
    Localization::Instance()->SetLanguage(SystemLanguage::Spanish);
    // The callback holds a reference to the local list, so it is removed before the test ends.
    Orvanta::EventManager::OnSent().Unsubscribe(id);
    EXPECT_EQ(sent, std::vector<std::string>{"button button_name=settings_flag_Spanish"});
    // The accented letter is spelt out as its two UTF-8 bytes, which keeps the comparison
    // independent of the source file's encoding.
    EXPECT_EQ(MatchServices::GetText("default_username"), "Capit\xC3\xA1n");

    // A second scene keeps the same managers.
    AudioManager* audio = AudioManager::Instance();
    // The managers survive the clearing, so the second Install finds them and the counts below
    // stay at one.
    eng->world().ClearScene();
    Install();
    EXPECT_EQ(AudioManager::Instance(), audio);
    EXPECT_EQ(eng->world().FindObjectsOfType<AudioManager>(true).size(), 1u);
    EXPECT_EQ(eng->world().FindObjectsOfType<Localization>(true).size(), 1u);
}

TEST_F(GameServicesTest, EveryClipTheGameNamesIsThere) {
    Install();
    // Never added to the world: it serves only to read the default clip names from its fields.
    GameManager defaults;
    std::vector<std::string> named = {defaults.missClip,        defaults.longExplosionClip, defaults.fireClip,
                                      defaults.winClip,         defaults.loseClip,          defaults.atomicExplosioClip,
                                      defaults.atomicFallingClip, defaults.gameMusicClip,   defaults.AttackSeagullClip,
                                      defaults.AttackDroneClip, defaults.AttackPlaneClip,   GameServices::MENU_MUSIC};
    named.insert(named.end(), defaults.explosionClips.begin(), defaults.explosionClips.end());
    named.insert(named.end(), defaults.attackOrderClips.begin(), defaults.attackOrderClips.end());
    for (const ShipInfo& ship : DataAccess::ShipItemsInfos()) {
        // Asserted, because the next line reads the clip name through PlaneData.
        ASSERT_TRUE(ship.PlaneData);
        named.push_back(ship.PlaneData->PlaneClip);
    }
    for (const auto& path : named) EXPECT_TRUE(Orvanta::AudioClips::Load(path)) << path;
    for (const auto& effect : GameServices::SoundCatalogue()) EXPECT_TRUE(effect._clip) << effect._name;
    // Loading must also have been quiet: a single warning since the fixture was built fails the
    // test.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(GameServicesTest, TheMatchScreenPlaysItsMusicAndSwitchesLanguageAtOnce) {
    BuildMatchScene(eng->world());
    // Gives the screen half a second to start up and its music time to begin.
    eng->StepSeconds(0.5f);
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->activeMusicJuke(), nullptr);
    EXPECT_TRUE(audio->activeMusicJuke()->isPlaying());
    EXPECT_EQ(audio->activeMusicJuke()->clip()->Name(), GameManager::Instance()->gameMusicClip);

    Localization* loc = Localization::Instance();
    ASSERT_NE(loc, nullptr);
    // The button is expected to lead from English to Spanish, so the starting language is made
    // certain first.
    ASSERT_EQ(loc->language(), SystemLanguage::English);
    auto texts = eng->world().FindObjectsOfType<Orvanta::SetText>();  // the visible ones
    ASSERT_GE(texts.size(), 3u);  // turn line, caption, language button
    auto* button = eng->world().FindByName("LanguageButton")->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // The click is raised directly, without pointer input. No frame is stepped afterwards, so the
    // labels have to change within this call.
    button->onClick.Invoke();
    EXPECT_EQ(loc->language(), SystemLanguage::Spanish);
    for (auto* t : texts) {
        auto* label = t->GetComponent<engine::Text>();
        // Spanish is asked for by name here, so a label still in English fails even if the
        // manager's own language were wrong.
        EXPECT_EQ(label->text(), loc->GetText(SystemLanguage::Spanish, t->textCode)) << t->textCode;
    }
    EXPECT_EQ(eng->world().FindByName("LanguageButton")->children()[0]->GetComponent<engine::Text>()->text(), "ES");

    // The result banners, hidden so far, come up in the language of the moment.
    GameManager::Instance()->WinWindow->SetActive(true);
    // The labels in the banner were inactive during the switch; this frame lets them start and
    // fetch their text.
    eng->Step(1.f / 60);
    auto banner = GameManager::Instance()->WinWindow->GetComponentsInChildren<Orvanta::SetText>();
    // Without this, a banner that had no labels at all would pass the loop unnoticed.
    ASSERT_FALSE(banner.empty());
    for (auto* t : banner) EXPECT_EQ(t->GetComponent<engine::Text>()->text(), loc->GetText(t->textCode)) << t->textCode;
}

}  // namespace
