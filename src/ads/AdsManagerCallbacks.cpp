// What the adapters report, on the main thread: each callback logs its tag with the callback's details
// and then updates the flags, raises the public event and moves the request engine on.
#include <chrono>

#include "ads/AdsManager.h"

namespace Orvanta {

namespace {
// Short file-local names for the formats. The one used in a callback picks both the log format and
// the slot in the requested and showing flags, so a handler copied to another section must change
// every use, or it would alter another format's state.
constexpr AdFormat B = AdFormat::BANNER, I = AdFormat::INTERSTITIAL, R = AdFormat::REWARDED,
                   RI = AdFormat::REWARDED_INTERSTITIAL, AO = AdFormat::APP_OPEN_AD, N = AdFormat::NATIVE_AD;
}

// Joins the tag and info.Display() with no separator, so any space between them must come from one
// of the two.
void AdsManager::LogCallback(const char* tag, const AdCallbackInfo& info, AdFormat format) {
    Log(std::string(tag) + info.Display(), format);
}

// Shared by the failed-load callbacks of the formats other than the banner. The request flag drops
// first because IssueRequest() reads these flags to tell whether a load is in flight. The next
// queued format then starts, and the answered one goes back to the updaters so that RunUpdater()
// can try it again later.
void AdsManager::LoadAnswered(AdFormat format, bool registerUpdater) {
    m_requestedAdFormat[FormatIndex(format)] = false;
    AdvanceQueue();
    if (registerUpdater) RegisterUpdater(format);
}

// Ends the showing state of a full-screen ad. The interval counts from the close, not from the
// opening: an ad opened at 100 and closed at 130 leaves 130 in m_lastTimeFullScreenAdShown. With
// countsForInterval false the earlier time stands.
void AdsManager::FullScreenClosed(AdFormat format, bool countsForInterval) {
    if (countsForInterval) m_lastTimeFullScreenAdShown = Now();
    m_showingAdFormat[FormatIndex(format)] = false;
}

// Serves both rewarded formats. The stored callback may be empty, so it is tested first; it runs
// before the public event and stays stored afterwards.
void AdsManager::DeliverReward() {
    if (m_rewardedCallback) m_rewardedCallback();
    OnRewardEarned.Invoke();
}

// ---- banner -------------------------------------------------------------------------------------------

void AdsManager::BannerOnLoadedEvent(const AdCallbackInfo& info) {
    LogCallback("[Banner.OnLoadedEvent]", info, B);
    // Cleared before the event, so a listener that calls RequestBanner() is not turned back as
    // still waiting for an answer.
    m_requestedAdFormat[FormatIndex(B)] = false;
    m_showingAdFormat[FormatIndex(B)] = m_hasToShowBanner;
    OnBannerLoaded.Invoke();
    if (AdsNetwork* network = GetNetwork(B)) {
        // Asked after the listeners have run. A banner that arrives when it should not be on
        // screen is hidden explicitly, and OnBannerShown is not raised for it.
        if (ShouldShowBanner()) {
            network->SystemShowBanner();
            OnBannerShown.Invoke();
        } else {
            network->SystemHideBanner();
        }
    }
    AdvanceQueue();
}

// A failed banner frees its request flag and lets the queue move, but joins no updater, because
// RegisterUpdater() refuses banners. A new attempt has to come by another way, such as
// RequestBanner().
void AdsManager::BannerOnLoadFailedEvent(const AdCallbackInfo& info) {
    LogCallback("[Banner.OnFailedToLoadEvent]:", info, B);
    m_requestedAdFormat[FormatIndex(B)] = false;
    OnBannerFailedToLoad.Invoke();
    AdvanceQueue();
}

void AdsManager::BannerOnImpressionRecordedEvent(const AdCallbackInfo& info) {
    LogCallback("[Banner.OnImpressionEvent]", info, B);
    OnBannerImpression.Invoke();
}

void AdsManager::BannerOnClickedEvent(const AdCallbackInfo& info) {
    LogCallback("[Banner.OnClickedEvent]", info, B);
    // Set before the event, so listeners already see the flag raised.
    m_appPausedInternally = true;
    OnBannerClicked.Invoke();
}

void AdsManager::BannerOnShowEvent(const AdCallbackInfo& info) {
    LogCallback("[Banner.OnShowEvent]", info, B);
    m_showingAdFormat[FormatIndex(B)] = true;
}

// Clears the showing flag without touching m_lastTimeFullScreenAdShown, so a banner that closes
// does not restart the full-screen interval.
void AdsManager::BannerOnClosedEvent(const AdCallbackInfo& info) {
    LogCallback("[Banner.OnClosedEvent]", info, B);
    m_showingAdFormat[FormatIndex(B)] = false;
}

void AdsManager::BannerOnFailedToShowEvent(const AdCallbackInfo& info) {
    LogCallback("[Banner.OnFailedToShowEvent]:", info, B);
    m_showingAdFormat[FormatIndex(B)] = false;
}

// ---- interstitial -------------------------------------------------------------------------------------

void AdsManager::InterstitialOnLoadedEvent(const AdCallbackInfo& info) {
    LogCallback("[Interstitial.OnLoadedEvent]", info, I);
    m_requestedAdFormat[FormatIndex(I)] = false;
    OnInterstitialLoaded.Invoke();
    // The queue moves after the listeners have run, so a request issued by one of them lands
    // behind the formats already waiting.
    AdvanceQueue();
}

void AdsManager::InterstitialOnLoadFailed(const AdCallbackInfo& info) {
    LogCallback("[Interstitial.OnFailedToLoadEvent]", info, I);
    LoadAnswered(I, true);
}

void AdsManager::InterstitialOnShowEvent(const AdCallbackInfo& info) {
    LogCallback("[Interstitial.OnShowEvent]", info, I);
    m_showingAdFormat[FormatIndex(I)] = true;
}

void AdsManager::InterstitialOnFailedToShowEvent(const AdCallbackInfo& info) {
    LogCallback("[Interstitial.OnFailedToShowEvent]", info, I);
    // Cleared directly and not through FullScreenClosed(): an ad that failed to show must not
    // restart the full-screen interval.
    m_showingAdFormat[FormatIndex(I)] = false;
    // Whoever waits for the close must not wait for ever.
    OnInterstitialFailedToShow.Invoke();
    // The shared Ads event is raised as if the ad had closed, while the manager's own
    // OnInterstitialClosed is not.
    Ads::OnInterstitialClosed().Invoke();
}

void AdsManager::InterstitialOnImpressionRecordedEvent(const AdCallbackInfo& info) {
    LogCallback("[Interstitial.OnImpressionRecordedEvent]", info, I);
    OnInterstitialImpression.Invoke();
}

void AdsManager::InterstitialOnClosedEvent(const AdCallbackInfo& info) {
    LogCallback("[Interstitial.OnClosedEvent]", info, I);
    // State is settled before the events, so listeners find the interstitial no longer showing and
    // the close time already stored.
    FullScreenClosed(I, true);
    OnInterstitialClosed.Invoke();
    Ads::OnInterstitialClosed().Invoke();
    // Comes after the showing flag is cleared, as RunUpdater() skips an interstitial that is still
    // showing. A format that is already registered is not added twice.
    RegisterUpdater(I);
}

void AdsManager::InterstitialOnClickedEvent(const AdCallbackInfo& info) {
    LogCallback("[Interstitial.OnClickedEvent]", info, I);
    m_appPausedInternally = true;
    OnInterstitialClicked.Invoke();
}

// ---- rewarded -----------------------------------------------------------------------------------------

void AdsManager::RewardedOnLoadedEvent(const AdCallbackInfo& info) {
    LogCallback("[Rewarded.OnLoadedEvent]", info, R);
    m_requestedAdFormat[FormatIndex(R)] = false;
    OnRewardedLoaded.Invoke();
    Ads::OnRewardedLoaded().Invoke();
    AdvanceQueue();
}

void AdsManager::RewardedOnFailedToLoadEvent(const AdCallbackInfo& info) {
    LogCallback("[Rewarded.OnFailedToLoadEvent]", info, R);
    LoadAnswered(R, true);
}

void AdsManager::RewardedOnShowEvent(const AdCallbackInfo& info) { LogCallback("[Rewarded.OnShowEvent]", info, R); }

void AdsManager::RewardedOnImpressionRecordedEvent(const AdCallbackInfo& info) {
    LogCallback("[Rewarded.OnImpressionRecordedEvent]", info, R);
    OnRewardedImpression.Invoke();
}

void AdsManager::RewardedOnFailedToShowEvent(const AdCallbackInfo& info) {
    LogCallback("[Rewarded.OnFailedToShowEvent]", info, R);
    m_showingAdFormat[FormatIndex(R)] = false;
    OnRewardedFailedToShow.Invoke();
}

// Closing grants nothing. The reward arrives through RewardedOnEarnedReward(), so a listener must
// not take a close as proof that one was earned.
void AdsManager::RewardedOnClosedEvent(const AdCallbackInfo& info) {
    LogCallback("[Rewarded.OnClosedEvent]", info, R);
    FullScreenClosed(R, true);
    OnRewardedClosed.Invoke();
    RegisterUpdater(R);
}

void AdsManager::RewardedOnEarnedReward(const AdCallbackInfo& info) {
    LogCallback("[Rewarded.OnEarnedReward]", info, R);
    DeliverReward();
}

void AdsManager::RewardedOnClickedEvent(const AdCallbackInfo& info) {
    LogCallback("[Rewarded.OnClickedEvent]", info, R);
    OnRewardedClicked.Invoke();
}

// ---- rewarded interstitial ----------------------------------------------------------------------------

void AdsManager::RewardedInterstitialOnLoadedEvent(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnLoadedEvent]", info, RI);
    // While this flag is set, RunUpdater() logs that an answer is awaited and returns, so a load
    // that is never marked as answered would block later requests for the format.
    m_requestedAdFormat[FormatIndex(RI)] = false;
    OnRewardedInterstitialLoaded.Invoke();
    AdvanceQueue();
}

void AdsManager::RewardedInterstitialOnFailedToLoadEvent(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnFailedToLoadEvent]", info, RI);
    LoadAnswered(RI, true);
}

void AdsManager::RewardedInterstitialOnShowEvent(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnShowEvent]", info, RI);
    // While this is set, RunUpdater() leaves the format alone, and a registered updater stays
    // registered.
    m_showingAdFormat[FormatIndex(RI)] = true;
}

void AdsManager::RewardedInterstitialOnFailedToShowEvent(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnFailedToShowEvent]", info, RI);
    m_showingAdFormat[FormatIndex(RI)] = false;
}

void AdsManager::RewardedInterstitialOnImpressionRecordedEvent(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnImpressionRecordedEvent]", info, RI);
    OnRewardedInterstitialImpression.Invoke();
}

// Ends in the same DeliverReward() as rewarded ads. Neither m_rewardedCallback nor OnRewardEarned
// is given an argument, so they are not told which format earned the reward.
void AdsManager::RewardedInterstitialEarnedReward(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnEarnedReward]", info, RI);
    DeliverReward();
}

void AdsManager::RewardedInterstitialOnClosedEvent(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnClosedEvent]", info, RI);
    // Interstitial, rewarded and rewarded interstitial closes write the same timestamp, so closing
    // one of them restarts the interval for all three.
    FullScreenClosed(RI, true);
    OnRewardedInterstitialClosed.Invoke();
    RegisterUpdater(RI);
}

void AdsManager::RewardedInterstitialOnClickedEvent(const AdCallbackInfo& info) {
    LogCallback("[RewardedInterstitial.OnClickedEvent]", info, RI);
    m_appPausedInternally = true;
    OnRewardedInterstitialClicked.Invoke();
}

// ---- app-open -----------------------------------------------------------------------------------------

void AdsManager::AppOpenAdOnLoadedEvent(const AdCallbackInfo& info) {
    LogCallback("[AppOpenAd.OnLoadedEvent]", info, AO);
    // RunUpdater() subtracts this from the current time to find the ad's age, so it must be
    // stamped on each load and from the same clock, system_clock. A stale stamp would make a fresh
    // ad look expired.
    m_appOpenAdLoadTime = std::chrono::system_clock::now();
    m_requestedAdFormat[FormatIndex(AO)] = false;
    OnAppOpenAdLoaded.Invoke();
    AdvanceQueue();
}

void AdsManager::AppOpenAdOnFailedToLoadEvent(const AdCallbackInfo& info) {
    LogCallback("[AppOpenAd.OnFailedToLoadEvent]", info, AO);
    LoadAnswered(AO, true);
}

void AdsManager::AppOpenAdOnShowEvent(const AdCallbackInfo& info) {
    LogCallback("[AppOpenAd.OnOpeningEvent]", info, AO);
    m_showingAdFormat[FormatIndex(AO)] = true;
}

void AdsManager::AppOpenAdOnFailedToShowEvent(const AdCallbackInfo& info) {
    LogCallback("[AppOpenAd.OnFailedToShowEvent]", info, AO);
    m_showingAdFormat[FormatIndex(AO)] = false;
}

void AdsManager::AppOpenAdOnImpressionRecordedEvent(const AdCallbackInfo& info) {
    LogCallback("[AppOpenAd.OnImpressionRecordedEvent]", info, AO);
    OnAppOpenAdImpression.Invoke();
}

void AdsManager::AppOpenAdOnClosedEvent(const AdCallbackInfo& info) {
    LogCallback("[AppOpenAd.OnClosedEvent]", info, AO);
    // Passing false keeps an app-open ad from restarting the full-screen interval; the showing
    // flag is still cleared.
    FullScreenClosed(AO, false);
    OnAppOpenAdClosed.Invoke();
    RegisterUpdater(AO);
}

void AdsManager::AppOpenAdOnClickedEvent(const AdCallbackInfo& info) {
    LogCallback("[AppOpenAd.OnClickedEvent]", info, AO);
    m_appPausedInternally = true;
    OnAppOpenAdClicked.Invoke();
}

// ---- native -------------------------------------------------------------------------------------------

void AdsManager::NativeAdOnLoadedEvent(const AdCallbackInfo& info) {
    LogCallback("[NativeAd.OnLoadedEvent]", info, N);
    // The resources are fetched before OnNativeAdLoaded, so listeners can already use them.
    // Without a network the member keeps what it held.
    if (AdsNetwork* network = GetNetwork(N)) m_nativeAdResources = network->RetrieveNativeAdResources();
    m_requestedAdFormat[FormatIndex(N)] = false;
    OnNativeAdLoaded.Invoke();
    AdvanceQueue();
}

void AdsManager::NativeAdOnFailedToLoadEvent(const AdCallbackInfo& info) {
    LogCallback("[NativeAd.OnFailedToLoadEvent]", info, N);
    LoadAnswered(N, true);
}

void AdsManager::NativeAdOnShowEvent(const AdCallbackInfo& info) {
    LogCallback("[NativeAd.OnShowEvent]", info, N);
    m_showingAdFormat[FormatIndex(N)] = true;
}

void AdsManager::NativeAdOnImpressionRecordedEvent(const AdCallbackInfo& info) {
    LogCallback("[NativeAd.OnImpressionRecordedEvent]", info, N);
    OnNativeAdImpression.Invoke();
}

void AdsManager::NativeAdOnClosedEvent(const AdCallbackInfo& info) {
    LogCallback("[NativeAd.OnClosedEvent]", info, N);
    // Cleared directly, since a native ad has no part in the full-screen interval.
    m_showingAdFormat[FormatIndex(N)] = false;
    OnNativeAdClosed.Invoke();
    // Once registered, the format may be picked up by RunUpdater(), which destroys the held native
    // resources before it asks for new ones. Code that displays them must not count on them after
    // this close.
    RegisterUpdater(N);
}

void AdsManager::NativeAdOnClickedEvent(const AdCallbackInfo& info) {
    LogCallback("[NativeAd.OnClickEvent]", info, N);
    m_appPausedInternally = true;
    OnNativeAdClicked.Invoke();
}

}  // namespace Orvanta
