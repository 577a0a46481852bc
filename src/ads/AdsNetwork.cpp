/*
 * Holds the part of an ad network that is the same for every adapter: readiness of the SDK, banner
 * measurement and the choice of the virtual test that belongs to a format. Adapters supply the
 * answers through their overrides, and an unknown format counts as not offered and not loaded.
 */
#include "ads/AdsNetwork.h"

#include "engine/Log.h"

namespace Orvanta {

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
    // Density-independent units become pixels at dpi / 160, then a share of the height. With GetDP
    // at 50 and the default screen, 50 * 2.625 = 131.25 pixels, or about 0.068 of 1920.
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
    // Set before the event, so subscribers already see IsSDKInitialized answer true.
    m_isSDKInitialized = true;
    OnSDKInitialized.Invoke();
    OnSDKInitialized.Clear();
}

void AdsNetwork::NotImplemented(const char* operation) const {
    engine::Log::Error(std::string(AdsNetworkTypeName(NetworkName())) + " does not implement " + operation);
}

}  // namespace Orvanta
