#pragma once
// The start-up frame of every service that needs the network. A network system starts by itself the
// first time the device is online (it subscribes to the reachability monitor's OnNetworkConnected
// when it is created), reports PASS or FAIL, can retry, and can be waited for:
//
//   co_await firebase->WaitToInitializeOrTimeOut(engine::Time::realtimeSinceStartup(), 10, 0.5f);
//   if (firebase->IsInitialized()) ...   // passed; otherwise the wait timed out
//
// States: NONE -(online)-> PENDING -(pass)-> PASS, PENDING -(fail)-> FAIL -(retry)-> PENDING.
// A PASS report is accepted in any state (and raises the pass event again); a FAIL report outside
// PENDING is ignored silently.
//
// Retries never run in the frame of the failure: the first one waits _initializationRetryDelay
// seconds of game time (at least kMinRetryDelaySeconds, also when the delay is configured as 0 or
// less), each further consecutive failure doubles the wait up to kMaxRetryDelaySeconds. Offline, the
// retry waits for the next reconnection instead.
//
// Derived classes that override Awake or OnDestroy call the base first. Main thread only.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/InitializationStatus.h"
#include "framework/Singleton.h"

namespace Orvanta {

class NetworkManager;

class NetworkSystem : public engine::Component {
public:
    static constexpr float kMinRetryDelaySeconds = 1.f;
    static constexpr float kMaxRetryDelaySeconds = 60.f;

    bool _retryInitializationOnFail = false;
    float _initializationRetryDelay = -1.f;  // seconds of game time; <= 0 means the shortest delay

    engine::Event<> OnInitializationPass;  // every PASS report
    engine::Event<> OnInitializationFail;  // every accepted FAIL report

    InitializationStatus initializationStatus() const { return _initializationStatus; }
    bool IsInitialized() const { return _initializationStatus == InitializationStatus::PASS; }

    // Ends when the service has passed, testing at once and then every waitInterval real seconds.
    // Never ends on FAIL; it ends early only if the service itself is destroyed.
    engine::Routine WaitToInitialize(float waitInterval);
    // The same, and also ends once maxTime real seconds have gone by since realStartTime (a reading of
    // engine::Time::realtimeSinceStartup() taken by the caller). Tell a pass from a time-out by
    // IsInitialized() afterwards.
    engine::Routine WaitToInitializeOrTimeOut(float realStartTime, float maxTime, float waitInterval);

    // The service's class name, as its log lines show it ("[FirebaseManager.Initialize]: PASS").
    virtual std::string ClassName() const = 0;

    // The wait before the next retry (game seconds), given the failures in a row so far.
    static float RetryDelay(float configuredDelay, int consecutiveFailures);
    int consecutiveFailures() const { return consecutiveFailures_; }

protected:
    NetworkSystem() = default;

    // The service's own start-up work; must end, sooner or later, in exactly one InitializationPass()
    // or InitializationFail(). It may return before that.
    virtual void Initialize() = 0;
    void InitializationPass();
    void InitializationFail();

    void StartInitialization();
    void StartInitializationWithDelay();

    void Awake() override;
    void OnDestroy() override;

private:
    void SubscribeToConnection();
    void UnsubscribeFromConnection();
    engine::Routine RetryAfter(float seconds);

    InitializationStatus _initializationStatus = InitializationStatus::NONE;
    engine::Ref<NetworkManager> monitor_;
    engine::SubscriptionId connectedId_ = 0;
    engine::RoutineHandle retryRoutine_;
    int consecutiveFailures_ = 0;
};

// A network system under the single-instance rule: the creation step first, then the registration.
template <class T>
class SingletonNetworkSystem : public NetworkSystem {
public:
    static T* Instance() { return detail::InstanceSlot<T>::Get(); }
    bool IsRegisteredInstance() const { return detail::InstanceSlot<T>::Holds(this); }

protected:
    SingletonNetworkSystem() = default;
    void Awake() override {
        NetworkSystem::Awake();
        detail::InstanceSlot<T>::Offer(this);
    }
};

}  // namespace Orvanta
