#pragma once
// Stand-in for the analytics back end: its on-device dependency check, event logging with typed
// parameters and the four consent types. Every event and consent call it receives goes to the
// journal "analytics.jsonl" (written off the caller's thread).
// The dependency check answers on the main thread a little later (ServiceFaults: the fail mode fails
// the first check of a run, the slow mode answers seconds late).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/Journal.h"

namespace Orvanta::Services {

using AnalyticsParameter = JournalField;

// The back end's names, spelling included.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavilableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

enum class ConsentType { AnalyticsStorage, AdStorage, AdUserData, AdPersonalization };
enum class ConsentStatus { Granted, Denied };
const char* ConsentTypeName(ConsentType type);

class AnalyticsBackend {
public:
    // The answer runs on the main thread; it is dropped if Reset() or Shutdown() comes first.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onMainThread);

    static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters);
    static void LogEvent(const std::string& name);
    static void SetConsent(ConsentType type, ConsentStatus status);

    // What it received, for tests: events (name and parameters as text) and consent calls in order.
    static std::vector<std::string> ReceivedEvents();
    static std::vector<std::pair<ConsentType, ConsentStatus>> ConsentCalls();

    static Journal& journal();
    static void Reset();     // tests: forgets what it received, drops answers in flight
    static void Shutdown();  // stops its threads and writes the journal out
};

}  // namespace Orvanta::Services
