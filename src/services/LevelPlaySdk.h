#pragma once
// Stand-in for the second mediation SDK (the one that takes over where the first may not serve). Its
// shape is its own: a static SDK with event families instead of per-ad objects, one banner, one
// interstitial and one rewarded video at a time, and an impression-data event for revenue. Unlike the
// first SDK it delivers every event on the main thread (its plug-in does the hand-over itself), when
// Pump() runs once a frame.
//
// It shares the first SDK's fill rate, latency, failure rate and lengths (MobileAds::Settings()) and its
// presenter (MobileAds::Presenter()), so the same --ads options tune both and the same overlay draws
// their ads; its ads are numbered apart from the first SDK's.
#include <functional>
#include <optional>
#include <string>

#include "engine/Event.h"
#include "services/MobileAds.h"

namespace Orvanta::Services {

enum class LevelPlayBannerPosition : int { TOP = 1, BOTTOM = 2 };
enum class LevelPlayBannerSize : int { BANNER = 0, LARGE = 1, RECTANGLE = 2, SMART = 3 };

struct LevelPlayAdInfo {
    std::string adUnit;        // "banner", "interstitial", "rewarded_video"
    std::string instanceId;
    std::string adNetwork;
};
struct LevelPlayError {
    int code = 0;
    std::string description;
};
struct LevelPlayImpressionData {
    std::optional<double> revenue;  // US dollars; none when the network did not say
    std::string instanceId, instanceName, auctionId, adNetwork, placement, adUnit;
};
struct LevelPlayPlacement {
    std::string rewardName = "coins";
    int rewardAmount = 1;
};

class LevelPlaySdk {
public:
    // Event families (main thread).
    static inline engine::Event<> OnInitCompleted;
    static inline engine::Event<const LevelPlayImpressionData&> OnImpressionDataReady;

    static inline engine::Event<const LevelPlayAdInfo&> BannerOnAdLoaded;
    static inline engine::Event<const LevelPlayError&> BannerOnAdLoadFailed;
    static inline engine::Event<const LevelPlayAdInfo&> BannerOnAdClicked, BannerOnAdScreenPresented,
        BannerOnAdScreenDismissed, BannerOnAdLeftApplication;

    static inline engine::Event<const LevelPlayAdInfo&> InterstitialOnAdReady;
    static inline engine::Event<const LevelPlayError&> InterstitialOnAdLoadFailed;
    static inline engine::Event<const LevelPlayAdInfo&> InterstitialOnAdOpened, InterstitialOnAdClicked,
        InterstitialOnAdShowSucceeded, InterstitialOnAdClosed;
    static inline engine::Event<const LevelPlayError&, const LevelPlayAdInfo&> InterstitialOnAdShowFailed;

    static inline engine::Event<const LevelPlayAdInfo&> RewardedVideoOnAdOpened, RewardedVideoOnAdClosed,
        RewardedVideoOnAdAvailable, RewardedVideoOnAdClicked;
    static inline engine::Event<> RewardedVideoOnAdUnavailable;
    static inline engine::Event<const LevelPlayError&, const LevelPlayAdInfo&> RewardedVideoOnAdShowFailed;
    static inline engine::Event<const LevelPlayPlacement&, const LevelPlayAdInfo&> RewardedVideoOnAdRewarded;

    static void SetMetaData(const std::string& key, const std::string& value);
    static std::optional<std::string> MetaData(const std::string& key);
    // The consent flag the mediated networks get (set before Init).
    static void SetConsent(bool consent);
    static std::optional<bool> Consent();
    static void ValidateIntegration();
    // Answers OnInitCompleted after the init time; an empty key never completes (as the real SDK).
    static void Init(const std::string& appKey);
    static bool IsInitialized();
    static const std::string& AppKey();
    static std::string PluginVersion() { return "sim-7.9.0"; }

    static void LoadBanner(LevelPlayBannerSize size, LevelPlayBannerPosition position);
    static void DisplayBanner();
    static void HideBanner();
    static void DestroyBanner();
    static bool IsBannerLoaded();
    static bool IsBannerVisible();

    static void LoadInterstitial();
    static bool IsInterstitialReady();
    static void ShowInterstitial();

    static void LoadRewardedVideo();
    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo();

    // Main thread, once a frame: delivers what is due.
    static void Pump();
    // Everything back to the start: nothing loaded or pending, not initialised, no subscribers.
    static void Reset();
    // What loads were asked, in order ("banner", "interstitial", "rewarded_video").
    static std::vector<std::string> LoadHistory();
};

}  // namespace Orvanta::Services
