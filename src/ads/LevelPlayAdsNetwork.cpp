/*
 * Connects the LevelPlay SDK to the ads manager: start-up subscribes to the SDK's static events,
 * and each handler turns an event into an AdCallbackInfo and passes it to one AdsManager callback.
 * Awake has to fill the platform keys before SetIds or SetTestIds copies one into m_appKey, which
 * InitializeSDK then uses. Banner load events also keep m_isBannerLoaded, the adapter's own record
 * of the banner state. Impression data takes a separate path: it is stored, converted to a revenue
 * report and handed to the platform's reportAdRevenue hook.
 */
#include "ads/LevelPlayAdsNetwork.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "ads/MediatedNetworksUserConsent.h"
#include "ads/MediationIds.h"
#include "engine/Application.h"
#include "engine/Format.h"

namespace Orvanta {

using Services::LevelPlayAdInfo;
using Services::LevelPlayError;
using Services::LevelPlaySdk;

namespace {

// Both arguments are optional because some SDK events carry no ad unit or no error; an absent one
// stays nullopt in the record.
AdCallbackInfo Info(std::optional<std::string> adUnitId = std::nullopt, std::optional<std::string> error = std::nullopt) {
    AdCallbackInfo info;
    info.type = AdsNetworkType::LEVELPLAY;
    info.adUnitId = std::move(adUnitId);
    info.error = std::move(error);
    return info;
}

// Takes the manager's callback as a member pointer, so one null check covers every event. An event
// that arrives while no manager exists is dropped.
void Report(void (AdsManager::*callback)(const AdCallbackInfo&), const AdCallbackInfo& info) {
    if (AdsManager* m = AdsManager::Instance()) (m->*callback)(info);
}

}  // namespace

// Packaged keys fill only empty fields, so a key already set on the component wins.
void LevelPlayAdsNetwork::Awake() {
    const MediationIds& ids = MediationIds::Packaged();
    if (m_appKey_android.empty()) m_appKey_android = ids.levelplay.android;
    if (m_appKey_iOS.empty()) m_appKey_iOS = ids.levelplay.ios;
}

// The order matters: the child-directed flag and the consent are handed over before Init, so the
// SDK has them when it starts, and the handlers are attached before Init, so its completion event
// can't be missed. Without a manager the child-directed flag is sent as "false", and an unset key
// is passed as an empty string.
void LevelPlayAdsNetwork::InitializeSDK() {
    AdsManager* m = AdsManager::Instance();
    if (m) m->Log(engine::Format("[{0}] Initializing... [AppKey: {1}]", "LEVELPLAY", m_appKey.value_or("null")));
    LevelPlaySdk::SetMetaData("is_child_directed", m && m->TagForChildDirectedTreatment() ? "true" : "false");
    MediatedNetworksUserConsent::SetConsent();
    SubscribeSdkEvents();
    LevelPlaySdk::ValidateIntegration();
    LevelPlaySdk::Init(m_appKey.value_or(""));
}

void LevelPlayAdsNetwork::SubscribeSdkEvents() {
    // Dropping the earlier subscriptions first keeps a second initialization from delivering each
    // event twice.
    m_sdkEvents.Clear();
    using M = AdsManager;
    // These handlers capture only the callback pointer and no adapter, so they need no check that
    // the adapter still exists.
    auto withInfo = [](void (M::*callback)(const AdCallbackInfo&)) {
        return [callback](const LevelPlayAdInfo& i) { Report(callback, Info(i.adUnit)); };
    };
    auto failed = [](void (M::*callback)(const AdCallbackInfo&)) {
        return [callback](const LevelPlayError& e, const LevelPlayAdInfo& i) { Report(callback, Info(i.adUnit, e.description)); };
    };
    // Handlers that touch the adapter go through this reference and test it on each event, instead
    // of holding a raw pointer to a component that may be gone.
    engine::Ref<LevelPlayAdsNetwork> self(this);
    m_sdkEvents.Add(LevelPlaySdk::OnInitCompleted, [self] {
        LevelPlayAdsNetwork* a = self.Get();
        if (!a) return;
        if (AdsManager* m = AdsManager::Instance())
            m->Log("[" + std::string("LEVELPLAY") + "] Initialization SUCCESS. Plugin version: " + LevelPlaySdk::PluginVersion() +
                   ", " + engine::Application::engineVersion());
        a->OnSDKInitializedEvent();
    });
    m_sdkEvents.Add(LevelPlaySdk::OnImpressionDataReady, [self](const Services::LevelPlayImpressionData& d) {
        if (LevelPlayAdsNetwork* a = self.Get()) a->OnImpressionData(d);
    });

    // The flag changes before the manager is told, so a manager callback that asks
    // IsBannerAdLoaded already gets the new answer. The failure handler below keeps the same
    // order.
    m_sdkEvents.Add(LevelPlaySdk::BannerOnAdLoaded, [self](const LevelPlayAdInfo& i) {
        if (LevelPlayAdsNetwork* a = self.Get()) a->m_isBannerLoaded = true;
        Report(&M::BannerOnLoadedEvent, Info(i.adUnit));
    });
    m_sdkEvents.Add(LevelPlaySdk::BannerOnAdLoadFailed, [self](const LevelPlayError& e) {
        if (LevelPlayAdsNetwork* a = self.Get()) a->m_isBannerLoaded = false;
        Report(&M::BannerOnLoadFailedEvent, Info(std::nullopt, e.description));
    });
    m_sdkEvents.Add(LevelPlaySdk::BannerOnAdClicked, withInfo(&M::BannerOnClickedEvent));
    m_sdkEvents.Add(LevelPlaySdk::BannerOnAdScreenPresented, withInfo(&M::BannerOnShowEvent));
    m_sdkEvents.Add(LevelPlaySdk::BannerOnAdScreenDismissed, withInfo(&M::BannerOnClosedEvent));
    m_sdkEvents.Add(LevelPlaySdk::BannerOnAdLeftApplication, withInfo(&M::BannerOnClickedEvent));

    m_sdkEvents.Add(LevelPlaySdk::InterstitialOnAdReady, withInfo(&M::InterstitialOnLoadedEvent));
    m_sdkEvents.Add(LevelPlaySdk::InterstitialOnAdLoadFailed,
                    [](const LevelPlayError& e) { Report(&M::InterstitialOnLoadFailed, Info(std::nullopt, e.description)); });
    m_sdkEvents.Add(LevelPlaySdk::InterstitialOnAdOpened, withInfo(&M::InterstitialOnShowEvent));
    m_sdkEvents.Add(LevelPlaySdk::InterstitialOnAdClicked, withInfo(&M::InterstitialOnClickedEvent));
    m_sdkEvents.Add(LevelPlaySdk::InterstitialOnAdShowSucceeded, withInfo(&M::InterstitialOnImpressionRecordedEvent));
    m_sdkEvents.Add(LevelPlaySdk::InterstitialOnAdShowFailed, failed(&M::InterstitialOnFailedToShowEvent));
    m_sdkEvents.Add(LevelPlaySdk::InterstitialOnAdClosed, withInfo(&M::InterstitialOnClosedEvent));

    m_sdkEvents.Add(LevelPlaySdk::RewardedVideoOnAdOpened, withInfo(&M::RewardedOnShowEvent));
    m_sdkEvents.Add(LevelPlaySdk::RewardedVideoOnAdClosed, withInfo(&M::RewardedOnClosedEvent));
    m_sdkEvents.Add(LevelPlaySdk::RewardedVideoOnAdAvailable, withInfo(&M::RewardedOnLoadedEvent));
    // This event brings no ad info and no error, so the manager gets a record with only the
    // network type.
    m_sdkEvents.Add(LevelPlaySdk::RewardedVideoOnAdUnavailable, [] { Report(&M::RewardedOnFailedToLoadEvent, Info()); });
    m_sdkEvents.Add(LevelPlaySdk::RewardedVideoOnAdShowFailed, failed(&M::RewardedOnFailedToShowEvent));
    // The placement is ignored; the manager learns only the ad unit that earned the reward.
    m_sdkEvents.Add(LevelPlaySdk::RewardedVideoOnAdRewarded, [](const Services::LevelPlayPlacement&, const LevelPlayAdInfo& i) {
        Report(&M::RewardedOnEarnedReward, Info(i.adUnit));
    });
    m_sdkEvents.Add(LevelPlaySdk::RewardedVideoOnAdClicked, withInfo(&M::RewardedOnClickedEvent));
}

// Clears the flag here rather than waiting for an SDK event, so IsBannerAdLoaded is false as soon
// as the banner is destroyed.
void LevelPlayAdsNetwork::SystemDestroyBanner() {
    m_isBannerLoaded = false;
    LevelPlaySdk::DestroyBanner();
}

// Only the banner call has an effect in this adapter; the interstitial and rewarded overrides are
// empty.
void LevelPlayAdsNetwork::DestroyAllAdFormats() {
    SystemDestroyBanner();
    SystemDestroyInterstitial();
    SystemDestroyRewarded();
}

int LevelPlayAdsNetwork::DPFor(Services::LevelPlayBannerSize size, float screenHeightPx, float dpi) {
    switch (size) {
        case Services::LevelPlayBannerSize::BANNER: return 50;
        case Services::LevelPlayBannerSize::LARGE: return 90;
        case Services::LevelPlayBannerSize::RECTANGLE: return 250;
        // Smart size, and any value not listed above, depends on the screen. At 400 dpi the scale
        // is 400 / 160 = 2.5, rounded to 2, so the limit is 1440 px: a 1500 px screen gives 90 and
        // a 1440 px screen gives 50, as the comparison is strict.
        default: {
            // Halves go to the even neighbour (the default rounding mode).
            const double scale = std::nearbyint(static_cast<double>(dpi) / 160.0);
            return screenHeightPx > 720.0 * scale ? 90 : 50;
        }
    }
}

int LevelPlayAdsNetwork::GetDP() const {
    const Screen& screen = AdScreen();
    return DPFor(m_bannerSize, screen.height, screen.dpi);
}

// Revenue is narrowed from double to float, and an impression without a revenue value is reported
// as 0 rather than skipped.
AdRevenueReport LevelPlayAdsNetwork::RevenueReport(const Services::LevelPlayImpressionData& d) {
    AdRevenueReport r;
    r.mediationPlatform = "IronSource";
    r.currency = "USD";
    r.revenue = static_cast<float>(d.revenue.value_or(0.0));
    r.adUnitId = d.instanceId;
    r.adUnitName = d.instanceName;
    r.impressionId = d.auctionId;
    r.adNetworkName = d.adNetwork;
    r.placementName = d.placement;
    r.adType = d.adUnit;
    return r;
}

// Stores the data first because the send step reads the stored impression, not an argument.
void LevelPlayAdsNetwork::OnImpressionData(const Services::LevelPlayImpressionData& data) {
    m_impressionData = data;
    SendPaidEventToSingular();
}

// Does nothing before the first impression or when the platform has no revenue hook. The
// impression stays stored afterwards, so lastImpression still returns it and another call would
// report it again.
void LevelPlayAdsNetwork::SendPaidEventToSingular() {
    if (!m_impressionData) return;
    if (AdsPlatform::Current().reportAdRevenue) AdsPlatform::Current().reportAdRevenue(RevenueReport(*m_impressionData));
}

}  // namespace Orvanta
