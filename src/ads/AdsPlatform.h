#pragma once
// What the ads manager asks of the services around it, as a table of functions with defaults (the
// pattern of MatchServices). The framework's managers take their places as they arrive; tests put their
// own in and call ResetToDefaults() when they finish.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics/EventManager.h"

namespace Orvanta {

// One paid impression as the attribution service is told of it.
struct AdRevenueReport {
    std::string mediationPlatform;  // "Admob"
    std::string currency;
    float revenue = 0;              // in the currency's units
    std::string adNetworkName;      // the mediation adapter's class name
};

struct AdsPlatform {
    // Remote configuration: has the service passed, and the string under a key (nothing when absent).
    std::function<bool()> remoteConfigReady;
    std::function<std::optional<std::string>(const std::string& key)> remoteValue;
    // Analytics events.
    std::function<void(const std::string& name, const std::vector<EventManager::Parameter>& parameters)> sendEvent;
    // The ANR tracker: did this device record an ANR in an earlier run; provoke one (debug).
    std::function<bool()> hadANR;
    std::function<void()> createANR;
    // The device's default locale's country code ("GB"); nothing when it has none.
    std::function<std::optional<std::string>()> localeCountry;
    // The attribution service's ad-revenue report.
    std::function<void(const AdRevenueReport&)> reportAdRevenue;

    static AdsPlatform& Current();
    static AdsPlatform Defaults();
    static void ResetToDefaults();
};

}  // namespace Orvanta
