/*
 * Gives the game static access to ads through one registered provider, so that callers need not
 * know which one is behind it. Calls are forwarded to the current provider; with none set, queries
 * answer false and actions do nothing. The two events live here rather than in the provider, so
 * subscriptions survive a change of provider.
 */
#include "ads/Ads.h"

#include "engine/Log.h"
#include "engine/Time.h"

namespace Orvanta {

namespace {
// Returns a reference to the pointer so that SetProvider can assign through it. The provider is
// not owned: it must stay alive while it is registered.
IAdsProvider*& Current() {
    static IAdsProvider* provider = nullptr;
    return provider;
}
}  // namespace

bool Ads::IsRewardedAdLoaded() { return Current() && Current()->IsRewardedAdLoaded(); }

void Ads::ShowRewarded(std::function<void()> onRewardEarned) {
    IAdsProvider* provider = Current();
    // When no ad is ready, the reward callback is dropped without being called.
    if (!provider || !provider->IsRewardedAdLoaded()) {
        engine::Log::Info("[Ads.ShowRewarded] no rewarded advertisement is ready");
        return;
    }
    provider->ShowRewarded(std::move(onRewardEarned));
}

engine::Event<>& Ads::OnRewardedLoaded() {
    static engine::Event<> event;
    return event;
}

void Ads::ShowBanner(bool collapsible) {
    if (IAdsProvider* provider = Current()) provider->ShowBanner(collapsible);
}
void Ads::HideBanner() {
    if (IAdsProvider* provider = Current()) provider->HideBanner();
}
void Ads::DestroyBanner() {
    if (IAdsProvider* provider = Current()) provider->DestroyBanner();
}
void Ads::ShowInterstitialAd() {
    if (IAdsProvider* provider = Current()) provider->ShowInterstitialAd();
}
bool Ads::WillInterstitialBeShown() { return Current() && Current()->WillInterstitialBeShown(); }
engine::Event<>& Ads::OnInterstitialClosed() {
    static engine::Event<> event;
    return event;
}
engine::Routine Ads::WaitForInterstitialToFinish(float timeOutSeconds) {
    const double start = engine::Time::realtimeSinceStartup();
    for (;;) {
        // The provider is fetched anew each frame, since it may change or be removed during the
        // wait. If no interstitial is showing at the first check, the routine ends without waiting
        // a frame.
        IAdsProvider* provider = Current();
        if (!provider || !provider->IsInterstitialShowing()) co_return;
        if (engine::Time::realtimeSinceStartup() - start >= timeOutSeconds) {
            engine::Log::Warning("[Ads.WaitForInterstitialToFinish] time-out: going on without the close");
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void Ads::SetAppPausedInternally() {
    if (IAdsProvider* provider = Current()) provider->SetAppPausedInternally();
}

void Ads::SetProvider(IAdsProvider* provider) { Current() = provider; }
IAdsProvider* Ads::Provider() { return Current(); }

}  // namespace Orvanta
