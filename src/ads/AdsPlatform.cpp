#include "ads/AdsPlatform.h"

#include <cstdlib>

#include "engine/Log.h"
#include "services/RemoteConfigService.h"

namespace Orvanta {

namespace {

// "en_GB.UTF-8" -> "GB": the desktop's default locale is the environment's.
std::optional<std::string> EnvironmentCountry() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text(value);
        size_t us = text.find('_');
        if (us == std::string::npos) return std::nullopt;
        size_t end = text.find_first_of(".@", us);
        std::string country = text.substr(us + 1, end == std::string::npos ? std::string::npos : end - us - 1);
        if (country.empty()) return std::nullopt;
        return country;
    }
    return std::nullopt;
}

}  // namespace

AdsPlatform AdsPlatform::Defaults() {
    AdsPlatform p;
    // The executable activates the stand-in's values before the first scene, so they are ready as they
    // stand; the framework's remote-configuration manager answers here once it is in place.
    p.remoteConfigReady = [] { return true; };
    p.remoteValue = [](const std::string& key) -> std::optional<std::string> {
        Services::RemoteValue v = Services::RemoteConfigService::GetValue(key);
        if (!v.exists) return std::nullopt;
        return v.stringValue;
    };
    p.sendEvent = [](const std::string& name, const std::vector<EventManager::Parameter>& parameters) {
        EventManager::Send(name, parameters);
    };
    p.hadANR = [] { return false; };
    p.createANR = [] { engine::Log::Warning("[AdsManager.ForceANR] no ANR tracker is attached"); };
    p.localeCountry = EnvironmentCountry;
    p.reportAdRevenue = [](const AdRevenueReport& r) {
        engine::Log::Info("[Singular.AdRevenue] " + r.mediationPlatform + " " + r.adNetworkName + " " +
                          std::to_string(r.revenue) + " " + r.currency);
    };
    return p;
}

AdsPlatform& AdsPlatform::Current() {
    static AdsPlatform current = Defaults();
    return current;
}

void AdsPlatform::ResetToDefaults() { Current() = Defaults(); }

}  // namespace Orvanta
