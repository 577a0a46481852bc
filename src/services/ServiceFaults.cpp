#include "services/ServiceFaults.h"

#include <mutex>

#include "services/Reachability.h"

namespace Orvanta::Services {

namespace {

struct State {
    std::mutex mutex;
    ServicesMode mode = ServicesMode::Ok;
    std::chrono::milliseconds slow{3000};
    std::optional<std::chrono::milliseconds> normal;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

ServicesMode ServiceFaults::Mode() {
    std::lock_guard lock(S().mutex);
    return S().mode;
}

void ServiceFaults::SetMode(ServicesMode mode) {
    {
        std::lock_guard lock(S().mutex);
        S().mode = mode;
    }
    // Called after the lock is released: std::mutex is not recursive, so anything reached from
    // here that asked for Mode() would otherwise hang.
    if (mode == ServicesMode::Offline) Reachability::Force(NetworkReachability::NotReachable);
    else Reachability::Force(std::nullopt);
}

std::optional<ServicesMode> ServiceFaults::Parse(const std::string& text) {
    // Compares against Name, so the words are written in one place; a new mode has to be added to
    // this list and to the switch below.
    for (ServicesMode m : {ServicesMode::Ok, ServicesMode::Offline, ServicesMode::Fail, ServicesMode::Slow})
        if (text == Name(m)) return m;
    return std::nullopt;
}

const char* ServiceFaults::Name(ServicesMode mode) {
    switch (mode) {
        case ServicesMode::Ok: return "ok";
        case ServicesMode::Offline: return "offline";
        case ServicesMode::Fail: return "fail";
        case ServicesMode::Slow: return "slow";
    }
    return "ok";
}

std::chrono::milliseconds ServiceFaults::AnswerDelay(std::chrono::milliseconds normal) {
    std::lock_guard lock(S().mutex);
    // An override replaces the caller's time, and the slow delay is added on top. A normal time of
    // 40 ms becomes 3040 ms in slow mode with the starting delay of 3000; an override of 0 counts
    // as set and makes that 3000.
    auto base = S().normal.value_or(normal);
    return S().mode == ServicesMode::Slow ? base + S().slow : base;
}

std::chrono::milliseconds ServiceFaults::SlowDelay() {
    std::lock_guard lock(S().mutex);
    return S().slow;
}

void ServiceFaults::SetSlowDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(S().mutex);
    S().slow = delay;
}

void ServiceFaults::SetNormalDelayOverride(std::optional<std::chrono::milliseconds> delay) {
    std::lock_guard lock(S().mutex);
    S().normal = delay;
}

}  // namespace Orvanta::Services
