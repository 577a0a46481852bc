// The request engine: one network load at a time, a first-in first-out queue behind it, and one updater
// per full-screen format that keeps an ad of that format loaded.
#include <algorithm>
#include <chrono>

#include "ads/AdsManager.h"
#include "engine/Format.h"
#include "engine/Log.h"

namespace Orvanta {

bool AdsManager::IsUpdaterRegistered(AdFormat format) const {
    return std::find(m_updaters.begin(), m_updaters.end(), format) != m_updaters.end();
}

// Ignores formats not in use and those already listed, so callers may register freely. Banners are
// kept out because RunUpdater() has no case for them.
void AdsManager::RegisterUpdater(AdFormat format) {
    if (format == AdFormat::BANNER || !IsUsingAdFormat(format) || IsUpdaterRegistered(format)) return;
    m_updaters.push_back(format);
}

void AdsManager::UnregisterUpdater(AdFormat format) { std::erase(m_updaters, format); }

// Makes one attempt to request a format. The early returns leave it in m_updaters, so a later run
// tries again; it is removed once a request has been issued. Code that walks m_updaters while
// calling this must allow for the list shrinking.
void AdsManager::RunUpdater(AdFormat format) {
    const int i = FormatIndex(format);
    AdsNetwork* network = TryGetNetwork(format);
    if (!network) return;
    const bool skippedInNoAds =
        format == AdFormat::INTERSTITIAL || format == AdFormat::APP_OPEN_AD || format == AdFormat::NATIVE_AD;
    // In the NO_ADS phase these three formats are skipped, while both rewarded formats carry on.
    if (skippedInNoAds && m_currentAdPhase == AdPhase::NO_ADS) return;
    // Spaces out requests per format. With a gap of 10 and a last request at 100, a run at 105
    // returns and one at 110 goes on.
    if (Now() - m_lastTimeAdRequested[i] < m_timeBetweenAdRequests) return;
    if (format != AdFormat::NATIVE_AD && m_showingAdFormat[i]) return;
    if (m_requestedAdFormat[i]) {
        Log(engine::Format("{0} ad already requested and waiting for response", AdFormatName(format)), format);
        return;
    }
    switch (format) {
        case AdFormat::INTERSTITIAL:
            if (network->IsInterstitialAdLoaded()) {
                Log("Interstitial already loaded. Request interstitial cancelled", format);
                return;
            }
            Log(AdPhaseName(m_currentAdPhase), format);
            break;
        case AdFormat::REWARDED:
            if (network->IsRewardedAdLoaded()) {
                Log("Rewarded already loaded. Request rewarded cancelled", format);
                return;
            }
            Log("Requesting rewarded ad...", format);
            break;
        case AdFormat::REWARDED_INTERSTITIAL:
            if (network->IsRewardedInterstitialAdLoaded()) {
                Log("Rewarded Interstitial already loaded. Request rewarded interstitial cancelled", format);
                return;
            }
            Log("Requesting rewarded interstitial ad...", format);
            break;
        case AdFormat::APP_OPEN_AD:
            if (network->IsAppOpenAdLoaded()) {
                // The ratio of 3600 turns the age into fractional hours: 5400 seconds gives 1.5.
                // An ad that has reached the limit is destroyed and replaced, though it still
                // counts as loaded.
                const double hours =
                    std::chrono::duration<double, std::ratio<3600>>(std::chrono::system_clock::now() - m_appOpenAdLoadTime).count();
                if (hours < APP_OPEN_ADD_MAX_HOURS_LOADED) {
                    Log("OpenAppAd already loaded. Request APP_OPEN_AD cancelled", format);
                    return;
                }
                Log(engine::Format("{0} passed since last APP_OPEN_AD loaded. Destroying APP_OPEN_AD", hours), format);
                network->SystemDestroyAppOpenAd();
            }
            Log("Requesting new APP_OPEN_AD...", format);
            break;
        case AdFormat::NATIVE_AD:
            // The old resources are released before the new request, as NativeAdOnLoadedEvent()
            // will overwrite the pointer.
            if (m_nativeAdResources) {
                m_nativeAdResources->Destroy();
                m_nativeAdResources.reset();
            }
            if (network->IsNativeAdLoaded()) network->SystemDestroyNativeAd();
            break;
        default: return;
    }
    IssueRequest(format);
    UnregisterUpdater(format);
}

void AdsManager::IssueRequest(AdFormat format) {
    const int i = FormatIndex(format);
    // Worked out before this format's own flag is set; otherwise every request would find itself
    // busy and queue with nothing in flight to release it. Example: an interstitial on an idle
    // engine starts at once, a rewarded ad asked for next is queued, and the interstitial's answer
    // starts it.
    const bool busy = std::any_of(m_requestedAdFormat.begin(), m_requestedAdFormat.end(), [](bool b) { return b; });
    m_requestedAdFormat[i] = true;
    m_lastTimeAdRequested[i] = Now();
    if (busy)
        ad_request_queue.push_back(format);
    else
        CallCreate(format);
}

// Hands the load to the network, whose answer comes back through the callbacks. Without a network
// it calls AdvanceQueue(), which may call back here; each round removes one entry, so this ends
// when the queue is empty.
void AdsManager::CallCreate(AdFormat format) {
    AdsNetwork* network = TryGetNetwork(format);
    if (!network) {
        // Nothing can answer this request: let the next one go.
        m_requestedAdFormat[FormatIndex(format)] = false;
        AdvanceQueue();
        return;
    }
    switch (format) {
        case AdFormat::BANNER: network->SystemCreateBanner(); break;
        case AdFormat::INTERSTITIAL: network->SystemCreateInterstitial(); break;
        case AdFormat::REWARDED: network->SystemCreateRewarded(); break;
        case AdFormat::REWARDED_INTERSTITIAL: network->SystemCreateRewardedInterstitial(); break;
        case AdFormat::APP_OPEN_AD: network->SystemCreateAppOpenAd(); break;
        case AdFormat::NATIVE_AD: network->SystemCreateNativeAd(); break;
        default: break;
    }
}

void AdsManager::AdvanceQueue() {
    if (ad_request_queue.empty()) return;
    AdFormat next = ad_request_queue.front();
    // Removed before CallCreate(), which can re-enter this method and would otherwise take the
    // same entry again.
    ad_request_queue.pop_front();
    CallCreate(next);
}

// Ignores a second call while a banner is loading or queued, and does nothing until the network
// exists and its SDK is initialized.
void AdsManager::RequestBanner() {
    if (m_requestedAdFormat[FormatIndex(AdFormat::BANNER)]) {
        Log(engine::Format("{0} ad already requested and waiting for response", AdFormatName(AdFormat::BANNER)), AdFormat::BANNER);
        return;
    }
    AdsNetwork* network = TryGetNetwork(AdFormat::BANNER);
    if (!network || !network->IsSDKInitialized()) return;
    IssueRequest(AdFormat::BANNER);
}

void AdsManager::BannerStartUpCheck() {
    if (ShouldShowBanner()) ShowBanner(false);
}

// Destroys the banner, waits half a second and asks for it again. The stored coroutine handle is
// cleared at the end even when banners are not in use.
engine::Routine AdsManager::BannerResetRoutine() {
    if (IsUsingAdFormat(AdFormat::BANNER)) {
        DestroyBanner();
        co_await engine::Seconds(0.5f);
        ShowBanner(false);
    }
    m_requestBannerCoroutine = {};
}

}  // namespace Orvanta
