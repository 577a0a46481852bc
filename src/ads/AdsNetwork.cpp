#include "ads/AdsNetwork.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"

namespace Orvanta {

std::vector<engine::GameObject*> NativeAdDisplayObjects::All() const {
    std::vector<engine::GameObject*> all{advertiserText, bodyText, callToActionText, headlineText, priceText, storeText,
                                         adChoiceLogo, icon};
    all.insert(all.end(), images.begin(), images.end());
    return all;
}

bool NativeAdDisplayObjects::RegitryValidator() const {
    bool ok = true;
    for (engine::GameObject* g : All()) {
        if (!g) continue;
        bool tappable = false;
        for (engine::Graphic* graphic : g->GetComponents<engine::Graphic>()) tappable |= graphic->raycastTarget();
        if (!tappable) {
            engine::Log::Error(g->name() + " Needs a Collider component!!");
            ok = false;
        }
    }
    return ok;
}

AdsNetwork::Screen& AdsNetwork::AdScreen() {
    static Screen screen;
    return screen;
}

void AdsNetwork::ShutDown() {
    if (!m_isSDKInitialized) return;
    DestroyAllAdFormats();
    UnsubscribeAllEvents();
}

float AdsNetwork::GetBannerHeight() const {
    const Screen& screen = AdScreen();
    if (screen.height <= 0 || screen.dpi <= 0) return 0;
    return static_cast<float>(GetDP()) * (screen.dpi / 160.f) / screen.height;
}

bool AdsNetwork::HasFormat(AdFormat format) const {
    switch (format) {
        case AdFormat::BANNER: return HasBannerAd();
        case AdFormat::INTERSTITIAL: return HasInterstitialAd();
        case AdFormat::REWARDED: return HasRewardedAd();
        case AdFormat::REWARDED_INTERSTITIAL: return HasRewardedInterstitialAd();
        case AdFormat::APP_OPEN_AD: return HasAppOpenAd();
        case AdFormat::NATIVE_AD: return HasNativeAd();
        default: return false;
    }
}

bool AdsNetwork::IsFormatLoaded(AdFormat format) const {
    switch (format) {
        case AdFormat::BANNER: return IsBannerAdLoaded();
        case AdFormat::INTERSTITIAL: return IsInterstitialAdLoaded();
        case AdFormat::REWARDED: return IsRewardedAdLoaded();
        case AdFormat::REWARDED_INTERSTITIAL: return IsRewardedInterstitialAdLoaded();
        case AdFormat::APP_OPEN_AD: return IsAppOpenAdLoaded();
        case AdFormat::NATIVE_AD: return IsNativeAdLoaded();
        default: return false;
    }
}

void AdsNetwork::OnSDKInitializedEvent() {
    m_isSDKInitialized = true;
    OnSDKInitialized.Invoke();
    OnSDKInitialized.Clear();
}

void AdsNetwork::NotImplemented(const char* operation) const {
    engine::Log::Error(std::string(AdsNetworkTypeName(NetworkName())) + " does not implement " + operation);
}

}  // namespace Orvanta
