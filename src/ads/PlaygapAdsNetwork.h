#pragma once
// Adapters of two ad services whose SDKs are not part of this game: they report themselves inactive, so
// the ads manager never registers, starts or calls them, and their operations only log that the SDK is
// missing. The offline-rewards screen components of the first are here too.
#include <map>
#include <string>
#include <vector>

#include "ads/AdsNetwork.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace Orvanta {

class PlaygapAdsNetwork : public AdsNetwork {
public:
    std::string m_appKey;  // setting

    AdsNetworkType NetworkName() const override { return AdsNetworkType::PLAYGAP; }
    bool IsSDKActive() const override { return false; }
    void SetIds() override { m_currentAppKey = m_appKey; }
    void SetTestIds() override { m_currentAppKey = m_testAppKey; }
    void InitializeSDK() override;
    const std::string& currentAppKey() const { return m_currentAppKey; }
    const std::string& testAppKey() const { return m_testAppKey; }

    bool HasInterstitialAd() const override { return true; }
    bool IsInterstitialAdLoaded() const override { return true; }
    void SystemShowInterstitial() override;
    bool HasRewardedAd() const override { return true; }
    bool IsRewardedAdLoaded() const override { return true; }
    void SystemShowRewarded() override;
    void ClaimRewards();

protected:
    void Awake() override;
    void DestroyAllAdFormats() override { m_cachedAdUnitIds.clear(); }
    // Revenue of this service is not reported.
    void SendPaidEventToSingular() override;

private:
    std::string m_currentAppKey;
    std::string m_testAppKey;
    std::map<AdFormat, std::vector<std::string>> m_cachedAdUnitIds;
};

class XMediatorAdsNetwork : public AdsNetwork {
public:
    struct XMediatorAdIds {
        std::string appKey, banner, interstitial, rewarded;
    };
    XMediatorAdIds adIds;  // setting

    AdsNetworkType NetworkName() const override { return AdsNetworkType::X3M; }
    bool IsSDKActive() const override { return false; }
    void SetIds() override { current_adIds = adIds; }
    void SetTestIds() override { current_adIds = test_adIds; }
    void InitializeSDK() override;
    const XMediatorAdIds& currentAdIds() const { return current_adIds; }

protected:
    void Awake() override;
    void DestroyAllAdFormats() override {
        SystemDestroyBanner();
        SystemDestroyInterstitial();
        SystemDestroyRewarded();
    }
    void SendPaidEventToSingular() override {}

private:
    XMediatorAdIds current_adIds;
    XMediatorAdIds test_adIds;
    bool m_isBannerLoaded = false;
};

// The panel that offers offline rewards waiting to be claimed; hidden while the count is 0 or unknown.
class PlaygapRewardsClaimer : public engine::Component {
public:
    engine::Button* button = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::Text* unclaimedRewardsText = nullptr;
    engine::Event<const std::vector<std::string>&> OnRewardClaimed;

    void OnConnectionChanged(bool hasConnection);
    void OnOfflineRewardClaimed(const std::vector<std::string>& rewards);

protected:
    void Start() override;

private:
    void UpdateCount();
};

// Stands where the offline-rewards service would hear of connection changes; it does nothing.
class PlaygapConnectionEventSender : public engine::Component {};

}  // namespace Orvanta
