// The request engine: one load at a time, first in first out, and the spacing between requests.
#include <gtest/gtest.h>

#include "AdsRig.h"

namespace {

using namespace adsrig;
using Services::MobileAdKind;

TEST(AdRequests, OneLoadAtATimeTheOthersQueuedInOrder) {
    Rig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
    // The updaters of every full-screen format run in the first frame after the SDK is ready.
    rig.engine.StepFrames(2);
    ASSERT_EQ(MobileAds::LoadHistory().size(), 1u);
    EXPECT_TRUE(rig.ads->IsRequested(AdFormat::INTERSTITIAL));
    EXPECT_TRUE(rig.ads->IsRequested(AdFormat::REWARDED));  // queued: flagged, not yet sent
    EXPECT_EQ(rig.ads->QueuedRequests(), 2u);
    rig.Run(0.6f);  // the first answer lets the second load go
    ASSERT_EQ(MobileAds::LoadHistory().size(), 2u);
    rig.Run(1.2f);
    auto history = MobileAds::LoadHistory();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].kind, MobileAdKind::Interstitial);
    EXPECT_EQ(history[1].kind, MobileAdKind::Rewarded);
    EXPECT_EQ(history[2].kind, MobileAdKind::AppOpen);
    EXPECT_EQ(rig.ads->QueuedRequests(), 0u);
    EXPECT_TRUE(rig.ads->IsInterstitialAdLoaded());
    EXPECT_TRUE(rig.ads->IsRewardedAdLoaded());
}

TEST(AdRequests, FailedLoadsRetryNoSoonerThanTheSpacing) {
    RigSetup s;
    s.sdk.fillRate = 0;  // every load answers "no fill"
    s.configure = [](AdsManager& m) {
        m.m_adsToUse = {};
        m.m_adsToUse[FormatIndex(AdFormat::REWARDED)] = true;
    };
    Rig rig(s);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
    rig.Run(12.f);
    // Requests at about 0, 5 and 10 s: never closer than 5 s, and never given up.
    EXPECT_EQ(rig.Loads(MobileAdKind::Rewarded), 3);
    EXPECT_FALSE(rig.ads->IsRewardedAdLoaded());
    EXPECT_TRUE(rig.log.Contains("[Rewarded.OnFailedToLoadEvent]"));
    EXPECT_TRUE(rig.log.Contains("Error: No fill."));
}

TEST(AdRequests, NoAdsPhaseRequestsRewardedButNoInterstitialOrAppOpen) {
    RigSetup s;
    s.skipNoAds = false;
    Rig rig(s);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
    rig.Run(3.f);
    EXPECT_EQ(rig.ads->CurrentAdPhase(), AdPhase::NO_ADS);
    EXPECT_EQ(rig.Loads(MobileAdKind::Rewarded), 1);
    EXPECT_EQ(rig.Loads(MobileAdKind::Interstitial), 0);
    EXPECT_EQ(rig.Loads(MobileAdKind::AppOpen), 0);
    EXPECT_EQ(rig.Loads(MobileAdKind::Banner), 0);
    rig.log.Clear();
    rig.ads->ShowInterstitialAd();  // declines without a word
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::INTERSTITIAL));
    EXPECT_EQ(rig.log.Entries().size(), 0u);
    // A banner asked for now is wanted and comes with the phase change.
    rig.ads->ShowBanner(false);
    EXPECT_TRUE(rig.log.Contains("Banner ENABLED"));
    rig.ads->DestroyBanner();  // does not stop wanting it during NO_ADS
    EXPECT_TRUE(rig.ads->ShouldShowBanner());
    rig.Run(100.f);
    EXPECT_EQ(rig.ads->CurrentAdPhase(), AdPhase::HIGH_CPM);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsBannerShowing(); }, 5.f));
    // The banner of the new phase comes from the high-price unit.
    bool highBanner = false;
    for (auto& r : MobileAds::LoadHistory())
        if (r.kind == MobileAdKind::Banner) highBanner = r.adUnitId == rig.admob->currentIds().banner.high;
    EXPECT_TRUE(highBanner);
}

TEST(AdRequests, AFailedBannerIsAskedForAgainAtTheNextShowBanner) {
    RigSetup s;
    s.sdk.fillRate = 0;
    Rig rig(s);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }));
    int failures = 0;
    auto id = AdsManager::OnBannerFailedToLoad.Subscribe([&] { ++failures; });
    rig.ads->ShowBanner(false);
    ASSERT_TRUE(rig.RunUntil([&] { return failures == 1; }, 10));
    rig.Run(6);
    EXPECT_EQ(rig.Loads(Services::MobileAdKind::Banner), 1);  // nothing until the next ShowBanner
    MobileAdsSettings filled = MobileAds::Settings();
    filled.fillRate = 1;
    MobileAds::SetSettings(filled);
    rig.ads->ShowBanner(false);
    EXPECT_TRUE(rig.RunUntil([&] { return rig.ads->IsBannerShowing(); }, 10));
    EXPECT_EQ(rig.Loads(Services::MobileAdKind::Banner), 2);
    AdsManager::OnBannerFailedToLoad.Unsubscribe(id);
}

// Leaving a screen while its banner is still loading (the bot and a hurried player both do) must not
// leave the banner's request open for ever: the next banner and every other format are still asked for.
TEST(AdRequests, ABannerDestroyedWhileLoadingBlocksNoLaterRequest) {
    Rig rig;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized() && rig.ads->IsRewardedAdLoaded(); }, 20));
    rig.ads->ShowBanner(false);
    // Once the other formats' loads are through, the banner's goes to the network.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Loads(Services::MobileAdKind::Banner) == 1; }, 10));
    ASSERT_TRUE(rig.ads->IsRequested(AdFormat::BANNER));
    rig.ads->DestroyBanner();  // before the load answers
    EXPECT_FALSE(rig.ads->IsRequested(AdFormat::BANNER));
    rig.ads->ShowBanner(false);
    EXPECT_TRUE(rig.RunUntil([&] { return rig.ads->IsBannerShowing(); }, 10));
    EXPECT_EQ(rig.ads->QueuedRequests(), 0u);
}

TEST(AdRequests, OfflineOrFailingNetworkLeavesEveryShowDeclining) {
    RigSetup s;
    s.online = false;
    Rig rig(s);
    rig.Run(5.f);
    EXPECT_EQ(rig.ads->initializationStatus(), InitializationStatus::NONE);
    bool paid = false;
    Ads::ShowRewarded([&] { paid = true; });
    Ads::ShowInterstitialAd();
    Ads::ShowBanner(false);
    EXPECT_FALSE(Ads::IsRewardedAdLoaded());
    EXPECT_FALSE(Ads::WillInterstitialBeShown());
    EXPECT_FALSE(paid);
    EXPECT_EQ(MobileAds::LoadHistory().size(), 0u);
}

}  // namespace
