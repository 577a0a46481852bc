#pragma once
// The shared vocabulary of the advertising code: ad formats, networks, banner kinds, ad phases, what an
// adapter reports with every callback, and the identifier records.
#include <array>
#include <optional>
#include <string>

namespace Orvanta {

enum class AdFormat : int {
    NONE = -1,
    BANNER = 0,
    INTERSTITIAL = 1,
    REWARDED = 2,
    REWARDED_INTERSTITIAL = 3,
    APP_OPEN_AD = 4,
    NATIVE_AD = 5,
    Count = 6,
};
constexpr int AD_FORMAT_COUNT = static_cast<int>(AdFormat::Count);

enum class AdsNetworkType : int { NONE = -1, ADMOB = 0, LEVELPLAY = 1, X3M = 2, PLAYGAP = 3 };

enum class BannerType : int { NONE = 0, NORMAL = 1, COLLAPSIBLE = 2 };

// Which ad units serve banners and interstitials, by accumulated play time: none at first, then the
// high-price units, then medium, then normal.
enum class AdPhase : int { NO_ADS = -1, HIGH_CPM = 0, MEDIUM_CPM = 1, NORMAL_CPM = 2 };

// The members' names as log lines print them ("REWARDED_INTERSTITIAL", "HIGH_CPM").
const char* AdFormatName(AdFormat format);
const char* AdsNetworkTypeName(AdsNetworkType type);
const char* BannerTypeName(BannerType type);
const char* AdPhaseName(AdPhase phase);

// Index of a format into the per-format arrays (0 to 5); only for formats other than NONE and Count.
constexpr int FormatIndex(AdFormat format) { return static_cast<int>(format); }

// What an adapter hands over with every callback.
struct AdCallbackInfo {
    AdsNetworkType type = AdsNetworkType::NONE;
    std::optional<std::string> adUnitId;  // the ad concerned, where the network names one
    std::optional<std::string> error;     // the network's message, for failures

    // "\t\nADMOB\t\nAd Unit ID: <id or null>" and, with an error, "\t\nError: <message>".
    std::string Display() const;
};

// A pair of identifier sets, one per platform. The adapters keep records of their own and do not read it.
struct AdIdPlatformData {
    std::string appId, banner, bannerMedium, bannerHigh, interstitial, interstitialMedium, interstitialHigh, rewarded,
        appOpenAd, rewardedInterstitial, native, ironsource;
};
struct AdIdData {
    AdIdPlatformData android;
    AdIdPlatformData ios;
};

}  // namespace Orvanta
