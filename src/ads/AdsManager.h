#pragma once
// The one advertising service of the game (a network system with its initialisation status).
//
// Start-up: the consent gate first (the consent service's form when the player must answer), then the
// remote "AdSettings" record (after waiting up to 10 s for remote configuration), the ANR and region
// rules, the adapters found on the manager's object, their identifiers, the ad phase and the SDKs. The
// manager passes once every registered adapter reports its SDK ready.
//
// Ad phases follow the play time accumulated over all launches (10 s ticks, stored in the preferences):
// NO_ADS (no banner, interstitial, app-open or native ad) -> HIGH_CPM -> MEDIUM_CPM -> NORMAL_CPM.
// Rewarded ads work in every phase.
//
// Requests: one network load at a time, the rest queued first in, first out; each full-screen format
// keeps one ad loaded through its updater, at most one request per format every m_timeBetweenAdRequests
// seconds. Interstitials keep TimeBetweenFullScreenAds seconds after the close of the last full-screen
// ad. App-open ads show on every m_appOpenAdFrequency-th change of the window's focus (what stands for
// the application going to the background and back here), unless the game itself sent the player away.
//
// The code is split by concern: AdsManager.cpp (life cycle, configuration, rules, phases, logging),
// AdsManagerConsent.cpp, AdsManagerRequests.cpp (queue and updaters), AdsManagerShow.cpp (show
// operations and the app-open rule) and AdsManagerCallbacks.cpp (what the adapters report).
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/Ads.h"
#include "ads/AdsNetwork.h"
#include "ads/AdsTypes.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/NetworkSystem.h"

namespace engine {
class Button;
class GameObject;
class World;
}  // namespace engine

namespace Orvanta {

namespace Services {
class ConsentForm;
}

class AdsManager : public SingletonNetworkSystem<AdsManager>, public IAdsProvider {
public:
    enum class ActionsWithANR : int { NONE = 0, CHANGE_TO_LEVELPLAY = 1, NOADS = 2 };
    enum class AdNetworksChoosen : int { NONE = -1, ADMOB_LEVELPLAY = 0, ADMOB_X3M = 1 };
    enum class Region : int { NONE = -1, RUSSIA = 0, NON_RUSSIA = 1 };

    struct RemoteConfigStructure {
        int TimeNoAds = 100;
        int TimeHighCPM = 100;
        int TimeMediumCPM = 100;
        int RAM_Limit_GB = 2;
        int LowEndTimeNoAds = 200;
        int LowEndTimeHighCPM = 200;
        int LowEndTimeMediumCPM = 200;
        float TimeBetweenFullScreenAds = 30;
        int ActionWithANR = 0;
        int NativeAdOrder = -1;

        // Negative times and limits read as 0; the interval, the ANR action and the order stay.
        void RemoveNegatives();
        int GetTimeNoAds(bool isLowMemoryDevice) const { return isLowMemoryDevice ? LowEndTimeNoAds : TimeNoAds; }
        int GetTimeHighCPM(bool isLowMemoryDevice) const { return isLowMemoryDevice ? LowEndTimeHighCPM : TimeHighCPM; }
        int GetTimeMediumCPM(bool isLowMemoryDevice) const {
            return isLowMemoryDevice ? LowEndTimeMediumCPM : TimeMediumCPM;
        }
        // The accumulated play time at which a phase ends (0 for NORMAL_CPM, which never ends).
        int GetPhaseTime(AdPhase phase, bool isLowMemoryDevice) const;

        // Members absent from the JSON object keep their defaults; unknown members are ignored. Nothing
        // when the text is not a JSON object or a member has the wrong type.
        static std::optional<RemoteConfigStructure> FromJson(const std::string& text);
    };

    struct LocationInfo {
        LocationInfo(std::optional<std::string> countryCode, Region region)
            : _countryCode(std::move(countryCode)), _region(region) {}
        std::optional<std::string> _countryCode;
        Region _region;
    };

    // The phase a stored play time falls in.
    static AdPhase PhaseForPlayTime(int seconds, const RemoteConfigStructure& info, bool isLowMemoryDevice);
    static Region RegionForCountry(const std::optional<std::string>& countryCode);

    static constexpr const char* REMOTE_CONFIG_JSON_NAME = "AdSettings";
    static constexpr const char* PLAYED_TIME_PPKEY = "aOx0I4)@HJGtyhUow2+p19%";
    static constexpr float WAIT_SECONDS_INTERVAL = 0.5f;
    static constexpr float MAX_WAIT_SECONDS = 10.f;
    static constexpr int PHASES_ELAPSED_SECONDS = 10;
    static constexpr float APP_OPEN_ADD_MAX_HOURS_LOADED = 4.f;

    // Manager events.
    static inline engine::Event<> OnConsentProcessCompleted;
    static inline engine::Event<> OnConsentFormModificationEnabled;
    static inline engine::Event<AdPhase> OnAdPhaseChanged;
    static inline engine::Event<const std::string&, AdFormat> OnLogSent;

    // Public ad events, raised after the manager has updated its own state.
    static inline engine::Event<> OnBannerLoaded, OnBannerFailedToLoad, OnBannerShown, OnBannerClicked,
        OnBannerImpression;
    static inline engine::Event<> OnInterstitialLoaded, OnInterstitialClosed, OnInterstitialClicked,
        OnInterstitialImpression;
    // Raised when an interstitial that was about to show could not: whoever waits for its close stops.
    static inline engine::Event<> OnInterstitialFailedToShow;
    static inline engine::Event<> OnRewardedLoaded, OnRewardedClosed, OnRewardedClicked, OnRewardedImpression;
    static inline engine::Event<> OnRewardedFailedToShow;
    static inline engine::Event<> OnRewardedInterstitialLoaded, OnRewardedInterstitialClosed,
        OnRewardedInterstitialClicked, OnRewardedInterstitialImpression;
    static inline engine::Event<> OnRewardEarned;
    static inline engine::Event<> OnAppOpenAdLoaded, OnAppOpenAdClosed, OnAppOpenAdClicked, OnAppOpenAdImpression;
    static inline engine::Event<> OnNativeAdLoaded, OnNativeAdClosed, OnNativeAdClicked, OnNativeAdImpression;

    // Settings (set by whoever builds the manager's object, before it wakes).
    bool m_enableDebugger = false;
    bool m_testAds = false;
    bool m_avoidNoAdsPhaseForTest = false;
    Region m_debugRegion = Region::NONE;
    bool m_manualConsentShow = false;
    AdNetworksChoosen m_adNetworksChoosen = AdNetworksChoosen::ADMOB_LEVELPLAY;
    std::array<bool, AD_FORMAT_COUNT> m_adsToUse{};
    bool m_tagForChildDirectedTreatment = false;
    bool m_detectANR = true;
    float m_timeBetweenAdRequests = 5.f;
    int m_appOpenAdFrequency = 2;

    std::string ClassName() const override { return "AdsManager"; }
    int ExecutionOrder() const override { return -300; }

    // Start-up and consent.
    void ShowConsentFormToInitialize();
    engine::Routine WaitConsentFormCompleteOrFail(float waitSecondsInterval, float secondsTimeOut);
    void ShowConsentForm();
    bool IsConsentFormModificationEnabled() const { return m_isConsentFormModificationEnabled; }

    bool IsUsingAdFormat(AdFormat format) const;
    AdsNetworkType GetAdsNetworkType(AdFormat format) const;

    void ShowDebugger();
    void HideDebugger();
    bool isDebuggerActive() const;
    void ForceANR(engine::Button* button);
    void ForceANR();
    void ForceLowMemoryEvent() { OnLowMemory(); }
    void Log(const std::string& text, AdFormat context = AdFormat::NONE, bool toEngineLog = true);
    static bool IsTablet();

    bool TestAds() const { return m_testAds; }
    bool TagForChildDirectedTreatment() const { return m_tagForChildDirectedTreatment; }
    AdPhase CurrentAdPhase() const { return m_currentAdPhase; }
    const RemoteConfigStructure& AdsInfo() const { return m_adsInfo; }
    bool AdsInfoRetrieved() const { return m_adsInfoRetrieved; }
    float TimeBetweenAdRequests() const { return m_timeBetweenAdRequests; }
    BannerType currentBanner() const { return m_currentBanner; }
    bool IsUserUnderGDPR() const { return m_userUnderGDPR; }
    bool IsConsentProcessCompleted() const { return m_isConsentProcessCompleted; }
    bool IsLowMemoryDevice() const { return m_isLowMemoryDevice; }
    int LastStoredTime() const { return m_lastStoredTime; }
    const std::optional<LocationInfo>& locationInfo() const { return m_locationInfo; }

    // Banners.
    void ShowBanner(bool collapsible) override;
    void HideBanner() override;
    void DestroyBanner() override;
    bool ShouldShowBanner() const;
    bool IsBannerShowing() const { return m_showingAdFormat[FormatIndex(AdFormat::BANNER)]; }
    float GetBannerHeight() const;

    // Interstitials.
    bool IsInterstitialAdLoaded() const;
    bool WillInterstitialBeShown() override;
    void ShowInterstitialAd() override;

    // Rewarded ads; the callback runs when the reward is earned, never otherwise.
    bool IsRewardedAdLoaded() override;
    void ShowRewarded(std::function<void()> callback) override;
    [[deprecated("Se recomienda el uso de ShowRewarded(Action callback)")]] void ShowRewarded();
    bool IsRewardedInterstitialAdLoaded() const;
    bool RewardedOnScreen() const;
    bool IsInterstitialShowing() override { return IsShowing(AdFormat::INTERSTITIAL); }
    void ShowRewardedInterstitial(std::function<void()> callback);
    [[deprecated("Se recomienda el uso de ShowRewardedInterstitial(Action callback)")]] void ShowRewardedInterstitial();

    // App-open ads.
    int GetAppOpenAdFrequency() const { return m_appOpenAdFrequency; }
    bool IsAppOpenAdLoaded() const;
    void ShowAppOpenAd();
    void SetAppPausedInternally() override { m_appPausedInternally = true; }
    // The platform's pause report (true: to the background); the window's focus stands for it here.
    void OnApplicationPause(bool paused);

    // Native ads (no network offers them in this game).
    bool IsNativeAdLoaded() const;
    std::shared_ptr<NativeAdResources> GetNativeAdResources(const NativeAdDisplayObjects& objects);

    // Offline rewards of a network that is not part of this game.
    std::vector<std::string>* GetOfflineUnclaimedRewards() { return nullptr; }
    std::vector<std::string>* GetOfflineClaimedRewards() { return nullptr; }
    int GetOfflineUnclaimedRewardCount() const { return -1; }
    int GetOfflineClaimedRewardCount() const { return -1; }
    void ClaimOfflineRewards();

    // State of the request engine (the debug overlay and tests read it).
    bool IsRequested(AdFormat format) const { return m_requestedAdFormat[FormatIndex(format)]; }
    bool IsShowing(AdFormat format) const { return m_showingAdFormat[FormatIndex(format)]; }
    bool IsUpdaterRegistered(AdFormat format) const;
    size_t QueuedRequests() const { return ad_request_queue.size(); }
    AdsNetwork* TryGetNetwork(AdFormat format) const;

    // Callbacks of the adapters, on the main thread.
    void BannerOnLoadedEvent(const AdCallbackInfo& info);
    void BannerOnLoadFailedEvent(const AdCallbackInfo& info);
    void BannerOnShowEvent(const AdCallbackInfo& info);
    void BannerOnFailedToShowEvent(const AdCallbackInfo& info);
    void BannerOnImpressionRecordedEvent(const AdCallbackInfo& info);
    void BannerOnClosedEvent(const AdCallbackInfo& info);
    void BannerOnClickedEvent(const AdCallbackInfo& info);

    void InterstitialOnLoadedEvent(const AdCallbackInfo& info);
    void InterstitialOnLoadFailed(const AdCallbackInfo& info);
    void InterstitialOnShowEvent(const AdCallbackInfo& info);
    void InterstitialOnFailedToShowEvent(const AdCallbackInfo& info);
    void InterstitialOnImpressionRecordedEvent(const AdCallbackInfo& info);
    void InterstitialOnClosedEvent(const AdCallbackInfo& info);
    void InterstitialOnClickedEvent(const AdCallbackInfo& info);

    void RewardedOnLoadedEvent(const AdCallbackInfo& info);
    void RewardedOnFailedToLoadEvent(const AdCallbackInfo& info);
    void RewardedOnShowEvent(const AdCallbackInfo& info);
    void RewardedOnFailedToShowEvent(const AdCallbackInfo& info);
    void RewardedOnImpressionRecordedEvent(const AdCallbackInfo& info);
    void RewardedOnClosedEvent(const AdCallbackInfo& info);
    void RewardedOnClickedEvent(const AdCallbackInfo& info);
    void RewardedOnEarnedReward(const AdCallbackInfo& info);

    void RewardedInterstitialOnLoadedEvent(const AdCallbackInfo& info);
    void RewardedInterstitialOnFailedToLoadEvent(const AdCallbackInfo& info);
    void RewardedInterstitialOnShowEvent(const AdCallbackInfo& info);
    void RewardedInterstitialOnFailedToShowEvent(const AdCallbackInfo& info);
    void RewardedInterstitialOnImpressionRecordedEvent(const AdCallbackInfo& info);
    void RewardedInterstitialOnClosedEvent(const AdCallbackInfo& info);
    void RewardedInterstitialOnClickedEvent(const AdCallbackInfo& info);
    void RewardedInterstitialEarnedReward(const AdCallbackInfo& info);

    void AppOpenAdOnLoadedEvent(const AdCallbackInfo& info);
    void AppOpenAdOnFailedToLoadEvent(const AdCallbackInfo& info);
    void AppOpenAdOnShowEvent(const AdCallbackInfo& info);
    void AppOpenAdOnFailedToShowEvent(const AdCallbackInfo& info);
    void AppOpenAdOnImpressionRecordedEvent(const AdCallbackInfo& info);
    void AppOpenAdOnClosedEvent(const AdCallbackInfo& info);
    void AppOpenAdOnClickedEvent(const AdCallbackInfo& info);

    void NativeAdOnLoadedEvent(const AdCallbackInfo& info);
    void NativeAdOnFailedToLoadEvent(const AdCallbackInfo& info);
    void NativeAdOnShowEvent(const AdCallbackInfo& info);
    void NativeAdOnImpressionRecordedEvent(const AdCallbackInfo& info);
    void NativeAdOnClosedEvent(const AdCallbackInfo& info);
    void NativeAdOnClickedEvent(const AdCallbackInfo& info);

    // The app-open load time can be moved back by tests (UTC).
    void SetAppOpenAdLoadTimeForTest(std::chrono::system_clock::time_point t) { m_appOpenAdLoadTime = t; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Initialize() override;

private:
    // Start-up (AdsManager.cpp).
    void AssignNetworks();
    void SetAllFormatsAdNetwork(AdsNetworkType network);
    void SetAdNetwork(AdFormat format, AdsNetworkType network) { m_networkTypes[FormatIndex(format)] = network; }
    AdsNetwork* GetNetwork(AdFormat format) const { return TryGetNetwork(format); }
    void OnConsentCompletedContinue();
    engine::Routine ContinueInitialization();
    void GetAdsInfoFromRemoteConfig();
    bool ApplyANRRule();
    void ApplyRegionRule();
    void RegisterNetworks();
    void SubscribeNetworkEvents();
    void CheckNetworkInitialization();
    void InitializePhase();
    engine::Routine ChangePhaseRoutine();
    void OnLowMemory();

    // Consent (AdsManagerConsent.cpp).
    void StartConsentGate();
    void OnConsentFormLoaded(std::shared_ptr<Services::ConsentForm> form, bool hadError);
    void ShowHeldConsentForm();
    void EndConsentProcess();
    void CompleteConsentProcess();
    void LogFormError(int code, const std::string& message);

    // Requests (AdsManagerRequests.cpp).
    void RegisterUpdater(AdFormat format);
    void UnregisterUpdater(AdFormat format);
    void RunUpdater(AdFormat format);
    void IssueRequest(AdFormat format);
    void CallCreate(AdFormat format);
    void AdvanceQueue();
    void RequestBanner();
    void BannerStartUpCheck();
    engine::Routine BannerResetRoutine();
    float Now() const;

    // Callback helpers (AdsManagerCallbacks.cpp).
    void LogCallback(const char* tag, const AdCallbackInfo& info, AdFormat format);
    void LoadAnswered(AdFormat format, bool registerUpdater);
    void FullScreenClosed(AdFormat format, bool countsForInterval);
    void DeliverReward();

    // State.
    std::map<AdsNetworkType, AdsNetwork*> m_adsNetworks;
    int networkSDKsInitialized = 0;
    std::array<bool, AD_FORMAT_COUNT> m_requestedAdFormat{};
    std::array<bool, AD_FORMAT_COUNT> m_showingAdFormat{};
    std::array<float, AD_FORMAT_COUNT> m_lastTimeAdRequested{};
    std::optional<LocationInfo> m_locationInfo;
    std::deque<AdFormat> ad_request_queue;
    engine::Ref<engine::GameObject> m_debuggerObject;
    bool m_allowToShowConsentForm = false;
    std::array<AdsNetworkType, AD_FORMAT_COUNT> m_networkTypes{};
    bool m_hasLowMemoryWarning = false;
    AdPhase m_currentAdPhase = AdPhase::NORMAL_CPM;
    float m_lastTimeFullScreenAdShown = 0;
    RemoteConfigStructure m_adsInfo;
    bool m_adsInfoRetrieved = false;
    bool m_isLowMemoryDevice = false;
    int m_lastStoredTime = 0;
    engine::RoutineHandle m_changePhaseCoroutine;
    engine::RoutineHandle m_requestBannerCoroutine;
    engine::RoutineHandle m_continueCoroutine;
    bool m_hasToShowBanner = false;
    BannerType m_currentBanner = BannerType::NONE;
    std::function<void()> m_rewardedCallback;
    int m_appClosedTimes = 0;
    bool m_appJustLaunchedPause = true;
    bool m_appPausedInternally = false;
    std::chrono::system_clock::time_point m_appOpenAdLoadTime{};
    std::shared_ptr<NativeAdResources> m_nativeAdResources;
    std::shared_ptr<Services::ConsentForm> m_consentForm;
    bool m_userUnderGDPR = false;
    bool m_isConsentFormModificationEnabled = false;
    bool m_isConsentProcessCompleted = false;

    bool m_perFrameProcessing = false;
    std::vector<AdFormat> m_updaters;  // OnUpdateRequestCheck, in registration order
    engine::SubscriptionId m_consentContinueId = 0;
    engine::SubscriptionId m_lowMemoryId = 0;
    engine::SubscriptionId m_focusId = 0;
    std::vector<std::pair<AdsNetwork*, engine::SubscriptionId>> m_initSubscriptions;
};

}  // namespace Orvanta
