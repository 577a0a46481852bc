#pragma once
// The reachability monitor. Polls the platform's reachability state every checkSecondsFrequency
// seconds of game time and announces the transitions: OnNetworkConnected when the device is online at
// start and at every poll that sees a new online state, OnNetworkDisconnected when it went offline.
// Network systems subscribe to OnNetworkConnected when they are created, so it runs early (order -500)
// and its Start precedes theirs.
#include <functional>

#include "engine/Event.h"
#include "framework/Singleton.h"
#include "services/Reachability.h"

namespace Orvanta {

class NetworkManager : public Singleton<NetworkManager> {
public:
    using NetworkReachability = Services::NetworkReachability;

    float checkSecondsFrequency = 5.f;  // <= 0: read once at start, never polled

    engine::Event<> OnNetworkConnected;
    engine::Event<> OnNetworkDisconnected;

    NetworkReachability lastNetworkReachability() const { return _lastNetworkReachability; }
    bool IsNetworkReachable() const { return _lastNetworkReachability != NetworkReachability::NotReachable; }

    // Where the state is read (the platform's query by default; tests script their own).
    static std::function<NetworkReachability()>& ReadReachability();

    int ExecutionOrder() const override { return -500; }

protected:
    void Start() override;

private:
    engine::Routine CheckRoutine();
    void CheckNetworkReachability();

    NetworkReachability _lastNetworkReachability = NetworkReachability::NotReachable;
    engine::RoutineHandle checkRoutine;
};

}  // namespace Orvanta
