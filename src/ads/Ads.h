#pragma once
// What the game asks of the ads manager, behind one small facade: banners, interstitials and rewarded
// advertisements. Until the ads manager exists no advertisement is ever ready: the readiness queries say
// no and every show request declines silently, so a reward is never granted. The ads manager installs
// itself as the provider and raises OnRewardedLoaded / OnInterstitialClosed as its ads come and go.
//
// Every call returns at once; a reward is granted only inside the callback passed to ShowRewarded.
#include <functional>

#include "engine/Event.h"
#include "engine/Routine.h"

namespace Orvanta {

class IAdsProvider {
public:
    virtual ~IAdsProvider() = default;
    virtual bool IsRewardedAdLoaded() = 0;
    // Calls onRewardEarned (on the main thread) once the player has earned the reward; never otherwise.
    virtual void ShowRewarded(std::function<void()> onRewardEarned) = 0;

    // The rest declines unless a provider says otherwise.
    virtual void ShowBanner(bool /*collapsible*/) {}
    virtual void HideBanner() {}
    virtual void DestroyBanner() {}
    virtual void ShowInterstitialAd() {}
    virtual bool WillInterstitialBeShown() { return false; }
    virtual bool IsInterstitialShowing() { return false; }
    // The game itself sends the player away (a store page, a review): no app-open ad on the way back.
    virtual void SetAppPausedInternally() {}
};
using IRewardedAdsProvider = IAdsProvider;

class Ads {
public:
    static bool IsRewardedAdLoaded();
    static void ShowRewarded(std::function<void()> onRewardEarned);
    // Raised when a rewarded advertisement has become ready.
    static engine::Event<>& OnRewardedLoaded();

    static void ShowBanner(bool collapsible);
    static void HideBanner();
    static void DestroyBanner();
    static void ShowInterstitialAd();
    static bool WillInterstitialBeShown();
    // Raised when an interstitial that was shown has closed (or failed to show: waiters never hang).
    static engine::Event<>& OnInterstitialClosed();
    // Ends once no interstitial is on screen: at its close, at a failed show, or after timeOutSeconds of
    // real time, whichever comes first (also at once when none shows). What a flow that goes on after
    // an interstitial awaits instead of the close alone.
    static engine::Routine WaitForInterstitialToFinish(float timeOutSeconds = 90.f);
    static void SetAppPausedInternally();

    // The provider behind the facade (not owned; null for none). Whoever installs it removes it again
    // before it goes away.
    static void SetProvider(IAdsProvider* provider);
    static IAdsProvider* Provider();
};

}  // namespace Orvanta
