// The collapsible-banner schedule over new games, its visibility timer and the popup adapter; the
// app-open ad's life cycle (expiry, pause count, the game's own pauses).
#include <gtest/gtest.h>

#include "AdsRig.h"
#include "ads/AppOpenAdLoading.h"
#include "ads/CollapsibleBannerManager.h"
#include "engine/Prefs.h"

namespace {

using namespace adsrig;

// Records every banner call, in order.
class RecordingAds : public IAdsProvider {
public:
    std::vector<std::string> calls;
    bool IsRewardedAdLoaded() override { return false; }
    void ShowRewarded(std::function<void()>) override {}
    void ShowBanner(bool collapsible) override { calls.push_back(collapsible ? "collapsible" : "banner"); }
    void HideBanner() override { calls.push_back("hide"); }
    void DestroyBanner() override { calls.push_back("destroy"); }
    std::string Last() const { return calls.empty() ? "" : calls.back(); }
};

struct Schedule {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    RecordingAds ads;
    CollapsibleBannerManager* manager = nullptr;
    std::vector<bool> visibility;

    explicit Schedule(std::optional<std::string> json, int storedGame = -1) {
        AdsPlatform::ResetToDefaults();
        AdsPlatform::Current().remoteConfigReady = [] { return true; };
        AdsPlatform::Current().remoteValue = [json](const std::string& key) -> std::optional<std::string> {
            if (key == CollapsibleBannerManager::REMOTE_CONFIG_JSON_NAME) return json;
            return std::nullopt;
        };
        if (storedGame >= 0) engine::Prefs::SetInt(CollapsibleBannerManager::CURRENT_GAME, storedGame);
        Ads::SetProvider(&ads);
        {
            engine::World::BuildScope scope(engine.world());
            manager = engine.world().Create("Collapsible")->AddComponent<CollapsibleBannerManager>();
        }
        manager->OnCollapsibleBannerChangedVisibility.Subscribe([this](bool v) { visibility.push_back(v); });
        engine.StepFrames(2);
    }
    ~Schedule() {
        Ads::SetProvider(nullptr);
        AdsPlatform::ResetToDefaults();
    }
    // A new game asks for a banner that may be collapsible; what the ads were asked for.
    std::string NewGame(bool isCollapsible = true) {
        manager->ShowBanner(isCollapsible, true);
        return ads.Last();
    }
};

TEST(CollapsibleSchedule, NewGamesGetACollapsibleBannerFromTheStartingGameEveryFrequencyGames) {
    struct Case {
        const char* name;
        std::optional<std::string> json;
        int storedGame;
        std::vector<std::string> games;  // what each new game's banner is
    };
    const std::string C = "collapsible", N = "banner";
    const Case cases[] = {
        {"defaults", std::nullopt, -1, {N, C, N, C, N, C}},
        {"invalid JSON keeps the defaults", "{not json", -1, {N, C, N, C}},
        {"every third game from the fourth", R"({"StartingGame": 4, "Frequency": 3})", -1, {N, N, N, C, N, N, C}},
        {"from the start, every game", R"({"StartingGame": 0, "Frequency": 1})", -1, {C, C, C}},
        {"negatives clamp to 1", R"({"StartingGame": -3, "Frequency": -1})", -1, {C, C, C}},
        {"disabled passes requests through", R"({"Enabled": 0})", -1, {C, C, C}},
        {"an earlier launch reached the stage", std::nullopt, 2, {N, C, N, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::Close();
        Schedule s(c.json, c.storedGame);
        ASSERT_TRUE(s.manager->SettingsRead());
        std::vector<std::string> got;
        for (size_t i = 0; i < c.games.size(); ++i) got.push_back(s.NewGame());
        EXPECT_EQ(got, c.games);
    }
}

TEST(CollapsibleSchedule, TheGameThatEntersTheStageIsCollapsibleWhateverItAskedAndTheCountIsStored) {
    engine::Prefs::Close();
    Schedule s(std::nullopt);
    EXPECT_EQ(s.NewGame(false), "banner");
    EXPECT_FALSE(engine::Prefs::HasKey(CollapsibleBannerManager::CURRENT_GAME));
    EXPECT_EQ(s.NewGame(false), "collapsible");
    EXPECT_EQ(engine::Prefs::GetInt(CollapsibleBannerManager::CURRENT_GAME), 2);
    EXPECT_EQ(s.manager->stage(), CollapsibleBannerManager::Stage::Collapsibles);
    EXPECT_EQ(s.NewGame(false), "banner");  // a normal request stays normal afterwards
}

TEST(CollapsibleTimer, OneTimerCountsTheVisibleTimeAndANormalBannerReplacesTheCollapsibleOne) {
    engine::Prefs::Close();
    Schedule s(R"({"StartingGame": 0, "Frequency": 1, "MaxSecondsInGame": 30})");
    s.NewGame();
    EXPECT_EQ(s.visibility, std::vector<bool>{true});
    s.engine.StepSeconds(10.05f);
    EXPECT_EQ(s.manager->elapsedTime(), 10.f);
    // Another collapsible game while the first timer runs: one timer, counting from 0 again.
    s.NewGame();
    EXPECT_EQ(s.manager->RunningTimers(), 1);
    s.engine.StepSeconds(5.05f);
    EXPECT_EQ(s.manager->elapsedTime(), 5.f);

    // Hidden after 5 s, shown again with the time it had left: 25 more seconds.
    s.manager->HideBanner();
    EXPECT_FALSE(s.manager->isCollapsibleBannerVisible());
    EXPECT_EQ(s.manager->RunningTimers(), 0);
    s.engine.StepSeconds(20);
    EXPECT_EQ(s.manager->elapsedTime(), 5.f);
    s.manager->ShowBanner(true, false);
    EXPECT_EQ(s.ads.Last(), "collapsible");
    // Resuming twice still leaves one timer.
    s.manager->ShowBanner(true, false);
    EXPECT_EQ(s.manager->RunningTimers(), 1);
    s.engine.StepSeconds(24.5f);
    EXPECT_TRUE(s.manager->isCollapsibleBannerVisible());
    s.engine.StepSeconds(1.f);
    EXPECT_FALSE(s.manager->isCollapsibleBannerVisible());
    EXPECT_FALSE(s.manager->isCollapsibleBannerEnabled());
    const std::vector<std::string> tail(s.ads.calls.end() - 2, s.ads.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"destroy", "banner"}));
    EXPECT_EQ(s.visibility.back(), false);
}

TEST(CollapsiblePopupAdapter, ThePanelFollowsTheBannersVisibilityAtOnce) {
    engine::Prefs::Close();
    Schedule s(R"({"StartingGame": 0, "Frequency": 1, "MaxSecondsInGame": 3})");
    Popup* popup = nullptr;
    engine::GameObject *panel = nullptr, *normalOnly = nullptr, *collapsedOnly = nullptr;
    CollapsibleBannerPopupAdapter* adapter = nullptr;
    {
        engine::World::BuildScope scope(s.engine.world());
        engine::World& w = s.engine.world();
        engine::GameObject* root = w.CreateUI("Popup");
        popup = root->AddComponent<Popup>();
        panel = w.CreateUI("Panel", root);
        normalOnly = w.CreateUI("NormalOnly", panel);
        collapsedOnly = w.CreateUI("CollapsedOnly", panel);
        adapter = root->AddComponent<CollapsibleBannerPopupAdapter>();
        adapter->popup = popup;
        adapter->panel = &panel->transform();
        adapter->normalPanelRect = {{0, 0}, {900, 1200}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        adapter->collapsedPanelRect = {{0, 200}, {900, 1000}, {0.5f, 0.5f}, {0.5f, 0.5f}};
        adapter->normalModeObjects = {normalOnly};
        adapter->collapsedModeObjects = {collapsedOnly};
    }
    s.engine.StepFrames(1);
    EXPECT_FALSE(adapter->collapsedLayout());
    EXPECT_TRUE(normalOnly->activeSelf());
    EXPECT_FALSE(collapsedOnly->activeSelf());
    s.NewGame();
    EXPECT_TRUE(adapter->collapsedLayout());
    EXPECT_EQ(panel->transform().anchoredPosition().y, 200.f);
    EXPECT_EQ(panel->transform().sizeDelta().y, 1000.f);
    EXPECT_FALSE(normalOnly->activeSelf());
    EXPECT_TRUE(collapsedOnly->activeSelf());
    // The timer replaces the banner: the popup takes its normal layout in the same frame.
    s.engine.StepSeconds(3.05f);
    EXPECT_FALSE(adapter->collapsedLayout());
    EXPECT_EQ(panel->transform().sizeDelta().y, 1200.f);
    EXPECT_TRUE(normalOnly->activeSelf());
}

// ---- app-open ads -------------------------------------------------------------------------------------

RigSetup Played() {
    RigSetup s;
    s.skipNoAds = true;
    return s;
}

TEST(AppOpenLifeCycle, AnAdLoadedOverFourHoursAgoIsReplacedInsteadOfShown) {
    Rig rig(Played());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsAppOpenAdLoaded(); }));
    auto shows = [&] { return rig.ads->IsShowing(AdFormat::APP_OPEN_AD); };
    auto comeBack = [] {
        engine::Application::NotifyFocus(false);
        engine::Application::NotifyFocus(true);
    };
    engine::Application::NotifyFocus(true);  // the launch report
    const int loads = rig.Loads(Services::MobileAdKind::AppOpen);
    rig.ads->SetAppOpenAdLoadTimeForTest(std::chrono::system_clock::now() - std::chrono::hours(5));
    comeBack();
    EXPECT_FALSE(shows());
    EXPECT_TRUE(rig.log.Contains("passed since last APP_OPEN_AD loaded. Destroying APP_OPEN_AD"));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsAppOpenAdLoaded(); }));
    EXPECT_EQ(rig.Loads(Services::MobileAdKind::AppOpen), loads + 1);
    // A fresh one (three hours is still fresh) shows at the next return.
    rig.ads->SetAppOpenAdLoadTimeForTest(std::chrono::system_clock::now() - std::chrono::hours(3));
    comeBack();
    EXPECT_TRUE(shows());
}

TEST(AppOpenLifeCycle, TheLaunchComponentRaisesStopThenInitAndShowsNothing) {
    Rig rig(Played());
    std::vector<std::string> order;
    engine::GameObject* overlay = nullptr;
    {
        engine::World::BuildScope scope(rig.engine.world());
        overlay = rig.engine.world().Create("Overlay");
        AppOpenAdLoading::AddTo(
            rig.engine.world().Create("Launch"), overlay, [&] { order.push_back("stop"); }, [&] { order.push_back("init"); });
    }
    EXPECT_FALSE(overlay->activeSelf());
    rig.engine.StepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "init"}));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsAppOpenAdLoaded(); }));
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::APP_OPEN_AD));
    EXPECT_FALSE(overlay->activeSelf());
}

}  // namespace
