// Showing ads: the full-screen interval, the rewarded callback, show failures that must not leave a
// waiter hanging, and the app-open rule on return from the background.
#include <gtest/gtest.h>

#include "AdsRig.h"
#include "engine/Application.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"

namespace {

using namespace adsrig;

// Past the first minutes: the stored play time is beyond every phase.
RigSetup Played(bool presenter = false) {
    RigSetup s;
    s.presenter = presenter;
    s.skipNoAds = false;
    s.configure = [](AdsManager&) { engine::Prefs::SetInt(AdsManager::PLAYED_TIME_PPKEY, 1000); };
    return s;
}

TEST(FullScreenInterval, InterstitialsKeepTheConfiguredIntervalAfterAnyFullScreenClose) {
    Rig rig(Played());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->WillInterstitialBeShown(); }));
    EXPECT_FLOAT_EQ(rig.ads->AdsInfo().TimeBetweenFullScreenAds, 30.f);
    int closed = 0;
    double closedAt = 0;
    auto id = Ads::OnInterstitialClosed().Subscribe([&] {
        ++closed;
        closedAt = engine::Time::realtimeSinceStartup();
    });
    rig.ads->ShowInterstitialAd();
    ASSERT_TRUE(rig.ads->IsShowing(AdFormat::INTERSTITIAL));
    ASSERT_TRUE(rig.RunUntil([&] { return closed == 1; }, 10));  // unseen ads close by themselves
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInterstitialAdLoaded(); }, 10));
    EXPECT_FALSE(rig.ads->WillInterstitialBeShown());
    rig.ads->ShowInterstitialAd();
    EXPECT_TRUE(rig.log.Contains("Max interstitial interval has not been reached. Show interstitial cancelled"));
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::INTERSTITIAL));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->WillInterstitialBeShown(); }, 40));
    EXPECT_GT(engine::Time::realtimeSinceStartup() - closedAt, 30.0);
    EXPECT_LT(engine::Time::realtimeSinceStartup() - closedAt, 30.1);

    // A rewarded ad closed 10 s ago holds the next interstitial back as well.
    ASSERT_TRUE(rig.ads->IsRewardedAdLoaded());
    rig.ads->ShowRewarded(nullptr);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.ads->IsShowing(AdFormat::REWARDED); }, 10));
    rig.Run(10.f);
    EXPECT_FALSE(rig.ads->WillInterstitialBeShown());
    Ads::OnInterstitialClosed().Unsubscribe(id);
}

// The overlay's close button, pressed through the input path as a player (or a bot) does.
void PressClose(Rig& rig) {
    engine::Input::PushPointerDown(0, AdsOverlay::CLOSE_BUTTON);
    engine::Input::PushPointerUp(0, AdsOverlay::CLOSE_BUTTON);
    rig.engine.StepFrames(2);
}

TEST(RewardedCallback, PaysOnceAndOnlyWhenWatchedToTheEnd) {
    RigSetup s;
    s.presenter = true;
    Rig rig(s);
    ASSERT_TRUE(rig.RunUntil([&] { return Ads::IsRewardedAdLoaded(); }));
    int paid = 0;
    Ads::ShowRewarded([&] { ++paid; });
    rig.engine.StepFrames(3);
    ASSERT_TRUE(rig.overlay->IsFullScreenShowing());
    rig.Run(1.f);
    PressClose(rig);  // closed after 1 s of a 4 s video
    rig.engine.StepFrames(3);
    EXPECT_FALSE(rig.overlay->IsFullScreenShowing());
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::REWARDED));
    EXPECT_EQ(paid, 0);

    ASSERT_TRUE(rig.RunUntil([&] { return Ads::IsRewardedAdLoaded(); }, 15));
    Ads::ShowRewarded([&] { ++paid; });
    bool otherOfferPaid = false;
    rig.ads->ShowRewarded([&] { otherOfferPaid = true; });  // another offer while this one is on screen
    // A bot waits until closing loses nothing, then presses the close button.
    EXPECT_FALSE(rig.overlay->IsReadyToClose());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.overlay->IsReadyToClose(); }, 6));
    PressClose(rig);
    PressClose(rig);  // a second press finds nothing to close
    rig.engine.StepFrames(3);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(otherOfferPaid);
    EXPECT_TRUE(rig.log.Contains("[Rewarded.OnEarnedReward]"));
    rig.Run(6.f);
    EXPECT_EQ(paid, 1);
}

TEST(RewardedCallback, FullScreenAdTakesEveryTouchAndDucksTheSound) {
    RigSetup s;
    s.presenter = true;
    Rig rig(s);
    ASSERT_TRUE(rig.RunUntil([&] { return Ads::IsRewardedAdLoaded(); }));
    const float before = engine::AudioMixer::Get().GetMasterVolume();
    Ads::ShowRewarded(nullptr);
    rig.engine.StepFrames(3);
    ASSERT_TRUE(rig.overlay->IsFullScreenShowing());
    EXPECT_NEAR(engine::AudioMixer::Get().GetMasterVolume(), before * AdsOverlay::DUCKED_VOLUME, 1e-4);
    engine::GameObject* hit = engine::EventSystem::Raycast(rig.engine.world(), {300, 900});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "FullScreenAd");
    rig.Run(4.5f);
    PressClose(rig);
    EXPECT_NEAR(engine::AudioMixer::Get().GetMasterVolume(), before, 1e-4);
}

// Every wait for a full-screen ad ends also when the show fails.
TEST(ShowFailure, WaitersEndAndTheFormatIsUsableAgain) {
    RigSetup s = Played();
    s.sdk.failRate = 1;
    Rig rig(s);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->WillInterstitialBeShown() && rig.ads->IsRewardedAdLoaded(); }));

    int closedOrFailed = 0;
    auto id = Ads::OnInterstitialClosed().Subscribe([&] { ++closedOrFailed; });
    bool waitEnded = false;
    struct Waiter : engine::Component {};
    engine::GameObject* g = nullptr;
    {
        engine::World::BuildScope scope(rig.engine.world());
        g = rig.engine.world().Create("Waiter");
        g->AddComponent<Waiter>();
    }
    rig.engine.StepFrames(1);
    rig.ads->ShowInterstitialAd();
    ASSERT_TRUE(rig.ads->IsShowing(AdFormat::INTERSTITIAL));
    auto wait = [&]() -> engine::Routine {
        co_await Ads::WaitForInterstitialToFinish(30.f);
        waitEnded = true;
    };
    g->GetComponent<Waiter>()->StartRoutine(wait());
    rig.engine.StepFrames(5);
    EXPECT_TRUE(waitEnded);
    EXPECT_EQ(closedOrFailed, 1);
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::INTERSTITIAL));
    EXPECT_TRUE(rig.log.Contains("[Interstitial.OnFailedToShowEvent]"));

    bool paid = false;
    Ads::ShowRewarded([&] { paid = true; });
    rig.engine.StepFrames(5);
    EXPECT_FALSE(rig.ads->IsShowing(AdFormat::REWARDED));
    EXPECT_FALSE(paid);
    Ads::OnInterstitialClosed().Unsubscribe(id);
}

TEST(ShowFailure, WaitForAnInterstitialEndsOnTimeOut) {
    Rig rig(Played(true));  // drawn, and nobody presses close
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->WillInterstitialBeShown(); }));
    struct Waiter : engine::Component {};
    engine::GameObject* g = nullptr;
    {
        engine::World::BuildScope scope(rig.engine.world());
        g = rig.engine.world().Create("Waiter");
        g->AddComponent<Waiter>();
    }
    rig.engine.StepFrames(1);
    rig.ads->ShowInterstitialAd();
    bool ended = false;
    auto wait = [&]() -> engine::Routine {
        co_await Ads::WaitForInterstitialToFinish(3.f);
        ended = true;
    };
    g->GetComponent<Waiter>()->StartRoutine(wait());
    rig.Run(2.f);
    EXPECT_FALSE(ended);
    rig.Run(1.5f);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(rig.overlay->IsFullScreenShowing());  // the ad itself stays until closed
}

TEST(AppOpenRule, EverySecondFocusChangeAfterLaunchShowsOneUnlessTheGameSentThePlayerAway) {
    Rig rig(Played());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsAppOpenAdLoaded(); }));
    auto shows = [&] { return rig.ads->IsShowing(AdFormat::APP_OPEN_AD); };
    engine::Application::NotifyFocus(true);  // the launch report
    EXPECT_FALSE(shows());
    engine::Application::NotifyFocus(false);  // background: count 1
    EXPECT_FALSE(shows());
    engine::Application::NotifyFocus(true);  // foreground: count 2
    EXPECT_TRUE(shows());
    ASSERT_TRUE(rig.RunUntil([&] { return !shows() && rig.ads->IsAppOpenAdLoaded(); }, 15));

    // Returning from an interstitial (its window had the focus) shows no app-open ad.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->WillInterstitialBeShown(); }, 40));
    rig.ads->ShowInterstitialAd();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.ads->IsShowing(AdFormat::INTERSTITIAL); }, 15));
    EXPECT_TRUE(rig.log.Contains("App paused internally/intentionally. Show AppOpenAd cancelled"));
    EXPECT_FALSE(shows());
    rig.log.Clear();

    rig.ads->SetAppPausedInternally();
    engine::Application::NotifyFocus(false);
    engine::Application::NotifyFocus(true);
    EXPECT_FALSE(shows());
    EXPECT_TRUE(rig.log.Contains("App paused internally/intentionally. Show AppOpenAd cancelled"));
    engine::Application::NotifyFocus(false);
    engine::Application::NotifyFocus(true);
    EXPECT_TRUE(shows());
}

}  // namespace

namespace {

// A player's first minutes as the screens ask for ads: an interstitial at every return to the menu
// (every 8 s here) and a rewarded ad taken at every third end screen (every 75 s). What the player sees:
// nothing interrupting during the first 100 s, then interstitials never closer than the interval.
struct Session {
    std::vector<double> interstitialsShown;
    int rewardsPaid = 0;
    int rewardedShown = 0;
};

Session PlayFirstMinutes(const RigSetup& setup, float seconds) {
    Rig rig(setup);
    Session out;
    auto shownId = AdsManager::OnInterstitialImpression.Subscribe(
        [&] { out.interstitialsShown.push_back(engine::Time::realtimeSinceStartup()); });
    auto rewardedId = AdsManager::OnRewardedImpression.Subscribe([&] { ++out.rewardedShown; });
    const double start = engine::Time::realtimeSinceStartup();
    double nextMenu = 8, nextEnd = 75;
    while (engine::Time::realtimeSinceStartup() - start < seconds) {
        const double t = engine::Time::realtimeSinceStartup() - start;
        if (t >= nextMenu) {
            Ads::ShowInterstitialAd();
            nextMenu += 8;
        }
        if (t >= nextEnd) {
            Ads::ShowRewarded([&] { ++out.rewardsPaid; });
            nextEnd += 75;
        }
        rig.engine.StepFrames(1, 1.f / 60);
    }
    for (double& s : out.interstitialsShown) s -= start;
    AdsManager::OnInterstitialImpression.Unsubscribe(shownId);
    AdsManager::OnRewardedImpression.Unsubscribe(rewardedId);
    return out;
}

TEST(FirstMinutes, NoInterruptingAdsAtFirstThenInterstitialsKeepTheirInterval) {
    RigSetup s;
    s.skipNoAds = false;  // a fresh player: no stored play time
    Session session = PlayFirstMinutes(s, 300);
    ASSERT_FALSE(session.interstitialsShown.empty());
    EXPECT_GE(session.interstitialsShown.front(), 100.0);
    for (size_t i = 1; i < session.interstitialsShown.size(); ++i)
        EXPECT_GT(session.interstitialsShown[i] - session.interstitialsShown[i - 1], 30.0) << i;
    // Rewarded ads work from the start, and each one watched through pays once.
    EXPECT_GT(session.rewardedShown, 0);
    EXPECT_EQ(session.rewardsPaid, session.rewardedShown);
}

TEST(FirstMinutes, WithoutFillOrWithFailingShowsNothingIsShownOrPaidAndNothingHangs) {
    for (auto [fill, fail] : {std::pair{0.f, 0.f}, std::pair{1.f, 1.f}}) {
        SCOPED_TRACE(fill);
        RigSetup s;
        s.sdk.fillRate = fill;
        s.sdk.failRate = fail;
        Session session = PlayFirstMinutes(s, 60);
        EXPECT_TRUE(session.interstitialsShown.empty());
        EXPECT_EQ(session.rewardedShown, 0);
        EXPECT_EQ(session.rewardsPaid, 0);
    }
}

}  // namespace
