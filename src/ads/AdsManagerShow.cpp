// The show operations of every format, the full-screen interval and the app-open rule.
#include <deque>

#include "ads/AdsManager.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Orvanta {

// ---- banner -------------------------------------------------------------------------------------------

void AdsManager::ShowBanner(bool collapsible) {
    if (!IsUsingAdFormat(AdFormat::BANNER)) {
        Log("Not using banners. Show banner cancelled", AdFormat::BANNER);
        return;
    }
    // The wish is stored before the readiness tests below, so ShouldShowBanner answers true even
    // when this call can show nothing yet.
    m_hasToShowBanner = true;
    Log("Banner ENABLED", AdFormat::BANNER);
    if (!IsInitialized() || m_currentAdPhase == AdPhase::NO_ADS) return;
    // The kind is set before the load test, so it is already known on the path that only requests
    // a banner.
    m_currentBanner = collapsible ? BannerType::COLLAPSIBLE : BannerType::NORMAL;
    AdsNetwork* network = GetNetwork(AdFormat::BANNER);
    if (!network) return;
    // Without a loaded banner the call ends in a request: the banner is not marked as showing and
    // OnBannerShown is not raised.
    if (!network->IsBannerAdLoaded()) {
        RequestBanner();
        return;
    }
    if (IsBannerShowing()) return;
    // Marked before the network call, so code that runs during SystemShowBanner or in an
    // OnBannerShown handler already finds the banner showing.
    m_showingAdFormat[FormatIndex(AdFormat::BANNER)] = true;
    network->SystemShowBanner();
    OnBannerShown.Invoke();
}

void AdsManager::HideBanner() {
    if (!IsUsingAdFormat(AdFormat::BANNER)) {
        Log("Not using banners. Hide banner cancelled", AdFormat::BANNER);
        return;
    }
    // Cleared before the early return below, so a hide that comes before initialisation still
    // withdraws the wish of an earlier ShowBanner.
    m_hasToShowBanner = false;
    Log("Banner HIDDEN", AdFormat::BANNER);
    if (!IsInitialized() || m_currentAdPhase == AdPhase::NO_ADS) return;
    m_currentBanner = BannerType::NONE;
    AdsNetwork* network = GetNetwork(AdFormat::BANNER);
    // Only a loaded banner is handed to the network to hide. Unlike DestroyBanner, this leaves
    // m_requestedAdFormat and the request queue alone.
    if (network && network->IsBannerAdLoaded()) {
        m_showingAdFormat[FormatIndex(AdFormat::BANNER)] = false;
        network->SystemHideBanner();
    }
}

void AdsManager::DestroyBanner() {
    m_currentBanner = BannerType::NONE;
    if (m_currentAdPhase == AdPhase::NO_ADS || !IsUsingAdFormat(AdFormat::BANNER)) return;
    m_hasToShowBanner = false;
    Log("Banner DISABLED", AdFormat::BANNER);
    AdsNetwork* network = GetNetwork(AdFormat::BANNER);
    if (IsInitialized() && network && network->IsBannerAdLoaded()) {
        m_showingAdFormat[FormatIndex(AdFormat::BANNER)] = false;
        network->SystemDestroyBanner();
        // A banner destroyed while its load is on the way never answers: its request ends here, or every
        // later request of any format would wait behind it for the rest of the run.
        const int b = FormatIndex(AdFormat::BANNER);
        if (m_requestedAdFormat[b]) {
            m_requestedAdFormat[b] = false;
            // std::erase returns how many entries it removed. One or more means the request was
            // still waiting, and taking it out is enough. Zero means it had already left the
            // queue, so AdvanceQueue has to be called for the requests behind it.
            if (std::erase(ad_request_queue, AdFormat::BANNER) == 0) AdvanceQueue();
        }
    }
}

// Tells what the game last asked for, not what is on screen: after ShowBanner it is true even
// while the banner is still to be loaded.
bool AdsManager::ShouldShowBanner() const { return IsUsingAdFormat(AdFormat::BANNER) && m_hasToShowBanner; }

float AdsManager::GetBannerHeight() const {
    // Zero stands for no banner space. Otherwise the result is a fraction of the screen height,
    // not pixels, so a layout has to multiply it by its own height.
    if (!IsInitialized() || !IsUsingAdFormat(AdFormat::BANNER)) return 0;
    AdsNetwork* network = GetNetwork(AdFormat::BANNER);
    return network ? network->GetBannerHeight() : 0;
}

// ---- interstitial -------------------------------------------------------------------------------------

bool AdsManager::IsInterstitialAdLoaded() const {
    AdsNetwork* network = GetNetwork(AdFormat::INTERSTITIAL);
    return IsInitialized() && network && network->IsInterstitialAdLoaded();
}

bool AdsManager::WillInterstitialBeShown() {
    if (m_currentAdPhase == AdPhase::NO_ADS) return false;
    // The interval must be exceeded, not just reached. With an interval of 30 and the last ad at
    // 100, the answer is still false at 130 (30 >= 30) and can become true only after that.
    if (m_adsInfo.TimeBetweenFullScreenAds >= Now() - m_lastTimeFullScreenAdShown) return false;
    return IsInterstitialAdLoaded();
}

void AdsManager::ShowInterstitialAd() {
    if (m_currentAdPhase == AdPhase::NO_ADS || !IsUsingAdFormat(AdFormat::INTERSTITIAL)) return;
    // The same strict comparison as in WillInterstitialBeShown; the two must stay alike, or the
    // prediction and the show would disagree. This method only reads m_lastTimeFullScreenAdShown
    // and does not restart the interval.
    if (m_adsInfo.TimeBetweenFullScreenAds >= Now() - m_lastTimeFullScreenAdShown) {
        Log("Max interstitial interval has not been reached. Show interstitial cancelled", AdFormat::INTERSTITIAL);
        return;
    }
    if (IsShowing(AdFormat::INTERSTITIAL) || !IsInitialized()) return;
    if (IsInterstitialAdLoaded()) {
        // Tells ShowAppOpenAd that the coming pause is caused by our own ad, so that no app-open
        // ad follows it. It is set before the network call because the pause may arrive as soon as
        // the ad opens.
        m_appPausedInternally = true;
        Log("Interstitial is loaded -> Showing interstitial...", AdFormat::INTERSTITIAL);
        m_showingAdFormat[FormatIndex(AdFormat::INTERSTITIAL)] = true;
        // The pointer needs no null test here, because IsInterstitialAdLoaded has just answered
        // true and does so only for an existing network.
        GetNetwork(AdFormat::INTERSTITIAL)->SystemShowInterstitial();
    } else {
        Log("Interstitial not loaded. Show interstitial cancelled", AdFormat::INTERSTITIAL);
    }
}

// ---- rewarded -----------------------------------------------------------------------------------------

bool AdsManager::IsRewardedAdLoaded() {
    AdsNetwork* network = GetNetwork(AdFormat::REWARDED);
    return IsInitialized() && network && network->IsRewardedAdLoaded();
}

bool AdsManager::RewardedOnScreen() const {
    // Both rewarded formats share the single m_rewardedCallback, so either of them on screen must
    // keep it from being replaced.
    return IsShowing(AdFormat::REWARDED) || IsShowing(AdFormat::REWARDED_INTERSTITIAL);
}

void AdsManager::ShowRewarded(std::function<void()> callback) {
    // The reward of an ad on screen belongs to the offer that showed it: a call meanwhile does not take
    // it over.
    if (!RewardedOnScreen()) m_rewardedCallback = std::move(callback);
    // The callback is stored before these tests, so a call that stops here has still replaced the
    // earlier one if no rewarded ad was on screen. Neither NO_ADS nor the full-screen interval is
    // tested: the player asks for this ad in return for a reward.
    if (!IsUsingAdFormat(AdFormat::REWARDED) || IsShowing(AdFormat::REWARDED) || !IsInitialized()) return;
    if (IsRewardedAdLoaded()) {
        m_appPausedInternally = true;
        Log("Rewarded ad is loaded -> Showing rewarded ad...", AdFormat::REWARDED);
        m_showingAdFormat[FormatIndex(AdFormat::REWARDED)] = true;
        GetNetwork(AdFormat::REWARDED)->SystemShowRewarded();
    } else {
        Log("Rewarded ad not loaded. Show rewarded ad cancelled", AdFormat::REWARDED);
    }
}

// Passes an empty function, which also clears the callback of an earlier offer unless a rewarded
// ad is on screen.
void AdsManager::ShowRewarded() { ShowRewarded(std::function<void()>()); }

bool AdsManager::IsRewardedInterstitialAdLoaded() const {
    AdsNetwork* network = GetNetwork(AdFormat::REWARDED_INTERSTITIAL);
    return IsInitialized() && network && network->IsRewardedInterstitialAdLoaded();
}

void AdsManager::ShowRewardedInterstitial(std::function<void()> callback) {
    // Uses the same callback slot as ShowRewarded, under the same rule: the ad on screen keeps its
    // own.
    if (!RewardedOnScreen()) m_rewardedCallback = std::move(callback);
    const AdFormat f = AdFormat::REWARDED_INTERSTITIAL;
    if (!IsUsingAdFormat(f) || IsShowing(f) || !IsInitialized()) return;
    if (IsRewardedInterstitialAdLoaded()) {
        m_appPausedInternally = true;
        Log("Rewarded Interstitial ad is loaded -> Showing rewarded interstitial ad...", f);
        m_showingAdFormat[FormatIndex(f)] = true;
        GetNetwork(f)->SystemShowRewardedInterstitial();
    } else {
        Log("Rewarded Interstitial ad not loaded. Show rewarded interstitial ad cancelled", f);
    }
}

void AdsManager::ShowRewardedInterstitial() { ShowRewardedInterstitial(std::function<void()>()); }

// ---- app-open -----------------------------------------------------------------------------------------

double AdsManager::AppOpenAdHoursLoaded() const {
    // The ratio of 3600 seconds with a double count gives fractional hours: an ad loaded 90
    // minutes ago yields 1.5. The system clock is used, so a change of the device's time changes
    // the age.
    return std::chrono::duration<double, std::ratio<3600>>(std::chrono::system_clock::now() - m_appOpenAdLoadTime).count();
}

bool AdsManager::IsAppOpenAdLoaded() const {
    AdsNetwork* network = GetNetwork(AdFormat::APP_OPEN_AD);
    return IsInitialized() && network && network->IsAppOpenAdLoaded();
}

void AdsManager::OnApplicationPause(bool /*paused*/) {
    // The first pause after launch only clears this flag and is not counted.
    if (m_appJustLaunchedPause) {
        m_appJustLaunchedPause = false;
        return;
    }
    ++m_appClosedTimes;
    // The test for a positive frequency also protects the modulo from a division by zero. With a
    // frequency of 3, the ad is tried when the count reaches 3, 6, 9 and so on.
    if (m_appOpenAdFrequency > 0 && m_appClosedTimes % m_appOpenAdFrequency == 0 && IsInitialized()) ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
    const AdFormat f = AdFormat::APP_OPEN_AD;
    if (!IsUsingAdFormat(f)) return;
    if (m_appPausedInternally) {
        Log("App paused internally/intentionally. Show AppOpenAd cancelled", f);
        // The mark is used up here: it cancels one attempt, and the next one goes on to the tests
        // below.
        m_appPausedInternally = false;
        return;
    }
    if (!IsInitialized() || m_currentAdPhase == AdPhase::NO_ADS || IsShowing(f)) return;
    // The age is tested only for a loaded ad.
    if (IsAppOpenAdLoaded() && AppOpenAdHoursLoaded() >= APP_OPEN_ADD_MAX_HOURS_LOADED) {
        // A loaded ad waits without its updater, which alone would notice its age: an expired one is
        // replaced here instead of being shown.
        Log(engine::Format("{0} passed since last APP_OPEN_AD loaded. Destroying APP_OPEN_AD", AppOpenAdHoursLoaded()), f);
        // The expired ad is destroyed before the updater is registered again. This attempt shows
        // nothing; a later one can show the replacement.
        GetNetwork(f)->SystemDestroyAppOpenAd();
        RegisterUpdater(f);
        return;
    }
    if (IsAppOpenAdLoaded()) {
        Log("AppOpenAd is loaded -> Showing AppOpenAd...", f);
        m_showingAdFormat[FormatIndex(f)] = true;
        GetNetwork(f)->SystemShowAppOpenAd();
    } else {
        Log("AppOpenAd ad not loaded. Show AppOpenAd cancelled", f);
    }
}

// ---- native -------------------------------------------------------------------------------------------

bool AdsManager::IsNativeAdLoaded() const {
    AdsNetwork* network = GetNetwork(AdFormat::NATIVE_AD);
    return IsInitialized() && network && network->IsNativeAdLoaded();
}

std::shared_ptr<NativeAdResources> AdsManager::GetNativeAdResources(const NativeAdDisplayObjects& objects) {
    // The caller must expect nullptr: it is returned for the NO_ADS phase, an unused format,
    // resources not yet created, a manager not initialised and an ad not loaded.
    if (m_currentAdPhase == AdPhase::NO_ADS || !IsUsingAdFormat(AdFormat::NATIVE_AD)) return nullptr;
    if (!m_nativeAdResources) {
        Log("Native Ad Resources not created.  Register native ad objects cancelled", AdFormat::NATIVE_AD);
        return nullptr;
    }
    if (!IsInitialized()) return nullptr;
    if (IsNativeAdLoaded()) {
        // The display objects are registered before the resources are handed out. The caller then
        // shares ownership of the resources with the manager.
        GetNetwork(AdFormat::NATIVE_AD)->RegisterNativeAdResources(objects);
        return m_nativeAdResources;
    }
    Log("Native Ad not loaded. Register native ad objects cancelled", AdFormat::NATIVE_AD);
    return nullptr;
}

}  // namespace Orvanta
