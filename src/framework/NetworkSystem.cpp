/*
 * Drives a service from its first connection to a PASS or FAIL report, and through its retries.
 * Awake subscribes to the monitor; the connection event leads to StartInitialization, which calls
 * the derived Initialize, and that reports back through InitializationPass or InitializationFail.
 * A failure leads to StartInitialization again, by a delayed routine when online or by a new
 * subscription when offline. Waiting callers poll the status and do not touch this cycle.
 */
#include "framework/NetworkSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "framework/NetworkManager.h"

namespace Orvanta {

const char* InitializationStatusName(InitializationStatus status) {
    switch (status) {
        case InitializationStatus::NONE: return "NONE";
        case InitializationStatus::PASS: return "PASS";
        case InitializationStatus::FAIL: return "FAIL";
        case InitializationStatus::PENDING: return "PENDING";
    }
    return "NONE";
}

namespace {

engine::Routine WaitForPass(engine::Ref<NetworkSystem> system, float waitInterval, bool timed, double realStartTime,
                            double maxTime) {
    for (;;) {
        // Looked up again each round, since the system can be destroyed while the routine sleeps.
        NetworkSystem* s = system.Get();
        if (!s || s->IsDestroying() || s->IsInitialized()) co_return;
        // Tested only between sleeps, so the wait can overrun: with maxTime 10 and an interval of
        // 3 it ends at about 12 seconds.
        if (timed && engine::Time::realtimeSinceStartup() - realStartTime >= maxTime) co_return;
        co_await engine::RealSeconds(waitInterval);
    }
}

}  // namespace

engine::Routine NetworkSystem::WaitToInitialize(float waitInterval) {
    return WaitForPass(engine::Ref<NetworkSystem>(this), waitInterval, false, 0, 0);
}

engine::Routine NetworkSystem::WaitToInitializeOrTimeOut(float realStartTime, float maxTime, float waitInterval) {
    return WaitForPass(engine::Ref<NetworkSystem>(this), waitInterval, true, realStartTime, maxTime);
}

float NetworkSystem::RetryDelay(float configuredDelay, int consecutiveFailures) {
    const float base = std::max(configuredDelay, kMinRetryDelaySeconds);
    // A configured delay of -1 gives a base of 1, so failures 1, 2, 3 wait 1, 2, 4 seconds and the
    // seventh, at 64, is cut to 60. A base above the maximum, such as 90, stays 90. The clamp
    // bounds the exponent however long the failures go on.
    const int doublings = std::clamp(consecutiveFailures - 1, 0, 16);
    return std::min(base * std::ldexp(1.f, doublings), std::max(base, kMaxRetryDelaySeconds));
}

void NetworkSystem::Awake() { SubscribeToConnection(); }

void NetworkSystem::OnDestroy() { UnsubscribeFromConnection(); }

void NetworkSystem::SubscribeToConnection() {
    if (connectedId_ != 0 && monitor_) return;
    NetworkManager* monitor = NetworkManager::Instance();
    if (!monitor) {
        engine::Log::Warning("[" + ClassName() + "] no reachability monitor: the service cannot start");
        return;
    }
    monitor_ = monitor;
    engine::Ref<NetworkSystem> self(this);
    connectedId_ = monitor->OnNetworkConnected.Subscribe([self] {
        if (NetworkSystem* s = self.Get()) s->StartInitialization();
    });
}

void NetworkSystem::UnsubscribeFromConnection() {
    if (connectedId_ == 0) return;
    if (NetworkManager* monitor = monitor_.Get()) monitor->OnNetworkConnected.Unsubscribe(connectedId_);
    connectedId_ = 0;
}

void NetworkSystem::StartInitialization() {
    engine::Log::Info("[" + ClassName() + ".StartInitialization]");
    UnsubscribeFromConnection();
    StopRoutine(retryRoutine_);
    // Set before Initialize, which may report at once: a FAIL that arrives outside PENDING would
    // be dropped and no retry would follow.
    _initializationStatus = InitializationStatus::PENDING;
    Initialize();
}

void NetworkSystem::StartInitializationWithDelay() {
    StopRoutine(retryRoutine_);
    retryRoutine_ = StartRoutine(RetryAfter(RetryDelay(_initializationRetryDelay, consecutiveFailures_)));
}

engine::Routine NetworkSystem::RetryAfter(float seconds) {
    co_await engine::Seconds(seconds);
    // Cleared first because StartInitialization stops the routine in this handle, which would be
    // the one now running.
    retryRoutine_ = {};
    StartInitialization();
}

void NetworkSystem::InitializationPass() {
    engine::Log::Info("[" + ClassName() + ".Initialize]: PASS");
    consecutiveFailures_ = 0;
    StopRoutine(retryRoutine_);
    _initializationStatus = InitializationStatus::PASS;
    OnInitializationPass.Invoke();
}

void NetworkSystem::InitializationFail() {
    if (_initializationStatus != InitializationStatus::PENDING) return;
    engine::Log::Error("[" + ClassName() + ".Initialize]: FAIL");
    ++consecutiveFailures_;
    _initializationStatus = InitializationStatus::FAIL;
    OnInitializationFail.Invoke();
    // Read after the handlers have run, so a handler can still switch the retry on or off, or
    // destroy the system.
    if (!_retryInitializationOnFail || IsDestroying()) return;
    engine::Log::Info("[" + ClassName() + ".Initialize]: RETRY");
    NetworkManager* monitor = monitor_.Get();
    if (!monitor) monitor = NetworkManager::Instance();
    if (monitor && monitor->IsNetworkReachable()) StartInitializationWithDelay();
    else SubscribeToConnection();
}

}  // namespace Orvanta
