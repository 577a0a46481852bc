#pragma once
// The adapter of the second mediation service (its stand-in in services/LevelPlaySdk.h). It serves
// banners, interstitials and rewarded ads; it takes over every format in use where the device's region
// or an earlier ANR and the configuration say so (the ads manager's network rules). The SDK delivers its
// events on the main thread, so the adapter calls the manager directly. Every impression is reported to
// the attribution service with mediation platform "IronSource" in US dollars.
//
// The app keys are settings, read from the packaged "MediationIds.json" that a release replaces.
#include <optional>

#include "ads/AdsNetwork.h"
#include "ads/AdsPlatform.h"
#include "engine/Event.h"
#include "services/LevelPlaySdk.h"

namespace Orvanta {

class LevelPlayAdsNetwork : public AdsNetwork {
public:
    // Settings.
    std::string m_appKey_android;
    std::string m_appKey_iOS;
    Services::LevelPlayBannerPosition m_bannerPosition = Services::LevelPlayBannerPosition::BOTTOM;
    Services::LevelPlayBannerSize m_bannerSize = Services::LevelPlayBannerSize::SMART;

    AdsNetworkType NetworkName() const override { return AdsNetworkType::LEVELPLAY; }
    bool IsSDKActive() const override { return true; }
    void SetIds() override { m_appKey = m_appKey_android; }
    // The service has no separate test key.
    void SetTestIds() override { m_appKey = m_appKey_android; }
    void InitializeSDK() override;
    const std::optional<std::string>& appKey() const { return m_appKey; }

    bool HasBannerAd() const override { return true; }
    bool IsBannerAdLoaded() const override { return m_isBannerLoaded; }
    void SystemShowBanner() override { Services::LevelPlaySdk::DisplayBanner(); }
    void SystemHideBanner() override { Services::LevelPlaySdk::HideBanner(); }
    void SystemDestroyBanner() override;
    void SystemCreateBanner() override { Services::LevelPlaySdk::LoadBanner(m_bannerSize, m_bannerPosition); }

    bool HasInterstitialAd() const override { return true; }
    bool IsInterstitialAdLoaded() const override { return Services::LevelPlaySdk::IsInterstitialReady(); }
    void SystemShowInterstitial() override { Services::LevelPlaySdk::ShowInterstitial(); }
    void SystemDestroyInterstitial() override {}
    void SystemCreateInterstitial() override { Services::LevelPlaySdk::LoadInterstitial(); }

    bool HasRewardedAd() const override { return true; }
    bool IsRewardedAdLoaded() const override { return Services::LevelPlaySdk::IsRewardedVideoAvailable(); }
    void SystemShowRewarded() override { Services::LevelPlaySdk::ShowRewardedVideo(); }
    void SystemDestroyRewarded() override {}
    void SystemCreateRewarded() override { Services::LevelPlaySdk::LoadRewardedVideo(); }

    // The banner's height in density-independent pixels for a size on a screen (height in pixels, dots
    // per inch): the smart size is the tall strip on screens taller than 720 dp at the rounded scale.
    static int DPFor(Services::LevelPlayBannerSize size, float screenHeightPx, float dpi);
    const std::optional<Services::LevelPlayImpressionData>& lastImpression() const { return m_impressionData; }
    // The attribution record of an impression.
    static AdRevenueReport RevenueReport(const Services::LevelPlayImpressionData& impression);

protected:
    void Awake() override;
    void Update() override { Services::LevelPlaySdk::Pump(); }
    void OnDestroy() override { m_sdkEvents.Clear(); }
    void DestroyAllAdFormats() override;
    void SendPaidEventToSingular() override;
    int GetDP() const override;

private:
    void SubscribeSdkEvents();
    void OnImpressionData(const Services::LevelPlayImpressionData& data);

    std::optional<std::string> m_appKey;
    std::optional<Services::LevelPlayImpressionData> m_impressionData;
    bool m_isBannerLoaded = false;
    engine::Subscriptions m_sdkEvents;
};

}  // namespace Orvanta
