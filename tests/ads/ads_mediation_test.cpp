// The second mediation network: which network serves each format by region, earlier ANRs and the
// configuration; its adapter's reports, banner height and revenue; the keys it reads from the settings
// file; the inactive adapters.
#include <gtest/gtest.h>

#include "AdsRig.h"
#include "ads/MediationIds.h"

namespace {

using namespace adsrig;
using Services::LevelPlaySdk;
using T = AdsNetworkType;

// The comparison yields 0 or 1, so the sum is the number of loads of that kind.
int MobileAdsLoads(Services::MobileAdKind kind) {
    int n = 0;
    for (auto& r : MobileAds::LoadHistory()) n += r.kind == kind;
    return n;
}
// LevelPlay's history is a list of ad unit names, so a format is recognised by its unit, such as
// "rewarded_video", and not by a kind as in MobileAdsLoads.
int LevelPlayLoads(const std::string& adUnit) {
    int n = 0;
    for (auto& u : LevelPlaySdk::LoadHistory()) n += u == adUnit;
    return n;
}

// Each row runs a whole start-up with its own ANR flag, remote action and country. The ANR rule
// comes first and the region rule follows only if the networks are unchanged: for "RU" after an
// ANR, action 2 gives NONE everywhere, while action 0 lets the region choose LEVELPLAY.
TEST(NetworkChoice, RegionEarlierAnrsAndTheConfigurationPickTheServingNetwork) {
    struct Case {
        const char* name;
        std::optional<std::string> country;
        bool hadANR;
        // Sent as ActionWithANR: 0 leaves the networks alone, 1 moves the formats to LEVELPLAY and
        // 2 switches them off. It counts only after an ANR, which is why the first row has action
        // 1 and still expects ADMOB.
        int action;
        T banner, interstitial, rewarded, appOpen;
    };
    const Case cases[] = {
        {"elsewhere", "GB", false, 1, T::ADMOB, T::ADMOB, T::ADMOB, T::ADMOB},
        {"the region", "RU", false, 0, T::LEVELPLAY, T::LEVELPLAY, T::LEVELPLAY, T::NONE},
        {"region code is exact", "ru", false, 0, T::ADMOB, T::ADMOB, T::ADMOB, T::ADMOB},
        {"ANR, carry on", "GB", true, 0, T::ADMOB, T::ADMOB, T::ADMOB, T::ADMOB},
        {"ANR, second network", "GB", true, 1, T::LEVELPLAY, T::LEVELPLAY, T::LEVELPLAY, T::NONE},
        {"ANR, no ads", "GB", true, 2, T::NONE, T::NONE, T::NONE, T::NONE},
        // The ANR rule changed the networks: the region rule does not run.
        {"ANR no ads beats the region", "RU", true, 2, T::NONE, T::NONE, T::NONE, T::NONE},
        {"ANR carry on, then the region", "RU", true, 0, T::LEVELPLAY, T::LEVELPLAY, T::LEVELPLAY, T::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup s;
        s.mediation = true;
        s.remoteAdSettings = "{\"ActionWithANR\": " + std::to_string(c.action) + "}";
        Rig rig(s);
        // The hooks are replaced after the rig is built but before it runs, because the networks
        // are chosen on the way to IsInitialized. Replacing them after the wait would leave the
        // choice already made.
        AdsPlatform::Current().hadANR = [&] { return c.hadANR; };
        AdsPlatform::Current().localeCountry = [&] { return c.country; };
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
        EXPECT_EQ(rig.ads->GetAdsNetworkType(AdFormat::BANNER), c.banner);
        EXPECT_EQ(rig.ads->GetAdsNetworkType(AdFormat::INTERSTITIAL), c.interstitial);
        EXPECT_EQ(rig.ads->GetAdsNetworkType(AdFormat::REWARDED), c.rewarded);
        EXPECT_EQ(rig.ads->GetAdsNetworkType(AdFormat::APP_OPEN_AD), c.appOpen);
        // APP_OPEN_AD ends as NONE for two reasons: LEVELPLAY cannot serve it, or the ANR rule
        // switched everything off. The rewarded column tells them apart, and the error is expected
        // only in the first case.
        if (c.appOpen == T::NONE && c.rewarded == T::LEVELPLAY) {
            EXPECT_TRUE(rig.log.Contains(engine::LogLevel::Error, "LEVELPLAY does not support ad format: APP_OPEN_AD"));
        }
        // The inactive adapters are never started.
        EXPECT_FALSE(rig.log.Contains("Can't initialize"));

        // What is in use is really loaded, and only from the network that serves it.
        Ads::ShowBanner(false);
        // With every format off, the wait below could never succeed. The rig runs 8 s instead,
        // giving a stray load time to appear in either history, and the row ends there.
        if (c.rewarded == T::NONE) {
            rig.Run(8);
            EXPECT_EQ(MobileAds::LoadHistory().size() + LevelPlaySdk::LoadHistory().size(), 0u);
            continue;
        }
        // App-open is left out of the wait because LEVELPLAY rows never have one. The banner is
        // included because ShowBanner asked for it above.
        ASSERT_TRUE(rig.RunUntil([&] {
            return rig.ads->IsRewardedAdLoaded() && rig.ads->IsInterstitialAdLoaded() && rig.ads->IsBannerShowing();
        }));
        // Comparing each count with this flag checks presence and absence at once. For "RU" it is
        // true, so the LevelPlay counts must be above 0 and the MobileAds counts must be exactly
        // 0.
        const bool second = c.rewarded == T::LEVELPLAY;
        EXPECT_EQ(LevelPlayLoads("rewarded_video") > 0, second);
        EXPECT_EQ(LevelPlayLoads("interstitial") > 0, second);
        EXPECT_EQ(LevelPlayLoads("banner") > 0, second);
        EXPECT_EQ(MobileAdsLoads(Services::MobileAdKind::Rewarded) > 0, !second);
        EXPECT_EQ(MobileAdsLoads(Services::MobileAdKind::Banner) > 0, !second);
        // The manager's line for each load names the network that served it.
        EXPECT_TRUE(rig.log.Contains(std::string("[Rewarded.OnLoadedEvent]\t\n") + (second ? "LEVELPLAY" : "ADMOB")));
    }
}

// The country "RU" routes the formats to LevelPlay, so the manager's ordinary interstitial calls
// exercise that adapter from start-up to the revenue report.
TEST(LevelPlayAdapter, AShownInterstitialIsReportedOpenedAndAsImpressionAndPaysInDollars) {
    RigSetup s;
    s.mediation = true;
    s.configure = [](AdsManager& m) { m.m_tagForChildDirectedTreatment = true; };
    Rig rig(s);
    AdsPlatform::Current().localeCountry = [] { return std::optional<std::string>("RU"); };
    std::vector<AdRevenueReport> paid;
    AdsPlatform::Current().reportAdRevenue = [&](const AdRevenueReport& r) { paid.push_back(r); };
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->WillInterstitialBeShown(); }, 40));
    // The manager's boolean child-treatment flag reaches the SDK as the text "true".
    EXPECT_EQ(LevelPlaySdk::MetaData("is_child_directed"), "true");
    EXPECT_TRUE(rig.log.Contains("[LEVELPLAY] Initializing... [AppKey: " + MediationIds::Packaged().levelplay.android + "]"));
    EXPECT_TRUE(rig.log.Contains("[LEVELPLAY] Initialization SUCCESS. Plugin version: " + LevelPlaySdk::PluginVersion() + ", "));
    int impressions = 0, closes = 0;
    auto i = AdsManager::OnInterstitialImpression.Subscribe([&] { ++impressions; });
    auto c = AdsManager::OnInterstitialClosed.Subscribe([&] { ++closes; });
    rig.ads->ShowInterstitialAd();
    EXPECT_TRUE(rig.ads->IsShowing(AdFormat::INTERSTITIAL));
    EXPECT_TRUE(rig.log.Contains("[Interstitial.OnShowEvent]\t\nLEVELPLAY"));
    // No frame has run since ShowInterstitialAd, so the impression must be raised within the call
    // itself. The close, in contrast, needs the frames run below.
    EXPECT_EQ(impressions, 1);
    ASSERT_TRUE(rig.RunUntil([&] { return closes == 1; }, 15));
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::INTERSTITIAL));
    // The events are static and their handlers hold references to the local counters, so both are
    // removed before the counters go out of scope.
    AdsManager::OnInterstitialImpression.Unsubscribe(i);
    AdsManager::OnInterstitialClosed.Unsubscribe(c);
    // This stops the test on an empty list, because back() on an empty vector is undefined.
    ASSERT_FALSE(paid.empty());
    // Revenue reports use the name "IronSource", although the log lines and the network type say
    // LEVELPLAY.
    EXPECT_EQ(paid.back().mediationPlatform, "IronSource");
    EXPECT_EQ(paid.back().currency, "USD");
    EXPECT_EQ(paid.back().adType, "interstitial");

    // An impression without revenue is still reported, as 0 dollars.
    Services::LevelPlayImpressionData none;
    // The instance id becomes the report's ad unit and the auction id its impression id. Revenue
    // is left unset, so both the 0 and the currency come from the conversion.
    none.instanceId = "house-1";
    none.auctionId = "a-1";
    const AdRevenueReport r = LevelPlayAdsNetwork::RevenueReport(none);
    EXPECT_EQ(r.revenue, 0.f);
    EXPECT_EQ(r.currency, "USD");
    EXPECT_EQ(r.adUnitId, "house-1");
    EXPECT_EQ(r.impressionId, "a-1");
}

// Fixed sizes ignore the screen. SMART rounds dpi / 160 to a whole density and multiplies it by
// 720: a screen taller than that gets 90 dp, a shorter one 50. At 420 dpi the density is 2.625,
// rounded to 3, so the border is 2160.
TEST(LevelPlayAdapter, BannerHeightBySizeAndScreen) {
    using S = Services::LevelPlayBannerSize;
    struct Case {
        S size;
        float height, dpi;
        int dp;
    };
    const Case cases[] = {
        {S::BANNER, 1920, 480, 50},     {S::LARGE, 1920, 480, 90},   {S::RECTANGLE, 1920, 480, 250},
        {S::SMART, 2340, 420, 90},      // round(2.625) = 3; 3 x 720 = 2160 < 2340
        {S::SMART, 1920, 480, 50},      // 3 x 720 = 2160 >= 1920
        {S::SMART, 1000, 400, 50},      // 2.5 rounds to the even 2: 1440 >= 1000
        {S::SMART, 1500, 400, 90},      // 1440 < 1500
    };
    for (const Case& c : cases) EXPECT_EQ(LevelPlayAdsNetwork::DPFor(c.size, c.height, c.dpi), c.dp) << c.height << " " << c.dpi;
}

TEST(MediationKeys, AppKeysAreSettingsFromThePackagedFile) {
    const MediationIds& ids = MediationIds::Packaged();
    EXPECT_FALSE(ids.levelplay.android.empty());
    EXPECT_EQ(ids.playgap.testAppKey.size(), 16u);
    EXPECT_FALSE(ids.xmediatorTest.appKey.empty());
    // Without the file there is no key at all, rather than one built into the program.
    engine::LogCapture log;
    // A missing file is not fatal: Load still returns a record, with empty keys, and logs an error
    // containing the requested name.
    const MediationIds missing = MediationIds::Load("NoSuchMediationIds");
    EXPECT_TRUE(missing.levelplay.android.empty());
    EXPECT_TRUE(missing.playgap.testAppKey.empty());
    EXPECT_TRUE(missing.xmediatorTest.appKey.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchMediationIds"));

    // A bare engine is enough here, since choosing keys needs neither the manager nor a started
    // SDK.
    engine::Engine engine{engine::EngineConfig::ForTests()};
    LevelPlayAdsNetwork* lp = nullptr;
    PlaygapAdsNetwork* pg = nullptr;
    XMediatorAdsNetwork* xm = nullptr;
    {
        engine::World::BuildScope scope(engine.world());
        engine::GameObject* g = engine.world().Create("Networks");
        lp = g->AddComponent<LevelPlayAdsNetwork>();
        pg = g->AddComponent<PlaygapAdsNetwork>();
        xm = g->AddComponent<XMediatorAdsNetwork>();
    }
    // LevelPlay's test ids use the same packaged key as ids.levelplay.android, whereas Playgap and
    // XMediator have separate test entries.
    lp->SetTestIds();
    EXPECT_EQ(lp->appKey(), ids.levelplay.android);
    pg->SetTestIds();
    EXPECT_EQ(pg->currentAppKey(), ids.playgap.testAppKey);
    // Called after SetTestIds on purpose: the live key must replace the test key already in place.
    pg->SetIds();
    EXPECT_EQ(pg->currentAppKey(), ids.playgap.appKey);
    xm->SetTestIds();
    EXPECT_EQ(xm->currentAdIds().appKey, ids.xmediatorTest.appKey);
    EXPECT_EQ(xm->currentAdIds().rewarded, ids.xmediatorTest.rewarded);
}

// Both adapters can be added and called without their SDKs. Calls end in a log line, and the ad
// queries answer false.
TEST(InactiveAdapters, ReportInactiveAndOnlySayTheSdkIsMissing) {
    Rig rig;
    PlaygapAdsNetwork* pg = nullptr;
    XMediatorAdsNetwork* xm = nullptr;
    {
        engine::World::BuildScope scope(rig.engine.world());
        engine::GameObject* g = rig.engine.world().Create("Networks");
        pg = g->AddComponent<PlaygapAdsNetwork>();
        xm = g->AddComponent<XMediatorAdsNetwork>();
    }
    EXPECT_FALSE(pg->IsSDKActive());
    EXPECT_FALSE(xm->IsSDKActive());
    EXPECT_EQ(pg->NetworkName(), T::PLAYGAP);
    EXPECT_EQ(xm->NetworkName(), T::X3M);
    pg->InitializeSDK();
    xm->InitializeSDK();
    pg->SystemShowRewarded();
    EXPECT_TRUE(rig.log.Contains("Can't initialize PLAYGAP SDK, add ADS_PLAYGAP scipting symbol in ProjectSettings."));
    EXPECT_TRUE(rig.log.Contains("Can't initialize X3M SDK, add ADS_XMEDIATOR scipting symbol in ProjectSettings."));
    EXPECT_TRUE(rig.log.Contains("Can't call [PLAYGAP.SystemShowRewarded], add ADS_PLAYGAP scipting symbol in ProjectSettings."));
    EXPECT_FALSE(xm->HasBannerAd() || xm->HasInterstitialAd() || xm->HasRewardedAd());
    // XMediator's banner call takes a different path from Playgap's rewarded call above: it logs
    // an error that the network does not implement ShowBanner, not the message about the missing
    // symbol.
    xm->SystemShowBanner();
    EXPECT_TRUE(rig.log.Contains(engine::LogLevel::Error, "X3M does not implement ShowBanner"));

    // The offline-rewards panel stays hidden (no count) and a claim says the service is missing.
    engine::GameObject* panel = nullptr;
    {
        engine::World::BuildScope scope(rig.engine.world());
        panel = rig.engine.world().Create("Panel");
        // The canvas is assigned inside the build scope, so the claimer already has its panel when
        // the frames below run.
        rig.engine.world().Create("Claimer")->AddComponent<PlaygapRewardsClaimer>()->canvas = panel;
    }
    rig.Run(0.1f);
    EXPECT_FALSE(panel->activeSelf());
    // The claim goes through the manager, not through the adapters created above.
    rig.ads->ClaimOfflineRewards();
    EXPECT_TRUE(rig.log.Contains(engine::LogLevel::Error, "[AdsManager.ClaimOfflineRewards] ADS_PLAYGAP not defined."));
}

}  // namespace
