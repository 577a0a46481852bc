// The remote rules in the whole game scene, played by the bot: a popup scheduled for the second match end
// of every other session opens exactly then, and the bot closes it through its button and plays on.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/Autoplay.h"
#include "app/scenes/GameScene.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "localization/Localization.h"
#include "popups/PopupAds.h"
#include "popups/RemoteConfigPopup.h"
#include "popups/RemoteConfigPopupsManager.h"

using namespace Kelvast;
using Orvanta::RemoteConfigPopupsManager;

namespace {

const std::string RULES =
    R"({"popups":[{"name":"TipsPopup","anyConditions":[)"
    R"({"game_moment":"game_finish","games_played":2,"session_count":1,"session_step":2}]}]})";

struct LaunchResult {
    std::vector<int> opensAtMatch;  // the match whose end opened the tips popup
    AutoplayStats stats;
    bool ok = false;
};

// One launch of the game: the counters of the previous launches are in `stored`, and are updated.
LaunchResult Launch(std::map<std::string, int>& stored, int matches) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    DataAccess::ResetRunState();
    LaunchResult out;
    {
        auto eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(5));
        for (auto& [k, v] : stored) engine::Prefs::SetInt(k, v);
        BuildGameScene(eng->world());
        auto* manager = eng->world().FindObjectOfType<RemoteConfigPopupsManager>(true);
        EXPECT_NE(manager, nullptr);
        if (!manager) return out;
        manager->appStartTargetScene = "";  // built here, not loaded by name: the scene at hand counts
        manager->remoteReady = [] { return true; };
        manager->remoteValue = [](const std::string& key) -> std::optional<std::string> {
            if (key == "PopupsConfig") return RULES;
            return std::nullopt;
        };
        AutoplayBot bot(5);
        Orvanta::RemoteConfigPopup* tips = nullptr;
        for (auto* p : eng->world().FindObjectsOfType<Orvanta::RemoteConfigPopup>(true))
            if (p->popupName() == "TipsPopup") tips = p;
        EXPECT_NE(tips, nullptr);
        engine::Subscription opened(tips->OnOpen, [&] { out.opensAtMatch.push_back(DataAccess::GetMatchPlayed()); });
        const int before = DataAccess::GetMatchPlayed();
        out.ok = RunAutoplay(*eng, bot, matches);
        for (int& m : out.opensAtMatch) m -= before;
        out.stats = bot.stats();
        engine::Application::NotifyQuit();
        for (const char* k : {RemoteConfigPopupsManager::PP_sessionCount, RemoteConfigPopupsManager::PP_gamesPlayedCount})
            stored[k] = engine::Prefs::GetInt(k);
    }
    engine::Input::Reset();
    MatchServices::ResetToDefaults();
    Screens::ResetToDefaults();
    Orvanta::Localization::SetPlatform(Orvanta::Localization::DefaultPlatform());
    DataAccess::ResetRunState();
    engine::Log::SetEchoLevel(engine::LogLevel::Info);
    return out;
}

TEST(RemotePopupsInTheGame, ThePopupOpensAtTheSecondMatchEndAndWaitsForItsSessionStep) {
    std::map<std::string, int> stored;
    const LaunchResult first = Launch(stored, 3);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.opensAtMatch, (std::vector<int>{2, 3})) << "from the second match end of session 1 on";
    // The run stops on the last result window, with the last one still open.
    EXPECT_EQ(first.stats.popupsClosed, 1) << "the bot closed it through its button";
    const LaunchResult second = Launch(stored, 2);
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.opensAtMatch.empty()) << "session 2 is between the steps";
    const LaunchResult third = Launch(stored, 1);
    ASSERT_TRUE(third.ok);
    EXPECT_EQ(third.opensAtMatch, (std::vector<int>{1}));
    EXPECT_EQ(stored[RemoteConfigPopupsManager::PP_sessionCount], 3);
    EXPECT_EQ(stored[RemoteConfigPopupsManager::PP_gamesPlayedCount], 6);
}

}  // namespace
