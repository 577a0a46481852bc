/*
 * Fans the data directory, the shutdown and the reset out to the single services. The review
 * service takes no part in these and has a Reset of its own.
 */
#include "services/Services.h"

#include "services/AnalyticsBackend.h"
#include "services/AnrTracker.h"
#include "services/AttributionBackend.h"
#include "services/MessagingService.h"
#include "services/Reachability.h"
#include "services/RemoteConfigService.h"
#include "services/ServiceFaults.h"

namespace Orvanta::Services {

void SetDataDirectory(const std::string& dir) {
    AnalyticsBackend::journal().SetDirectory(dir);
    AttributionBackend::journal().SetDirectory(dir);
    MessagingService::SetDirectory(dir);
    RemoteConfigService::SetCacheDirectory(dir);
}

void ShutdownAll() {
    AnrTracker::Stop();
    RemoteConfigService::Shutdown();
    MessagingService::Shutdown();
    AttributionBackend::Shutdown();
    AnalyticsBackend::Shutdown();
}

void ResetAll() {
    // Threads are stopped and joined first, so that no job still running can write into state the
    // lines below have just cleared.
    ShutdownAll();
    RemoteConfigService::Reset();
    MessagingService::Reset();
    AttributionBackend::Reset();
    AnalyticsBackend::Reset();
    AnalyticsBackend::journal().SetDirectory("");
    AttributionBackend::journal().SetDirectory("");
    // Going back to Ok also lifts the forced unreachable network that an Offline mode leaves
    // behind.
    ServiceFaults::SetMode(ServicesMode::Ok);
    ServiceFaults::SetNormalDelayOverride(std::nullopt);
    AnrTracker::SetThreshold(std::chrono::milliseconds(5000));
}

}  // namespace Orvanta::Services
