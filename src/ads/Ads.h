#pragma once
// What the game asks of the ads manager for rewarded advertisements, behind one small facade. Until the
// ads manager exists no advertisement is ever ready: the readiness query says no and a show request
// declines silently, so a reward is never granted. The ads manager installs itself as the provider and
// raises OnRewardedLoaded when an advertisement becomes ready.
//
// Every call returns at once; a reward is granted only inside the callback passed to ShowRewarded.
#include <functional>

#include "engine/Event.h"

namespace Orvanta {

class IRewardedAdsProvider {
public:
    virtual ~IRewardedAdsProvider() = default;
    virtual bool IsRewardedAdLoaded() = 0;
    // Calls onRewardEarned (on the main thread) once the player has earned the reward; never otherwise.
    virtual void ShowRewarded(std::function<void()> onRewardEarned) = 0;
};

class Ads {
public:
    static bool IsRewardedAdLoaded();
    static void ShowRewarded(std::function<void()> onRewardEarned);
    // Raised when a rewarded advertisement has become ready.
    static engine::Event<>& OnRewardedLoaded();

    // The provider behind the facade (not owned; null for none). Whoever installs it removes it again
    // before it goes away.
    static void SetProvider(IRewardedAdsProvider* provider);
    static IRewardedAdsProvider* Provider();
};

}  // namespace Orvanta
