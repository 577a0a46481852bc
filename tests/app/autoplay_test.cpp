// The bot plays whole matches through the real screens of the game scene; with the same seed a run
// repeats exactly, down to the frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/Scenes.h"
#include "app/scenes/Autoplay.h"
#include "app/scenes/GameScene.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "framework/DataSaver.h"
#include "framework/SceneLoader.h"
#include "localization/Localization.h"
#include "services/ServiceFaults.h"

using namespace Kelvast;

namespace {

struct Outcome {
    AutoplayStats stats;
    int coins;
    int victories;
    int tutorialProgress;
    bool ok;
    int saves = 0;
};

Outcome Play(uint32_t seed, int matches, std::vector<std::string>* scenes = nullptr) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    DataAccess::ResetRunState();
    // The outside services' stand-ins answer from their own threads in wall-clock time, which would let
    // a loaded machine shift the frame a button becomes pressable; offline, every wait ends on frames.
    Orvanta::Services::ServiceFaults::SetMode(Orvanta::Services::ServicesMode::Offline);
    Outcome out{};
    {
        auto eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(seed));
        engine::Subscription seen;
        if (scenes) {
            // From the start of the application, as the executable runs it.
            RegisterScenes();
            seen = engine::Subscription(engine::SceneManager::sceneLoaded(),
                                        [scenes](const std::string& name) { scenes->push_back(name); });
            engine::SceneManager::LoadSceneNow("Splash");
        } else {
            BuildGameScene(eng->world());
        }
        AutoplayBot bot(seed);
        out.ok = RunAutoplay(*eng, bot, matches);
        out.stats = bot.stats();
        out.coins = DataAccess::CurrentCoins();
        out.victories = DataAccess::GetVictories();
        out.tutorialProgress = DataAccess::GetTutorialProgress();
        if (Orvanta::DataSaver* saver = Orvanta::DataSaver::Instance()) out.saves = saver->saves();
    }
    if (scenes) {
        engine::SceneManager::Reset();
        Orvanta::SceneLoader::ScreensBuilder = nullptr;
    }
    engine::Input::Reset();
    Orvanta::Services::ServiceFaults::SetMode(Orvanta::Services::ServicesMode::Ok);
    MatchServices::ResetToDefaults();
    Screens::ResetToDefaults();
    Orvanta::Localization::SetPlatform(Orvanta::Localization::DefaultPlatform());
    DataAccess::ResetRunState();
    engine::Log::SetEchoLevel(engine::LogLevel::Info);
    return out;
}

auto Key(const Outcome& r) {
    return std::tuple(r.stats.matches, r.stats.wins, r.stats.losses, r.stats.homes, r.stats.playAgains, r.stats.taps,
                      r.stats.frames, r.coins, r.stats.tutorialSteps);
}

TEST(Autoplay, PlaysWholeMatchesThroughTheScreensAndRepeatsWithTheSameSeed) {
    const Outcome first = Play(21, 4);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.stats.matches, 4);
    EXPECT_EQ(first.stats.wins + first.stats.losses, 4);
    EXPECT_EQ(first.victories, first.stats.wins) << "the results the windows showed are the ones stored";
    EXPECT_EQ(first.stats.homes + first.stats.playAgains, 3) << "every result window but the last was left";
    // A fresh install opens on the tutorial match: the bot plays its four steps, all in that match.
    EXPECT_EQ(first.stats.tutorialSteps, 4);
    EXPECT_EQ(first.stats.tutorialEndedInMatch, 1);
    EXPECT_EQ(first.tutorialProgress, 4);
    EXPECT_EQ(Key(Play(21, 4)), Key(first));
    EXPECT_NE(Key(Play(22, 4)), Key(first));
}

TEST(Autoplay, StartsOnTheSplashAndGetsThroughTheIntroToTheGame) {
    std::vector<std::string> scenes;
    const Outcome run = Play(5, 2, &scenes);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.stats.matches, 2);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "Intro", "Game"}))
        << "the intro loads the game without the auxiliary scene";
    EXPECT_GE(run.saves, 1) << "the load of the game scene saved the preferences";
}

}  // namespace
