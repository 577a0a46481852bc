// The collapsible-banner schedule over new games, its visibility timer and the popup adapter; the
// app-open ad's life cycle (expiry, pause count, the game's own pauses).
#include <gtest/gtest.h>

#include <algorithm>

#include "AdsRig.h"
#include "ads/AppOpenAdLoading.h"
#include "ads/CollapsibleBannerManager.h"
#include "ads/ModifyConsentButton.h"
#include "ads/NativeAdDisplay.h"
#include "ads/SafeAreaResizer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/Prefs.h"

namespace {

using namespace adsrig;

// Records every banner call, in order.
class RecordingAds : public IAdsProvider {
public:
    // One word per banner call, oldest first. The rewarded methods leave no trace here, so the
    // tests can compare the list's tail exactly.
    std::vector<std::string> calls;
    bool IsRewardedAdLoaded() override { return false; }
    void ShowRewarded(std::function<void()>) override {}
    void ShowBanner(bool collapsible) override { calls.push_back(collapsible ? "collapsible" : "banner"); }
    void HideBanner() override { calls.push_back("hide"); }
    void DestroyBanner() override { calls.push_back("destroy"); }
    std::string Last() const { return calls.empty() ? "" : calls.back(); }
};

// Runs the manager against a recording provider and a remote configuration made up by the test,
// with no ad network behind it. The manager's output is read in two places: the calls recorded in
// ads and the changes collected in visibility.
struct Schedule {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    RecordingAds ads;
    CollapsibleBannerManager* manager = nullptr;
    std::vector<bool> visibility;

    // No json means the remote configuration has no such value. A storedGame of 0 or more is
    // written as if an earlier launch had left it; the default of -1 leaves the preference alone.
    explicit Schedule(std::optional<std::string> json, int storedGame = -1) {
        AdsPlatform::ResetToDefaults();
        // The configuration counts as ready from the start, so the manager can read its settings
        // within the two frames stepped below.
        AdsPlatform::Current().remoteConfigReady = [] { return true; };
        // Captures json by value, because the hook is called after the constructor's parameter is
        // gone.
        AdsPlatform::Current().remoteValue = [json](const std::string& key) -> std::optional<std::string> {
            if (key == CollapsibleBannerManager::REMOTE_CONFIG_JSON_NAME) return json;
            return std::nullopt;
        };
        // Has to be written before the manager is created, so that the count is there when the
        // manager starts.
        if (storedGame >= 0) engine::Prefs::SetInt(CollapsibleBannerManager::CURRENT_GAME, storedGame);
        Ads::SetProvider(&ads);
        {
            engine::World::BuildScope scope(engine.world());
            manager = engine.world().Create("Collapsible")->AddComponent<CollapsibleBannerManager>();
        }
        // The handler captures this, so a Schedule must stay where it was built and not be copied
        // or moved.
        manager->OnCollapsibleBannerChangedVisibility.Subscribe([this](bool v) { visibility.push_back(v); });
        engine.StepFrames(2);
    }
    ~Schedule() {
        // Members are destroyed in reverse order, ads before engine. Unsetting the provider first
        // keeps anything still alive in the engine from calling an object that no longer exists.
        Ads::SetProvider(nullptr);
        AdsPlatform::ResetToDefaults();
    }
    // A new game asks for a banner that may be collapsible; what the ads were asked for.
    std::string NewGame(bool isCollapsible = true) {
        // The second argument marks a new game, which moves the schedule on. The timer test passes
        // false to show the banner again within the same game.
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
    // Games are counted from 1. StartingGame 4 with Frequency 3 leaves games 1 to 3 normal and
    // makes 4 and 7 collapsible; the defaults act like 2 and 2, giving games 2, 4 and 6. A launch
    // that finds the stage already reached still begins with a normal banner and has its first
    // collapsible one in its second game.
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
        // Preferences outlive a Schedule, and a row that reached the stage has stored its game
        // count. Closing them here keeps that count out of the next row, which would otherwise
        // start in the later stage.
        engine::Prefs::Close();
        Schedule s(c.json, c.storedGame);
        // Holds for the invalid JSON too: reading counts as finished once the manager has settled
        // for its defaults. Without this check a wrong pattern could simply mean that the settings
        // had not arrived.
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
    // Game 1 lies before the default start at game 2, so nothing is stored yet. The key first
    // appears with the game that enters the stage, which is why the value read below is 2.
    EXPECT_FALSE(engine::Prefs::HasKey(CollapsibleBannerManager::CURRENT_GAME));
    EXPECT_EQ(s.NewGame(false), "collapsible");
    EXPECT_EQ(engine::Prefs::GetInt(CollapsibleBannerManager::CURRENT_GAME), 2);
    EXPECT_EQ(s.manager->stage(), CollapsibleBannerManager::Stage::Collapsibles);
    EXPECT_EQ(s.NewGame(false), "banner");  // a normal request stays normal afterwards
}

TEST(CollapsibleTimer, OneTimerCountsTheVisibleTimeAndANormalBannerReplacesTheCollapsibleOne) {
    engine::Prefs::Close();
    // With every game collapsible from the first one, the schedule has no say and only the 30
    // second limit decides when the banner goes.
    Schedule s(R"({"StartingGame": 0, "Frequency": 1, "MaxSecondsInGame": 30})");
    s.NewGame();
    EXPECT_EQ(s.visibility, std::vector<bool>{true});
    // elapsedTime is compared exactly because it advances in steps coarser than a frame. The extra
    // 0.05 s gives the step due at 10 s room to happen.
    s.engine.StepSeconds(10.05f);
    EXPECT_EQ(s.manager->elapsedTime(), 10.f);
    // Another collapsible game while the first timer runs: one timer, counting from 0 again.
    s.NewGame();
    // A second timer left running would count the same seconds twice and take the banner away
    // early.
    EXPECT_EQ(s.manager->RunningTimers(), 1);
    s.engine.StepSeconds(5.05f);
    EXPECT_EQ(s.manager->elapsedTime(), 5.f);

    // Hidden after 5 s, shown again with the time it had left: 25 more seconds.
    s.manager->HideBanner();
    EXPECT_FALSE(s.manager->isCollapsibleBannerVisible());
    EXPECT_EQ(s.manager->RunningTimers(), 0);
    // Time spent hidden is not counted: after 20 s the value is still the 5 s reached before
    // hiding.
    s.engine.StepSeconds(20);
    EXPECT_EQ(s.manager->elapsedTime(), 5.f);
    // Not a new game, so the count goes on from 5 s instead of starting at 0 as it did for the
    // second NewGame.
    s.manager->ShowBanner(true, false);
    EXPECT_EQ(s.ads.Last(), "collapsible");
    // Resuming twice still leaves one timer.
    s.manager->ShowBanner(true, false);
    EXPECT_EQ(s.manager->RunningTimers(), 1);
    // 5 + 24.5 = 29.5 s, just short of the limit of 30. The second stepped afterwards carries the
    // count past it.
    s.engine.StepSeconds(24.5f);
    EXPECT_TRUE(s.manager->isCollapsibleBannerVisible());
    s.engine.StepSeconds(1.f);
    EXPECT_FALSE(s.manager->isCollapsibleBannerVisible());
    EXPECT_FALSE(s.manager->isCollapsibleBannerEnabled());
    // The order matters: the collapsible banner is destroyed before the normal one is asked for.
    // Taking the last two calls is valid because the shows above have already recorded more than
    // that.
    const std::vector<std::string> tail(s.ads.calls.end() - 2, s.ads.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"destroy", "banner"}));
    EXPECT_EQ(s.visibility.back(), false);
}

TEST(CollapsiblePopupAdapter, ThePanelFollowsTheBannersVisibilityAtOnce) {
    engine::Prefs::Close();
    // The limit of 3 s is short so that the same test can watch the layout change both ways.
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
        // The fields are filled before the first frame is stepped, since the adapter takes up its
        // starting layout in that frame and needs the panel, both rects and both object lists for
        // it.
        adapter->popup = popup;
        adapter->panel = &panel->transform();
        // The first pair is the anchored position and the second the size. The two rects differ
        // only vertically: collapsed mode lifts the panel by 200 and takes 200 off its height,
        // from 1200 to 1000, and those are the values checked below.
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
    // No frame is stepped between the new game and this check, so the adapter has to change the
    // layout inside the visibility event itself. Waiting for its next update would fail here.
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
    // App-open ads are not on offer during the opening phase without ads, so these tests start
    // from a player who is past it.
    s.skipNoAds = true;
    return s;
}

TEST(AppOpenLifeCycle, AnAdLoadedOverFourHoursAgoIsReplacedInsteadOfShown) {
    Rig rig(Played());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsAppOpenAdLoaded(); }));
    auto shows = [&] { return rig.ads->IsShowing(AdFormat::APP_OPEN_AD); };
    // Losing the focus and gaining it again is how the game sees a player leave and return, the
    // moment at which an app-open ad may show.
    auto comeBack = [] {
        engine::Application::NotifyFocus(false);
        engine::Application::NotifyFocus(true);
    };
    // The first focus report belongs to the launch and is not a return. It is spent here so that
    // the first comeBack below counts as a real one.
    engine::Application::NotifyFocus(true);  // the launch report
    // Taken before the ad expires, so that the replacement shows up as exactly one more load.
    const int loads = rig.Loads(Services::MobileAdKind::AppOpen);
    // Moves the load time back instead of waiting: five hours is over the limit of four.
    rig.ads->SetAppOpenAdLoadTimeForTest(std::chrono::system_clock::now() - std::chrono::hours(5));
    comeBack();
    EXPECT_FALSE(shows());
    EXPECT_TRUE(rig.log.Contains("passed since last APP_OPEN_AD loaded. Destroying APP_OPEN_AD"));
    // The replacement is loaded without the test asking for it; throwing the old ad away is enough
    // to start the load.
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
        // The first callback stops what runs during the launch and the second starts the game's
        // own set-up. Both record into one list, so the comparison below catches a wrong order as
        // well as a callback raised twice.
        AppOpenAdLoading::AddTo(
            rig.engine.world().Create("Launch"), overlay, [&] { order.push_back("stop"); }, [&] { order.push_back("init"); });
    }
    // Checked before any frame is stepped: AddTo itself must switch the overlay off, or it would
    // be visible for the first frame.
    EXPECT_FALSE(overlay->activeSelf());
    rig.engine.StepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "init"}));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsAppOpenAdLoaded(); }));
    // An ad that finishes loading after the launch must not appear by itself; it waits for the
    // player's next return.
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::APP_OPEN_AD));
    EXPECT_FALSE(overlay->activeSelf());
}

}  // namespace

// ---- consent button, native components, safe area ----------------------------------------------------

namespace {

using namespace adsrig;

TEST(PrivacyOptionsButton, ShownOnlyInsideTheGdprAreaOnceTheFormIsKnownAndReopensIt) {
    for (ConsentRegion region : {ConsentRegion::OutsideGdprArea, ConsentRegion::InsideGdprArea}) {
        const bool inside = region == ConsentRegion::InsideGdprArea;
        SCOPED_TRACE(inside ? "inside" : "outside");
        RigSetup s;
        s.region = region;
        Rig rig(s);
        engine::GameObject* button = nullptr;
        {
            // Built before the consent form is known.
            engine::World::BuildScope scope(rig.engine.world());
            button = rig.engine.world().CreateUI("PrivacyOptions");
            button->AddComponent<engine::Image>();
            ModifyConsentButton::AddTo(button->AddComponent<engine::Button>());
        }
        rig.engine.StepFrames(1);
        // Hidden in both regions at first, because it is not yet known whether there is a form to
        // reopen.
        EXPECT_FALSE(button->activeSelf());
        // The result is ignored on purpose. Outside the area no form ever shows, so the wait runs
        // its full length and returns false, which is the right outcome for that pass.
        rig.RunUntil([] { return Services::ConsentService::IsFormShowing(); }, 3);
        EXPECT_EQ(button->activeSelf(), inside);
        if (!inside) continue;
        // The first form has to be answered before the click, or the form found showing afterwards
        // could still be the one from the start-up.
        Services::ConsentService::Answer(Services::ConsentAnswer::Accepted);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
        button->GetComponent<ModifyConsentButton>()->ButtonClick();
        EXPECT_TRUE(rig.RunUntil([] { return Services::ConsentService::IsFormShowing(); }, 3));
        Services::ConsentService::Answer(Services::ConsentAnswer::Rejected);
        rig.Run(0.2f);
        EXPECT_TRUE(rig.ads->IsInitialized());  // the form on demand changes no status
    }
}

TEST(NativeAdComponents, MenuOrderFromTheConfigurationOrTheSettingAndTappableObjects) {
    struct Case {
        std::optional<std::string> remote;
        int menuOrder;
        int expectedIndex;
    };
    // A remote order of 0 or more wins over the component's setting: 2 beats 0. A remote -1 leaves
    // the choice to the setting, here 1. When both are -1 the element keeps its place, index 3
    // behind the three buttons.
    const Case cases[] = {{R"({"NativeAdOrder": 2})", 0, 2}, {R"({"NativeAdOrder": -1})", 1, 1}, {R"({"NativeAdOrder": -1})", -1, 3}};
    for (const Case& c : cases) {
        RigSetup s;
        s.remoteAdSettings = c.remote;
        Rig rig(s);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
        engine::GameObject *menu = nullptr, *element = nullptr;
        NativeAdRemoteMenuOrder* order = nullptr;
        {
            engine::World::BuildScope scope(rig.engine.world());
            menu = rig.engine.world().CreateUI("Menu");
            for (const char* n : {"Play", "Store", "Settings"}) rig.engine.world().CreateUI(n, menu);
            // Created last, so it begins at index 3 and any other index in the result means that
            // SetMenuOrder moved it.
            element = rig.engine.world().CreateUI("NativeAdElement", menu);
            auto* display = element->AddComponent<NativeAdDisplay>();
            order = element->AddComponent<NativeAdRemoteMenuOrder>();
            order->m_nativeAdDisplay = display;
            order->m_nativeAdMenuElementGO = element;
            order->m_menuOrder = c.menuOrder;
        }
        order->SetMenuOrder();
        const auto& kids = menu->children();
        EXPECT_EQ(std::find(kids.begin(), kids.end(), element) - kids.begin(), c.expectedIndex) << c.menuOrder;
    }
    // Registered objects must take the pointer for their taps to count.
    engine::Engine engine{engine::EngineConfig::ForTests()};
    engine::LogCapture log;
    engine::GameObject *tappable = nullptr, *bare = nullptr;
    {
        engine::World::BuildScope scope(engine.world());
        tappable = engine.world().CreateUI("Headline");
        tappable->AddComponent<engine::Image>();
        bare = engine.world().CreateUI("Body");
    }
    // The Image is what lets Headline take the pointer. Body has none, so the validator returns
    // false and its error names Body but not Headline. The null arguments are parts this card does
    // not have.
    NativeAdDisplayObjects objects(nullptr, bare, nullptr, tappable, nullptr, nullptr, nullptr, nullptr, {});
    EXPECT_FALSE(objects.RegitryValidator());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Body Needs a Collider component!!"));
    EXPECT_FALSE(log.Contains("Headline Needs"));
}

TEST(NativeAdComponents, TheCardShowsTheHouseAdvertAndATapIsItsClick) {
    RigSetup s;
    s.presenter = true;  // the overlay gives the house network its adverts
    // Switches the native format on for this rig; the card has no advert to show without it.
    s.configure = [](AdsManager& m) { m.m_adsToUse[FormatIndex(AdFormat::NATIVE_AD)] = true; };
    Rig rig(s);
    NativeAdDisplay* display = nullptr;
    engine::GameObject *card = nullptr, *headline = nullptr;
    {
        engine::World::BuildScope scope(rig.engine.world());
        engine::GameObject* slot = rig.engine.world().CreateUI("Slot");
        card = rig.engine.world().CreateUI("Card", slot);
        headline = rig.engine.world().CreateUI("Headline", card);
        display = slot->AddComponent<NativeAdDisplay>();
        display->m_nativeAdGO = card;
        // Pairs the text to fill with the object that takes the taps; here both are the headline.
        display->m_headline = {headline->AddComponent<engine::Text>(), headline};
    }
    int impressions = 0, clicks = 0;
    auto i = AdsManager::OnNativeAdImpression.Subscribe([&] { ++impressions; });
    auto c = AdsManager::OnNativeAdClicked.Subscribe([&] { ++clicks; });
    rig.engine.StepFrames(1);
    // The card stays hidden until there is an advert, so the player does not see an empty frame.
    EXPECT_FALSE(card->activeSelf());
    ASSERT_TRUE(rig.RunUntil([&] { return display->IsShowingAd(); }));
    EXPECT_TRUE(card->activeSelf());
    EXPECT_FALSE(headline->GetComponent<engine::Text>()->text().empty());
    ASSERT_TRUE(rig.RunUntil([&] { return impressions == 1; }, 2));
    engine::PointerEventData tap;
    // The test never adds this component. It is found on the headline because the display
    // registered its objects for taps when it took the advert.
    headline->GetComponent<NativeAdColliderCheck>()->OnPointerClick(tap);
    ASSERT_TRUE(rig.RunUntil([&] { return clicks == 1; }, 2));
    EXPECT_TRUE(rig.log.Contains("[Native Ad] Click on: Headline"));
    // Both events are static and their handlers count into locals, so they must be unsubscribed
    // before the test returns.
    AdsManager::OnNativeAdImpression.Unsubscribe(i);
    AdsManager::OnNativeAdClicked.Unsubscribe(c);
}

TEST(SafeArea, ThePanelsAnchorsFollowTheSafeAreaInTheNextFrame) {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    engine::LogCapture log;
    engine::GameObject *panel = nullptr, *plain = nullptr;
    {
        engine::World::BuildScope scope(engine.world());
        panel = engine.world().CreateUI("SafeArea");
        panel->AddComponent<SafeAreaResizer>();
        // Made with Create, not CreateUI, so it has no panel for the resizer to work on. The
        // resizer reports it by name and removes the whole object, and FindByName no longer finds
        // it.
        plain = engine.world().Create("NotAPanel");
        plain->AddComponent<SafeAreaResizer>();
    }
    engine.StepFrames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NotAPanel"));
    EXPECT_EQ(engine.world().FindByName("NotAPanel"), nullptr);
    EXPECT_EQ(panel->transform().anchorMin(), (engine::Vec2{0, 0}));
    EXPECT_EQ(panel->transform().anchorMax(), (engine::Vec2{1, 1}));
    // A notch of 96 px and a home bar of 48 px; later turned sideways with the notch on the left.
    ASSERT_TRUE(SafeAreaResizer::SetInsets(96, 48, 0, 0));
    engine.StepFrames(1);
    // The arguments are top, bottom, left and right in pixels, and the anchors are fractions
    // measured from the bottom left. On a canvas 1920 high the home bar lifts the lower edge to 48
    // / 1920 = 0.025 and the notch lowers the upper one to 1 - 96 / 1920 = 0.95.
    EXPECT_FLOAT_EQ(panel->transform().anchorMin().y, 48.f / 1920);
    EXPECT_FLOAT_EQ(panel->transform().anchorMax().y, 1 - 96.f / 1920);
    ASSERT_TRUE(SafeAreaResizer::SetInsets(0, 0, 108, 54));
    engine.StepFrames(1);
    // On a width of 1080, 108 px is 0.1 and 54 px is 0.05. The lower edge is back at 0, so new
    // insets replace the old ones instead of adding to them.
    EXPECT_FLOAT_EQ(panel->transform().anchorMin().x, 0.1f);
    EXPECT_FLOAT_EQ(panel->transform().anchorMax().x, 1 - 0.05f);
    EXPECT_FLOAT_EQ(panel->transform().anchorMin().y, 0.f);
    // Refused because 1000 + 1000 is more than the height of 1920 and would leave no area at all.
    EXPECT_FALSE(SafeAreaResizer::SetInsets(1000, 1000, 0, 0));
    // The insets are static and would otherwise shift the panels of tests that run later.
    SafeAreaResizer::SetInsets(0, 0, 0, 0);
}

}  // namespace
