/*
 * Keeps the last reachability state read and turns differences between two readings into events.
 * Start takes the first reading and announces it if online, then the polling routine compares each
 * new reading with the stored one. An empty reader counts as offline.
 */
#include "framework/NetworkManager.h"

#include "engine/Log.h"

namespace Orvanta {

std::function<NetworkManager::NetworkReachability()>& NetworkManager::ReadReachability() {
    static std::function<NetworkReachability()> read = [] { return Services::Reachability::Current(); };
    return read;
}

void NetworkManager::Start() {
    const auto& read = ReadReachability();
    _lastNetworkReachability = read ? read() : NetworkReachability::NotReachable;
    if (IsNetworkReachable()) {
        engine::Log::Info("[NetworkManager.Start] Network is reachable.");
        OnNetworkConnected.Invoke();
    }
    if (checkSecondsFrequency > 0) checkRoutine = StartRoutine(CheckRoutine());
}

engine::Routine NetworkManager::CheckRoutine() {
    for (;;) {
        CheckNetworkReachability();
        co_await engine::Seconds(checkSecondsFrequency);
    }
}

void NetworkManager::CheckNetworkReachability() {
    const auto& read = ReadReachability();
    NetworkReachability now = read ? read() : NetworkReachability::NotReachable;
    if (now == _lastNetworkReachability) return;
    // Stored before the events are raised, because IsNetworkReachable() reads this field, both in
    // the next line and in handlers that ask for the state.
    _lastNetworkReachability = now;
    if (IsNetworkReachable()) OnNetworkConnected.Invoke();
    else OnNetworkDisconnected.Invoke();
    engine::Log::Info(std::string("[NetworkManager.CheckNetworkReachability] Changed to: ") +
                      Services::NetworkReachabilityName(now));
}

}  // namespace Orvanta
