/*
 * Counts the listed systems that stand at PASS or FAIL each time one of them reports, and raises
 * the summary event when that count equals the length of the list. Awake subscribes to the systems
 * that exist at that moment, while the first OnEnable starts a single countdown that ends in a
 * weaker test: has anything passed at all? A complete pass or complete failure stops the
 * countdown, and OnDestroy drops the subscriptions that are left.
 */
#include "framework/NetworkInitializationChecker.h"

#include "engine/Log.h"

namespace Orvanta {

void NetworkInitializationChecker::Awake() {
    engine::Log::Info("[NetworkInitializationChecker] Awake");
    Singleton<NetworkInitializationChecker>::Awake();
    engine::Ref<NetworkInitializationChecker> self(this);
    for (const auto& ref : networkSystems) {
        NetworkSystem* s = ref.Get();
        if (!s) continue;
        Watch w;
        w.system = ref;
        w.pass = s->OnInitializationPass.Subscribe([self] {
            if (auto* c = self.Get()) c->CheckEverySystemPass();
        });
        w.fail = s->OnInitializationFail.Subscribe([self] {
            if (auto* c = self.Get()) c->CheckEverySystemFail();
        });
        watches_.push_back(w);
    }
}

void NetworkInitializationChecker::OnEnable() {
    // The time-out starts with the checker (routines can run from the first enabling on).
    if (timeoutStarted_) return;
    timeoutStarted_ = true;
    timeoutRoutine = StartRoutine(TimeoutRoutine());
}

engine::Routine NetworkInitializationChecker::TimeoutRoutine() {
    co_await engine::RealSeconds(timeoutSecondsToFail);
    timeoutRoutine = {};
    CheckEverySystemNotPass();
}

int NetworkInitializationChecker::Count(InitializationStatus status) const {
    int n = 0;
    // An entry whose system is gone is skipped here but still counts in the list's size: with 3
    // entries and one gone, the count reaches 2 at most.
    for (const auto& ref : networkSystems)
        if (NetworkSystem* s = ref.Get(); s && s->initializationStatus() == status) ++n;
    return n;
}

void NetworkInitializationChecker::CheckEverySystemPass() {
    if (Count(InitializationStatus::PASS) != static_cast<int>(networkSystems.size())) return;
    engine::Log::Info("[NetworkInitializationChecker] All systems pass initialization!");
    OnSystemsInitialized.Invoke();
    UnsubscribePass();
    StopRoutine(timeoutRoutine);
}

void NetworkInitializationChecker::CheckEverySystemFail() {
    if (Count(InitializationStatus::FAIL) != static_cast<int>(networkSystems.size())) return;
    engine::Log::Info("[NetworkInitializationChecker] All systems failed to initialze!");
    OnSystemsFailed.Invoke();
    UnsubscribeFail();
    // Left running, the countdown would find no PASS and raise OnSystemsFailed a second time.
    StopRoutine(timeoutRoutine);
}

void NetworkInitializationChecker::CheckEverySystemNotPass() {
    // One PASS keeps the time-out quiet, even with the other systems still PENDING or at FAIL.
    if (Count(InitializationStatus::PASS) > 0) return;
    engine::Log::Info("[NetworkInitializationChecker] All systems failed to initialze at timeout!");
    OnSystemsFailed.Invoke();
    UnsubscribeFail();
}

void NetworkInitializationChecker::UnsubscribePass() {
    for (Watch& w : watches_) {
        if (NetworkSystem* s = w.system.Get(); s && w.pass) s->OnInitializationPass.Unsubscribe(w.pass);
        // Zero marks the subscription as dropped, so the later call from OnDestroy skips it.
        w.pass = 0;
    }
}

void NetworkInitializationChecker::UnsubscribeFail() {
    for (Watch& w : watches_) {
        if (NetworkSystem* s = w.system.Get(); s && w.fail) s->OnInitializationFail.Unsubscribe(w.fail);
        w.fail = 0;
    }
}

void NetworkInitializationChecker::OnDestroy() {
    UnsubscribePass();
    UnsubscribeFail();
}

}  // namespace Orvanta
