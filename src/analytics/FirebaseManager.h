#pragma once
// The app's connection to the analytics, remote-configuration and messaging back end, a network
// system that starts the first time the device is online:
//   1. the back end's dependency check (analytics events are held meanwhile, then released in order,
//      whatever the result);
//   2. if available: the four consent types from the player's choice, messaging (token and messages),
//      and a fetch-and-activate of the remote configuration; PASS once a fetch succeeded;
//   3. otherwise an error line and FAIL (retried by the frame when configured).
// A failed fetch is logged with its status and reason and, with retry on, fetched again after the
// frame's back-off delay (never in the same frame). Readers wait for PASS, then read GetValue(key).
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "framework/NetworkSystem.h"
#include "services/AnalyticsBackend.h"
#include "services/MessagingService.h"
#include "services/RemoteConfigService.h"

namespace Orvanta {

struct FirebaseEvent {
    std::string eventName;
    std::optional<std::vector<Services::AnalyticsParameter>> parameters;  // none: a bare event
};

// The player's answer on analytics consent. Until the consent service gives one, the stored choice
// is used, and without one only analytics storage is granted.
struct AnalyticsConsent {
    bool analyticsStorage = true;
    bool adStorage = false;
    bool adUserData = false;
    bool adPersonalization = false;
    bool operator==(const AnalyticsConsent&) const = default;
};

class FirebaseManager : public SingletonNetworkSystem<FirebaseManager> {
public:
    // Preference key of the stored consent choice (an integer of four bits, in the order above).
    static constexpr const char* PP_ANALYTICS_CONSENT = "Wq7nZr2cT5kLx9vB";

    std::string ClassName() const override { return "FirebaseManager"; }

    engine::Event<const std::string&> OnTokenReceived;
    engine::Event<const Services::PushMessage&> OnMessageReceived;

    const std::string& deviceToken() const { return _deviceToken; }
    Services::RemoteValue GetValue(const std::string& key) const;

    void LogEvent(const std::string& eventName, std::vector<Services::AnalyticsParameter> parameters);
    void LogEvent(const std::string& eventName);
    [[deprecated("log a parameter list")]] void LogEvent(const std::string& eventName, const std::string& parameterName,
                                                         const std::string& parameterValue);
    // Through the instance when there is one, else straight to the analytics service.
    static void Route(const std::string& eventName, std::optional<std::vector<Services::AnalyticsParameter>> parameters);

    // The consent service's hook: stores the player's answer and, once the back end is available,
    // applies it at once.
    static void SetConsent(const AnalyticsConsent& consent);
    static AnalyticsConsent StoredConsent();

    bool checkingDependencies() const { return _checkingDependencies; }
    size_t heldEvents() const { return eventList.size(); }
    int failedFetches() const { return failedFetches_; }

protected:
    void Initialize() override;
    void OnDestroy() override;

private:
    void OnDependencies(Services::DependencyStatus status);
    void ReleaseHeldEvents();
    void SetConsentState();
    void StartMessaging();
    void OnTokenArrived(const std::string& token);
    void FetchRemoteConfig();
    void OnFetched(const Services::FetchOutcome& outcome);
    engine::Routine FetchAfter(float seconds);

    std::vector<FirebaseEvent> eventList;
    bool _checkingDependencies = false;
    bool app = false;  // the back end's default app is available
    std::string _deviceToken;
    engine::SubscriptionId messageSub_ = 0;
    int failedFetches_ = 0;
    engine::RoutineHandle fetchRetry_;
};

}  // namespace Orvanta
