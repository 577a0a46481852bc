/*
 * Gives network tests a small world in which connectivity and service answers are under their
 * control. A test constructs World, adds services, flips the connection with Online and advances
 * time with Run; the monitor notices a flip at its next poll. The reachability reader is shared
 * static state, so World replaces it on construction and puts the old one back on destruction.
 */
#pragma once
// A headless engine with a scripted reachability state, a monitor polling every 5 s, and a service
// whose start-up answers follow a script.
#include <deque>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/NetworkManager.h"
#include "framework/NetworkSystem.h"

namespace rig {

using Orvanta::InitializationStatus;
using Orvanta::NetworkManager;
using Orvanta::Services::NetworkReachability;

// Hang reports nothing, which leaves the attempt pending until a test reports a result itself.
enum class Answer { Pass, Fail, Hang };

class ScriptedService : public Orvanta::NetworkSystem {
public:
    std::deque<Answer> script;  // empty: hangs
    // Counts attempts, retries included.
    int starts = 0;
    std::string name = "ScriptedService";

    std::string ClassName() const override { return name; }
    using NetworkSystem::InitializationFail;
    using NetworkSystem::InitializationPass;

protected:
    void Initialize() override {
        ++starts;
        Answer a = script.empty() ? Answer::Hang : script.front();
        // Removed before the answer is reported, so each attempt takes the next entry: with {Fail,
        // Pass} the first start fails and the second passes.
        if (!script.empty()) script.pop_front();
        if (a == Answer::Pass) InitializationPass();
        if (a == Answer::Fail) InitializationFail();
    }
};

struct World {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    NetworkReachability state = NetworkReachability::ReachableViaLocalAreaNetwork;
    NetworkManager* monitor = nullptr;
    // Member initialisers run before the constructor body, so this copies the reader that was in
    // place before the replacement.
    std::function<NetworkReachability()> savedRead = NetworkManager::ReadReachability();

    explicit World(bool online = true, float period = 5.f) {
        state = online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
        // Captures this, so the reader must not outlive the object; the destructor takes it out
        // before the engine is destroyed.
        NetworkManager::ReadReachability() = [this] { return state; };
        // Holds back Awake until the polling period is set.
        engine::World::BuildScope scope(engine.world());
        monitor = engine.world().Create("NetworkManager")->AddComponent<NetworkManager>();
        monitor->checkSecondsFrequency = period;
    }
    ~World() { NetworkManager::ReadReachability() = savedRead; }

    template <class T = ScriptedService>
    T* AddService(const std::function<void(T&)>& setUp = {}) {
        // The scope outlasts setUp, so script, name and retry settings are in place before the
        // service wakes.
        engine::World::BuildScope scope(engine.world());
        T* s = engine.world().Create("Service")->AddComponent<T>();
        if (setUp) setUp(*s);
        return s;
    }
    void Run(float seconds) { engine.StepSeconds(seconds, 0.1f); }
    void Online(bool on) {
        state = on ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    }
};

}  // namespace rig
