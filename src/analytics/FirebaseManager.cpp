/*
 * Buffers analytics events while the back end's dependency check runs, then starts consent,
 * messaging and the remote configuration fetch. Control runs from Initialize through
 * OnDependencies to OnFetched, each step entered from the answer to an asynchronous request. The
 * callbacks hold a Ref and test it, because the manager may be gone when an answer comes.
 * _checkingDependencies decides whether LogEvent queues or sends, and app decides whether a new
 * consent choice is applied at once or only stored.
 */
#include "analytics/FirebaseManager.h"

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace Orvanta {

using Services::AnalyticsBackend;
using Services::ConsentStatus;
using Services::ConsentType;

namespace {

// The bit values must match the masks in StoredConsent, since saved preferences are read back with
// them. Analytics storage plus ad user data gives 1 + 4 = 5.
int Bits(const AnalyticsConsent& c) {
    return (c.analyticsStorage ? 1 : 0) | (c.adStorage ? 2 : 0) | (c.adUserData ? 4 : 0) | (c.adPersonalization ? 8 : 0);
}

ConsentStatus StatusOf(bool granted) { return granted ? ConsentStatus::Granted : ConsentStatus::Denied; }

}  // namespace

Services::RemoteValue FirebaseManager::GetValue(const std::string& key) const {
    return Services::RemoteConfigService::GetValue(key);
}

void FirebaseManager::LogEvent(const std::string& eventName, std::vector<Services::AnalyticsParameter> parameters) {
    // Before Initialize has run the flag is false, so events go straight to the back end rather
    // than into the queue.
    if (_checkingDependencies) {
        eventList.push_back({eventName, std::move(parameters)});
        return;
    }
    AnalyticsBackend::LogEvent(eventName, std::move(parameters));
}

void FirebaseManager::LogEvent(const std::string& eventName) {
    if (_checkingDependencies) {
        eventList.push_back({eventName, std::nullopt});
        return;
    }
    AnalyticsBackend::LogEvent(eventName);
}

void FirebaseManager::LogEvent(const std::string& eventName, const std::string& parameterName,
                               const std::string& parameterValue) {
    LogEvent(eventName, std::vector<Services::AnalyticsParameter>{{parameterName, parameterValue}});
}

void FirebaseManager::Route(const std::string& eventName,
                            std::optional<std::vector<Services::AnalyticsParameter>> parameters) {
    // No parameters and an empty list stay distinct: nullopt takes the bare overload, an empty
    // vector the one with a list.
    if (FirebaseManager* f = Instance()) {
        if (parameters) f->LogEvent(eventName, std::move(*parameters));
        else f->LogEvent(eventName);
        return;
    }
    if (parameters) AnalyticsBackend::LogEvent(eventName, std::move(*parameters));
    else AnalyticsBackend::LogEvent(eventName);
}

void FirebaseManager::SetConsent(const AnalyticsConsent& consent) {
    // Stored first, because SetConsentState reads the choice back from the preferences. While app
    // is false the stored value waits for OnDependencies.
    engine::Prefs::SetInt(PP_ANALYTICS_CONSENT, Bits(consent));
    if (FirebaseManager* f = Instance(); f && f->app) f->SetConsentState();
}

AnalyticsConsent FirebaseManager::StoredConsent() {
    // With nothing stored the fallback is the default struct packed to 1, which unpacks to
    // analytics storage alone.
    const int bits = engine::Prefs::GetInt(PP_ANALYTICS_CONSENT, Bits(AnalyticsConsent{}));
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

void FirebaseManager::Initialize() {
    // Set before the request: if the answer came inside the call, setting it afterwards would
    // leave events held with nothing to release them.
    _checkingDependencies = true;
    engine::Ref<FirebaseManager> self(this);
    AnalyticsBackend::CheckAndFixDependenciesAsync([self](Services::DependencyStatus status) {
        if (FirebaseManager* f = self.Get()) f->OnDependencies(status);
    });
}

void FirebaseManager::OnDependencies(Services::DependencyStatus status) {
    ReleaseHeldEvents();
    if (status == Services::DependencyStatus::Available) {
        app = true;
        SetConsentState();
        StartMessaging();
        FetchRemoteConfig();
        return;
    }
    engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + Services::DependencyStatusName(status));
    InitializationFail();
}

void FirebaseManager::ReleaseHeldEvents() {
    _checkingDependencies = false;
    // The queue is swapped into a local, so eventList is already empty and heldEvents() is 0 while
    // the events are sent.
    std::vector<FirebaseEvent> held;
    held.swap(eventList);
    for (FirebaseEvent& e : held) {
        if (e.parameters) AnalyticsBackend::LogEvent(e.eventName, std::move(*e.parameters));
        else AnalyticsBackend::LogEvent(e.eventName);
    }
}

void FirebaseManager::SetConsentState() {
    const AnalyticsConsent c = StoredConsent();
    AnalyticsBackend::SetConsent(ConsentType::AnalyticsStorage, StatusOf(c.analyticsStorage));
    AnalyticsBackend::SetConsent(ConsentType::AdStorage, StatusOf(c.adStorage));
    AnalyticsBackend::SetConsent(ConsentType::AdUserData, StatusOf(c.adUserData));
    AnalyticsBackend::SetConsent(ConsentType::AdPersonalization, StatusOf(c.adPersonalization));
}

void FirebaseManager::StartMessaging() {
    engine::Ref<FirebaseManager> self(this);
    // An id of 0 means not subscribed. The test keeps a repeated start from delivering each
    // message twice, while the token is requested again every time.
    if (messageSub_ == 0) {
        messageSub_ = Services::MessagingService::MessageReceived().Subscribe([self](const Services::PushMessage& m) {
            FirebaseManager* f = self.Get();
            if (!f) return;
            engine::Log::Info("[FirebaseManager.OnMessageReceived] from " + m.from);
            f->OnMessageReceived.Invoke(m);
        });
    }
    Services::MessagingService::RequestTokenAsync([self](const std::string& token) {
        if (FirebaseManager* f = self.Get()) f->OnTokenArrived(token);
    });
}

void FirebaseManager::OnTokenArrived(const std::string& token) {
    // The token identifies the install to the push service: its arrival is logged, never its text.
    engine::Log::Info("[FirebaseManager.OnTokenReceived]: token received");
    // Stored before the event fires, so a listener that reads deviceToken() sees the new token.
    _deviceToken = token;
    OnTokenReceived.Invoke(token);
}

void FirebaseManager::FetchRemoteConfig() {
    engine::Ref<FirebaseManager> self(this);
    Services::RemoteConfigService::FetchAndActivateAsync([self](const Services::FetchOutcome& outcome) {
        if (FirebaseManager* f = self.Get()) f->OnFetched(outcome);
    });
}

void FirebaseManager::OnFetched(const Services::FetchOutcome& outcome) {
    if (outcome.status == Services::LastFetchStatus::Success) {
        failedFetches_ = 0;
        InitializationPass();
        return;
    }
    std::string line = std::string("RemoteConfig status: ") + Services::LastFetchStatusName(outcome.status);
    if (outcome.status == Services::LastFetchStatus::Failure)
        line += std::string("\nFailure Reason:") + Services::FetchFailureReasonName(outcome.reason);
    engine::Log::Error(line);
    // Counted before the delay is worked out, so the first failure passes 1 to RetryDelay; a
    // success sets the count back to 0.
    ++failedFetches_;
    if (!_retryInitializationOnFail) return;
    // Replaces a retry that is still waiting, so at most one is pending.
    StopRoutine(fetchRetry_);
    fetchRetry_ = StartRoutine(FetchAfter(RetryDelay(_initializationRetryDelay, failedFetches_)));
}

engine::Routine FirebaseManager::FetchAfter(float seconds) {
    co_await engine::Seconds(seconds);
    // Forgotten before fetching, so the StopRoutine in OnFetched cannot be handed this routine,
    // which has already resumed.
    fetchRetry_ = {};
    FetchRemoteConfig();
}

void FirebaseManager::OnDestroy() {
    if (messageSub_ != 0) Services::MessagingService::MessageReceived().Unsubscribe(messageSub_);
    messageSub_ = 0;
    NetworkSystem::OnDestroy();
}

}  // namespace Orvanta
