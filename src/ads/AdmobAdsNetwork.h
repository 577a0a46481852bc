#pragma once
// The adapter between the ads manager and the mobile-ads SDK (its stand-in in services/MobileAds.h). It
// serves banners (normal and collapsible), interstitials, rewarded ads, rewarded interstitials and
// app-open ads; banners and interstitials come from the ad unit of the current ad phase. Every SDK
// callback arrives on the SDK's thread and is handed over to the main thread before the adapter touches
// its fields or calls the manager. Every paid impression is reported to the attribution service.
//
// The ad units are settings, read from the packaged "AdUnits.json" (production and test sets per
// platform; the test sets hold the network's published test units) that a release replaces. Without
// the file there is no ad unit: every load fails as an invalid request and no ad shows.
#include <memory>
#include <string>

#include "ads/AdsNetwork.h"
#include "services/MobileAds.h"

namespace Orvanta {

class AdmobAdsNetwork : public AdsNetwork {
public:
    enum class BannerSize { STANDARD = 0, ADAPTIVE = 1 };
    struct PhasesAdIds {
        std::string high, medium, normal;
    };
    struct AdmobIds {
        std::string appId;
        PhasesAdIds banner, interstitial;
        std::string rewarded, rewardedInterstitial, appOpenAd, native;
    };
    struct AdImpresionData {
        Services::AdValue m_adValue;
        std::string m_mediationAdapterClassName;
    };

    // Settings.
    AdmobIds m_ids_android;
    AdmobIds m_ids_iOS;
    BannerSize m_bannerSize = BannerSize::ADAPTIVE;
    Services::AdPosition m_bannerPosition = Services::AdPosition::Bottom;
    AdmobIds m_testAdroidIDs;
    AdmobIds m_testiOSIDs;

    // Reads the identifier file into the four records; false (and the records untouched) when it is
    // missing or unreadable.
    bool LoadIdsFromResource(const std::string& resourcePath = "AdUnits");

    AdsNetworkType NetworkName() const override { return AdsNetworkType::ADMOB; }
    bool IsSDKActive() const override { return true; }
    void SetIds() override { m_ids_current = m_ids_android; }
    void SetTestIds() override { m_ids_current = m_testAdroidIDs; }
    void InitializeSDK() override;
    const AdmobIds& currentIds() const { return m_ids_current; }

    // The ad unit a load of a banner or an interstitial takes in a phase.
    static const std::string& UnitForPhase(const PhasesAdIds& ids, AdPhase phase);
    // The request a load sends: "npa" = "1" for child-directed treatment, "collapsible" for a
    // collapsible banner anchored at the top or the bottom.
    static Services::AdRequest BuildRequest(bool childDirected, bool collapsible, Services::AdPosition position);
    static Services::RequestConfiguration BuildConfiguration(bool childDirected, bool userUnderGDPR);
    // Revenue in the currency's units, as the attribution service takes it.
    static float RevenueFromMicros(int64_t micros) { return static_cast<float>(micros) / 1000000.f; }

    bool HasBannerAd() const override { return true; }
    bool IsBannerAdLoaded() const override { return m_bannerAd && !m_bannerAd->destroyed(); }
    void SystemShowBanner() override;
    void SystemHideBanner() override;
    void SystemDestroyBanner() override;
    void SystemCreateBanner() override;
    Services::AdSize BannerAdSize() const;

    bool HasInterstitialAd() const override { return true; }
    bool IsInterstitialAdLoaded() const override { return Ready(m_interstitialAd); }
    void SystemShowInterstitial() override;
    void SystemDestroyInterstitial() override;
    void SystemCreateInterstitial() override;

    bool HasRewardedAd() const override { return true; }
    bool IsRewardedAdLoaded() const override { return Ready(m_rewardedAd); }
    void SystemShowRewarded() override;
    void SystemDestroyRewarded() override;
    void SystemCreateRewarded() override;

    bool HasRewardedInterstitialAd() const override { return true; }
    bool IsRewardedInterstitialAdLoaded() const override { return Ready(m_rewardedInterstitialAd); }
    void SystemShowRewardedInterstitial() override;
    void SystemDestroyRewardedInterstitial() override;
    void SystemCreateRewardedInterstitial() override;

    bool HasAppOpenAd() const override { return true; }
    bool IsAppOpenAdLoaded() const override { return Ready(m_appOpenAd); }
    void SystemShowAppOpenAd() override;
    void SystemDestroyAppOpenAd() override;
    void SystemCreateAppOpenAd() override;

    bool HasNativeAd() const override { return true; }
    bool IsNativeAdLoaded() const override;
    void SystemDestroyNativeAd() override;
    void SystemCreateNativeAd() override;
    void RegisterNativeAdResources(const NativeAdDisplayObjects& objects) override;
    std::shared_ptr<NativeAdResources> RetrieveNativeAdResources() override;

    void SendPaidEventToSingular(const Services::AdValue& adValue, const std::string& mediatorAdapterClassName);
    const AdImpresionData& lastImpression() const { return m_adImpresionData; }

protected:
    void Awake() override;
    void Update() override;
    void DestroyAllAdFormats() override;
    void SendPaidEventToSingular() override;
    int GetDP() const override;

private:
    static bool Ready(const std::shared_ptr<Services::FullScreenAd>& ad) { return ad && ad->CanShowAd(); }
    using AdSlot = std::shared_ptr<Services::FullScreenAd> AdmobAdsNetwork::*;
    void CreateFullScreen(Services::MobileAdKind kind, AdFormat format, AdSlot slot);
    void SubscribeFullScreen(const std::shared_ptr<Services::FullScreenAd>& ad, AdFormat format);
    void ShowFullScreen(AdSlot slot, AdFormat format);
    void OnPaid(AdFormat format, const Services::AdValue& value, const std::string& adapterClassName);

    AdmobIds m_ids_current;
    std::shared_ptr<Services::BannerView> m_bannerAd;
    std::shared_ptr<Services::FullScreenAd> m_interstitialAd;
    std::shared_ptr<Services::FullScreenAd> m_rewardedAd;
    std::shared_ptr<Services::FullScreenAd> m_rewardedInterstitialAd;
    std::shared_ptr<Services::FullScreenAd> m_appOpenAd;
    AdImpresionData m_adImpresionData;
};

}  // namespace Orvanta
