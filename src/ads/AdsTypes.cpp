/*
 * Turns the advertising enums and an adapter's callback record into text for log lines. The names
 * are string literals, so callers may keep the pointers and must not free them. The switches have
 * no default branch: a value outside the enumerators falls through to "UNKNOWN", and a new
 * enumerator needs its own case to get a name.
 */
#include "ads/AdsTypes.h"

namespace Orvanta {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::NONE: return "NONE";
        case AdFormat::BANNER: return "BANNER";
        case AdFormat::INTERSTITIAL: return "INTERSTITIAL";
        case AdFormat::REWARDED: return "REWARDED";
        case AdFormat::REWARDED_INTERSTITIAL: return "REWARDED_INTERSTITIAL";
        case AdFormat::APP_OPEN_AD: return "APP_OPEN_AD";
        case AdFormat::NATIVE_AD: return "NATIVE_AD";
        case AdFormat::Count: return "Count";
    }
    return "UNKNOWN";
}

const char* AdsNetworkTypeName(AdsNetworkType type) {
    switch (type) {
        case AdsNetworkType::NONE: return "NONE";
        case AdsNetworkType::ADMOB: return "ADMOB";
        case AdsNetworkType::LEVELPLAY: return "LEVELPLAY";
        case AdsNetworkType::X3M: return "X3M";
        case AdsNetworkType::PLAYGAP: return "PLAYGAP";
    }
    return "UNKNOWN";
}

const char* BannerTypeName(BannerType type) {
    switch (type) {
        case BannerType::NONE: return "NONE";
        case BannerType::NORMAL: return "NORMAL";
        case BannerType::COLLAPSIBLE: return "COLLAPSIBLE";
    }
    return "UNKNOWN";
}

const char* AdPhaseName(AdPhase phase) {
    switch (phase) {
        case AdPhase::NO_ADS: return "NO_ADS";
        case AdPhase::HIGH_CPM: return "HIGH_CPM";
        case AdPhase::MEDIUM_CPM: return "MEDIUM_CPM";
        case AdPhase::NORMAL_CPM: return "NORMAL_CPM";
    }
    return "UNKNOWN";
}

// With type ADMOB, id "u1" and error "no fill" the lines after the leading "\t\n" read "ADMOB",
// "Ad Unit ID: u1" and "Error: no fill", joined by "\t\n". A missing id prints "null"; a missing
// error adds no line.
std::string AdCallbackInfo::Display() const {
    // The platform's line terminator is "\n" here.
    std::string text = "\t\n";
    text += AdsNetworkTypeName(type);
    text += "\t\nAd Unit ID: ";
    text += adUnitId ? *adUnitId : std::string("null");
    if (error) text += "\t\nError: " + *error;
    return text;
}

}  // namespace Orvanta
