#include "ads/Ads.h"

#include "engine/Log.h"

namespace Orvanta {

namespace {
IRewardedAdsProvider*& Current() {
    static IRewardedAdsProvider* provider = nullptr;
    return provider;
}
}  // namespace

bool Ads::IsRewardedAdLoaded() { return Current() && Current()->IsRewardedAdLoaded(); }

void Ads::ShowRewarded(std::function<void()> onRewardEarned) {
    IRewardedAdsProvider* provider = Current();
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

void Ads::SetProvider(IRewardedAdsProvider* provider) { Current() = provider; }
IRewardedAdsProvider* Ads::Provider() { return Current(); }

}  // namespace Orvanta
