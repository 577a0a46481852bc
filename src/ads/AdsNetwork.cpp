#include "ads/AdsNetwork.h"

#include "engine/Application.h"
#include "engine/Log.h"

namespace Orvanta {

namespace {
// Screens whose density the platform does not tell are taken for a typical phone's.
constexpr float UNKNOWN_DPI = 420.f;
}  // namespace

void AdsNetwork::ShutDown() {
    if (!m_isSDKInitialized) return;
    DestroyAllAdFormats();
    UnsubscribeAllEvents();
}

float AdsNetwork::GetBannerHeight() const {
    const engine::DeviceInfo& device = engine::Application::device();
    float dpi = device.dpi > 0 ? device.dpi : UNKNOWN_DPI;
    if (device.screenSize.y <= 0) return 0;
    return static_cast<float>(GetDP()) * (dpi / 160.f) / device.screenSize.y;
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
