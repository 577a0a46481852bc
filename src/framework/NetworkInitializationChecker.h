#pragma once
// Watches a set of network systems and reports once they have all passed (OnSystemsInitialized) or
// all failed (OnSystemsFailed), or, at the time-out, that none has passed (OnSystemsFailed). Each
// event fires at most once while its handlers are subscribed; both may fire in one run.
#include <vector>

#include "engine/Event.h"
#include "framework/NetworkSystem.h"
#include "framework/Singleton.h"

namespace Orvanta {

class NetworkInitializationChecker : public Singleton<NetworkInitializationChecker> {
public:
    float timeoutSecondsToFail = 30.f;  // real seconds
    std::vector<engine::Ref<NetworkSystem>> networkSystems;

    engine::Event<> OnSystemsInitialized;
    engine::Event<> OnSystemsFailed;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void CheckEverySystemPass();
    void CheckEverySystemFail();
    void CheckEverySystemNotPass();
    int Count(InitializationStatus status) const;
    void UnsubscribePass();
    void UnsubscribeFail();
    engine::Routine TimeoutRoutine();

    struct Watch {
        engine::Ref<NetworkSystem> system;
        engine::SubscriptionId pass = 0, fail = 0;
    };
    std::vector<Watch> watches_;
    engine::RoutineHandle timeoutRoutine;
    bool timeoutStarted_ = false;
};

}  // namespace Orvanta
