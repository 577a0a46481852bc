/*
 * Fills a replaceable table of functions through which the advertising code reaches remote
 * configuration, analytics, ANR tracking, the locale and revenue attribution. The defaults look up
 * the Firebase and ANR managers at each call, not when the table is built, so the table can exist
 * before those managers do. One table serves the whole process: an entry that is replaced stays
 * replaced for all callers until the defaults are put back.
 */
#include "ads/AdsPlatform.h"

#include <cstdlib>

#include "analytics/FirebaseManager.h"
#include "engine/Log.h"
#include "framework/SystemControlOVT.h"
#include "services/AttributionBackend.h"

namespace Orvanta {

namespace {

// "en_GB.UTF-8" -> "GB": the desktop's default locale is the environment's.
std::optional<std::string> EnvironmentCountry() {
    // The first variable that is set and not empty decides, even when it names no country: with
    // LC_ALL=C the answer is nothing and LANG is not tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text(value);
        size_t us = text.find('_');
        if (us == std::string::npos) return std::nullopt;
        size_t end = text.find_first_of(".@", us);
        // For "en_GB.UTF-8" us is 2 and end is 5, so two characters are taken from index 3.
        // Without a "." or "@" suffix the rest of the text is the country.
        std::string country = text.substr(us + 1, end == std::string::npos ? std::string::npos : end - us - 1);
        if (country.empty()) return std::nullopt;
        return country;
    }
    return std::nullopt;
}

}  // namespace

AdsPlatform AdsPlatform::Defaults() {
    AdsPlatform p;
    p.remoteConfigReady = [] {
        FirebaseManager* f = FirebaseManager::Instance();
        return f && f->IsInitialized();
    };
    // Whatever the remote-configuration manager holds (also before it passed); nothing without it.
    p.remoteValue = [](const std::string& key) -> std::optional<std::string> {
        FirebaseManager* f = FirebaseManager::Instance();
        if (!f) return std::nullopt;
        Services::RemoteValue v = f->GetValue(key);
        if (!v.exists) return std::nullopt;
        return v.stringValue;
    };
    p.sendEvent = [](const std::string& name, const std::vector<EventManager::Parameter>& parameters) {
        EventManager::Send(name, parameters);
    };
    p.hadANR = [] {
        SystemControlOVT* tracker = SystemControlOVT::Instance();
        return tracker && tracker->HadANR();
    };
    p.createANR = [] {
        if (SystemControlOVT* tracker = SystemControlOVT::Instance())
            tracker->CreateANR();
        else
            engine::Log::Warning("[AdsManager.ForceANR] no ANR tracker is attached");
    };
    p.localeCountry = EnvironmentCountry;
    // The attribution service takes ad revenue as its reserved revenue event.
    p.reportAdRevenue = [](const AdRevenueReport& r) {
        Services::AttributionBackend::Event("__ADMON_USER_LEVEL_REVENUE__",
                                            {{"ad_platform", r.mediationPlatform},
                                             {"ad_currency", r.currency},
                                             {"ad_revenue", static_cast<double>(r.revenue)},
                                             {"ad_network_name", r.adNetworkName}});
    };
    return p;
}

// The table is built on first use. A reset assigns into this same object, so references handed out
// earlier stay valid and see the new entries.
AdsPlatform& AdsPlatform::Current() {
    static AdsPlatform current = Defaults();
    return current;
}

void AdsPlatform::ResetToDefaults() { Current() = Defaults(); }

}  // namespace Orvanta
