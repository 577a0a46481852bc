// The AdMob adapter: what its requests carry, banner sizes, revenue, identifiers, and callbacks that
// cross from the SDK's thread to the main one.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "AdsRig.h"
#include "ads/AdsSetup.h"
#include "engine/Application.h"
#include "engine/MainThread.h"

namespace {

using namespace adsrig;
using Services::AdPosition;
using Services::TagFor;

// The whole extras map is compared, so an extra that should not be there fails a row as surely as
// a missing one. The first row therefore proves that a plain request carries no extras at all.
TEST(AdmobAdapter, RequestsCarryTheChildDirectedAndCollapsibleExtras) {
    struct Case {
        bool child, collapsible;
        AdPosition position;
        std::map<std::string, std::string> extras;
    };
    const Case cases[] = {
        {false, false, AdPosition::Bottom, {}},
        {true, false, AdPosition::Bottom, {{"npa", "1"}}},
        {false, true, AdPosition::Bottom, {{"collapsible", "bottom"}}},
        {false, true, AdPosition::Top, {{"collapsible", "top"}}},
        {true, true, AdPosition::Center, {{"npa", "1"}}},  // no collapsible extra off the edges
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdmobAdsNetwork::BuildRequest(c.child, c.collapsible, c.position).extras, c.extras);

    // The first flag gives the child-directed tag. The second decides whether the age-of-consent
    // tag is stated at all: off leaves it Unspecified, on makes it follow the first flag, so
    // (true, true) gives True and (false, true) gives False.
    auto plain = AdmobAdsNetwork::BuildConfiguration(false, false);
    EXPECT_EQ(plain.tagForChildDirectedTreatment, TagFor::False);
    EXPECT_EQ(plain.tagForUnderAgeOfConsent, TagFor::Unspecified);
    EXPECT_EQ(plain.maxAdContentRating, "G");
    auto child = AdmobAdsNetwork::BuildConfiguration(true, true);
    EXPECT_EQ(child.tagForChildDirectedTreatment, TagFor::True);
    EXPECT_EQ(child.tagForUnderAgeOfConsent, TagFor::True);
    EXPECT_EQ(AdmobAdsNetwork::BuildConfiguration(false, true).tagForUnderAgeOfConsent, TagFor::False);
}

TEST(AdmobAdapter, RevenueAndUnitsByPhase) {
    // Micros are millionths of the currency unit: 1234567 / 1000000 = 1.234567.
    EXPECT_FLOAT_EQ(AdmobAdsNetwork::RevenueFromMicros(1234567), 1.234567f);
    AdmobAdsNetwork::PhasesAdIds ids{"h", "m", "n"};
    EXPECT_EQ(AdmobAdsNetwork::UnitForPhase(ids, AdPhase::HIGH_CPM), "h");
    EXPECT_EQ(AdmobAdsNetwork::UnitForPhase(ids, AdPhase::MEDIUM_CPM), "m");
    EXPECT_EQ(AdmobAdsNetwork::UnitForPhase(ids, AdPhase::NORMAL_CPM), "n");
    // NO_ADS has no unit of its own and falls back to the normal one, so a caller gets a usable
    // unit in that phase too.
    EXPECT_EQ(AdmobAdsNetwork::UnitForPhase(ids, AdPhase::NO_ADS), "n");
}

TEST(AdmobAdapter, BannerSizeAndHeightByPolicyAndScreen) {
    struct Case {
        const char* name;
        AdsNetwork::Screen screen;
        AdmobAdsNetwork::BannerSize policy;
        // width and height are the size the ad is requested with. dp is the height the layout
        // keeps free for it, held apart because the two can differ: the adaptive row asks for 68
        // but reserves 90.
        int width, height, dp;
    };
    const Case cases[] = {
        {"phone, standard", {1080, 1920, 420}, AdmobAdsNetwork::BannerSize::STANDARD, 320, 50, 50},
        {"tablet, standard", {1536, 2048, 264}, AdmobAdsNetwork::BannerSize::STANDARD, 728, 90, 90},
        {"phone, adaptive", {1080, 1920, 420}, AdmobAdsNetwork::BannerSize::ADAPTIVE, 411, 68, 90},
    };
    Rig rig;
    // AdScreen returns a reference to shared state, so the rows overwrite the screen for whatever
    // runs next. The loop uses only EXPECT checks, which do not leave the test, so the restoring
    // line after it is reached even when a row fails.
    const AdsNetwork::Screen saved = AdsNetwork::AdScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsNetwork::AdScreen() = c.screen;
        rig.admob->m_bannerSize = c.policy;
        Services::AdSize size = rig.admob->BannerAdSize();
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // The height is a fraction of the screen, not pixels. For the standard phone 50 dp at 420
        // dpi is 50 * 420 / 160 = 131.25 px, and 131.25 / 1920 is about 0.068.
        EXPECT_FLOAT_EQ(rig.admob->GetBannerHeight(), static_cast<float>(c.dp) * c.screen.dpi / 160.f / c.screen.height);
    }
    AdsNetwork::AdScreen() = saved;
    EXPECT_FALSE(AdsManager::IsTablet());  // the canvas as a phone
}

TEST(AdmobAdapter, AdUnitsComeFromTheSettingsFile) {
    Rig rig;
    rig.engine.StepFrames(1);
    const auto& test = rig.admob->m_testAdroidIDs;
    // A test set has one unit per format, the same in every phase, and no app identifier.
    EXPECT_EQ(test.appId, "");
    EXPECT_FALSE(test.interstitial.normal.empty());
    EXPECT_EQ(test.interstitial.high, test.interstitial.normal);
    EXPECT_EQ(test.banner.medium, test.banner.normal);
    EXPECT_FALSE(test.rewarded.empty());
    // The two platforms must not share a unit, so a loader that filled both sets from the same
    // entries would fail here.
    EXPECT_NE(test.rewarded, rig.admob->m_testiOSIDs.rewarded);
    // The production set has a unit per phase.
    const auto& production = rig.admob->m_ids_android;
    EXPECT_FALSE(production.banner.high.empty());
    EXPECT_NE(production.banner.high, production.banner.normal);
    // SetTestIds changes which set currentIds hands out. The result is compared with the Android
    // set, the platform these tests count as.
    rig.admob->SetTestIds();
    EXPECT_EQ(rig.admob->currentIds().rewarded, test.rewarded);

    // A copy, not a reference: the check after the failed load would otherwise compare the set
    // with itself.
    AdmobAdsNetwork::AdmobIds before = rig.admob->m_ids_android;
    EXPECT_FALSE(rig.admob->LoadIdsFromResource("NoSuchAdUnits"));
    EXPECT_EQ(rig.admob->m_ids_android.banner.high, before.banner.high);  // untouched
}

TEST(AdmobAdapter, WithoutAnAdUnitEveryLoadFailsAsAnInvalidRequest) {
    Rig rig;
    // Only the loads depend on the units. Initialisation must still succeed with an empty set, and
    // the time run after it lets the loads be tried and refused.
    rig.admob->m_ids_android = {};
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
    rig.Run(2);
    EXPECT_FALSE(rig.ads->IsRewardedAdLoaded());
    EXPECT_TRUE(rig.log.Contains("Error: Invalid request: the ad unit ID is empty."));
}

TEST(AdmobAdapter, SdkCallbacksComeFromAnotherThreadAndReachTheManagerOnTheMainOne) {
    RigSetup s;
    Rig rig(s);
    bool sdkThreadSeen = false;
    std::thread::id mainId = std::this_thread::get_id();
    // The flag is a plain bool read right after the call, so this relies on RunOnSdkThread
    // returning only once the function has run.
    Services::RunOnSdkThread([&] { sdkThreadSeen = std::this_thread::get_id() != mainId; });
    EXPECT_TRUE(sdkThreadSeen);
    bool loadedOnMain = false;
    // The handler asks for the thread at the moment the event is raised; checking after the wait
    // would tell nothing, because the test body is on the main thread anyway.
    auto id = AdsManager::OnRewardedLoaded.Subscribe([&] { loadedOnMain = engine::MainThread::IsMainThread(); });
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsRewardedAdLoaded(); }));
    EXPECT_TRUE(loadedOnMain);
    EXPECT_TRUE(rig.log.Contains("[ADMOB] Initialization SUCCESS. Version sim-"));
    // The event is static and the handler captures a local by reference, so the subscription must
    // not outlive the test.
    AdsManager::OnRewardedLoaded.Unsubscribe(id);
}

TEST(AdmobAdapter, PaidImpressionsReachTheAttributionService) {
    Rig rig;
    std::vector<AdRevenueReport> reports;
    // The hook takes the place of the attribution service and keeps each report, so its fields can
    // be read back.
    AdsPlatform::Current().reportAdRevenue = [&](const AdRevenueReport& r) { reports.push_back(r); };
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsRewardedAdLoaded(); }));
    rig.ads->ShowRewarded(nullptr);
    rig.engine.StepFrames(3);
    // One ad shown gives one report, not one per frame or per callback. The ASSERT also guards the
    // indexing of reports[0] below.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mediationPlatform, "Admob");
    EXPECT_EQ(reports[0].currency, "USD");
    EXPECT_GT(reports[0].revenue, 0.f);
    EXPECT_FALSE(reports[0].adNetworkName.empty());
    EXPECT_TRUE(rig.log.Contains("[Rewarded.OnPaidEvent]"));
}

TEST(AdsNetworkDefaults, FormatsANetworkDoesNotOfferAnswerNoAndSayWhatIsMissing) {
    // Has just enough to be instantiated. No format method is overridden, so the calls below meet
    // the base class's defaults, and destroyed reveals whether ShutDown went on to tear the
    // formats down.
    struct Bare : AdsNetwork {
        AdsNetworkType NetworkName() const override { return AdsNetworkType::LEVELPLAY; }
        bool IsSDKActive() const override { return true; }
        void SetIds() override {}
        void SetTestIds() override {}
        void InitializeSDK() override {}
        void DestroyAllAdFormats() override { ++destroyed; }
        void SendPaidEventToSingular() override {}
        int destroyed = 0;
    };
    engine::Engine e(engine::EngineConfig::ForTests());
    engine::LogCapture log;
    Bare* bare = nullptr;
    {
        engine::World::BuildScope scope(e.world());
        bare = e.world().Create("Bare")->AddComponent<Bare>();
    }
    // Counts through the enum instead of naming formats, so a format added later is checked as
    // well.
    for (int i = 0; i < AD_FORMAT_COUNT; ++i) EXPECT_FALSE(bare->HasFormat(static_cast<AdFormat>(i)));
    bare->SystemShowAppOpenAd();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LEVELPLAY does not implement ShowAppOpenAd"));
    EXPECT_EQ(bare->RetrieveNativeAdResources(), nullptr);
    EXPECT_FLOAT_EQ(bare->GetBannerHeight(), 0.f);
    bare->ShutDown();  // never initialised: nothing
    EXPECT_EQ(bare->destroyed, 0);

    AdCallbackInfo info;
    info.type = AdsNetworkType::ADMOB;
    info.error = "No fill.";
    // The ad unit was left unset and is printed as null, while the error appears as it was given.
    EXPECT_EQ(info.Display(), "\t\nADMOB\t\nAd Unit ID: null\t\nError: No fill.");
}

TEST(AdsOptionsText, KeysValuesAndMistakes) {
    // The keys are shorter than the fields they fill: fill sets fillRate, video sets
    // rewardedSeconds, and region=other means outside the GDPR area.
    auto o = AdsOptions::Parse("fill=0.25,latency=2,fail=1,region=other,debugger=1,skipnoads=1,video=9", nullptr);
    ASSERT_TRUE(o);
    EXPECT_FLOAT_EQ(o->sdk.fillRate, 0.25f);
    EXPECT_FLOAT_EQ(o->sdk.latencySeconds, 2.f);
    EXPECT_FLOAT_EQ(o->sdk.failRate, 1.f);
    EXPECT_FLOAT_EQ(o->sdk.rewardedSeconds, 9.f);
    EXPECT_EQ(o->region, ConsentRegion::OutsideGdprArea);
    EXPECT_TRUE(o->debugger);
    EXPECT_TRUE(o->skipNoAdsPhase);
    // An empty text is valid and leaves the defaults, among them a fill rate of 1 and a region
    // inside the GDPR area.
    auto defaults = AdsOptions::Parse("", nullptr);
    ASSERT_TRUE(defaults);
    EXPECT_FLOAT_EQ(defaults->sdk.fillRate, 1.f);
    EXPECT_EQ(defaults->region, ConsentRegion::InsideGdprArea);
    // A settings file: items on lines, comments after '#'; the command line's items come after and win.
    const std::string path = ::testing::TempDir() + "/kelvast_ads_options.txt";
    {
        std::ofstream f(path);
        // Mixes the accepted layouts: a space after a comma, an empty line, a comment line and a
        // comment behind an item.
        f << "# slow and sparse\nfill=0.5, latency=3\n\nregion=other  # no consent form\n";
    }
    std::optional<std::string> fileText = AdsOptions::ReadFile(path, nullptr);
    ASSERT_TRUE(fileText);
    // A repeated key is no mistake, the later one wins: latency=3 from the file is overwritten by
    // latency=1, while fill=0.5, named once, stays. The leading comma parts the added item from
    // the file's text.
    auto merged = AdsOptions::Parse(*fileText + ",latency=1", nullptr);
    ASSERT_TRUE(merged);
    EXPECT_FLOAT_EQ(merged->sdk.fillRate, 0.5f);
    EXPECT_FLOAT_EQ(merged->sdk.latencySeconds, 1.f);
    EXPECT_EQ(merged->region, ConsentRegion::OutsideGdprArea);
    std::remove(path.c_str());
    // With the file gone the result is an empty optional, which a caller can tell apart from a
    // file that is merely empty.
    EXPECT_FALSE(AdsOptions::ReadFile(path, nullptr));

    // In turn: above the range, below it, not a number, an unknown key, an unknown region, a key
    // without a value, and a switch that takes a number but was given a word.
    for (const char* bad : {"fill=2", "fill=-0.1", "latency=soon", "speed=3", "region=mars", "fill", "debugger=yes"}) {
        // Declared inside the loop so that the reason given for one mistake cannot satisfy the
        // check of the next.
        std::string why;
        EXPECT_FALSE(AdsOptions::Parse(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

}  // namespace
