/*
 * Drives the app's analytics start-up frame by frame inside one process. The constructor resets
 * the services and chooses the fault mode before any manager exists, Install() puts the managers
 * into the world, and the stepping methods then advance game time while real time passes for the
 * other threads. Online() changes only the field that the reachability reader returns, so a
 * manager notices the change when it next reads. The reader and the fault settings are
 * process-wide, so keep one App alive at a time.
 */
#pragma once
// A headless engine with the app's persistent managers installed, a scripted reachability state and
// service stand-ins that answer within milliseconds. Step() runs frames and lets the stand-ins'
// threads answer in between.
#include <chrono>
#include <functional>
#include <thread>

#include "analytics/AppServices.h"
#include "analytics/FirebaseManager.h"
#include "analytics/SingularManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "framework/NetworkManager.h"
#include "services/AnalyticsBackend.h"
#include "services/AttributionBackend.h"
#include "services/ServiceFaults.h"
#include "services/Services.h"

namespace rig {

using Orvanta::Services::NetworkReachability;

struct App {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    NetworkReachability state;
    // Copied during member initialisation, before the constructor body replaces the reader, so the
    // destructor can put it back.
    std::function<NetworkReachability()> savedRead = Orvanta::NetworkManager::ReadReachability();

    explicit App(bool online = true, Orvanta::Services::ServicesMode mode = Orvanta::Services::ServicesMode::Ok)
        : state(online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable) {
        Orvanta::Services::ResetAll();
        Orvanta::Services::ServiceFaults::SetMode(mode);
        Orvanta::Services::ServiceFaults::SetNormalDelayOverride(std::chrono::milliseconds(1));
        Orvanta::Services::ServiceFaults::SetSlowDelay(std::chrono::milliseconds(150));
        Orvanta::NetworkManager::ReadReachability() = [this] { return state; };
    }
    ~App() {
        // The world goes first, while the scripted reader and the state it captures through this
        // still exist.
        engine.world().Clear();
        Orvanta::Services::ResetAll();
        Orvanta::NetworkManager::ReadReachability() = savedRead;
    }
    void Install() {
        engine::World::BuildScope scope(engine.world());
        Orvanta::AppServices::Install(engine.world());
    }
    // Frames of 1/60 s; between frames the stand-ins get a moment to answer.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(1.f / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // The condition is tested before each frame, so one that already holds costs no frame, and
    // once more after the last.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Online(bool on) {
        state = on ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    }
    static Orvanta::FirebaseManager* Firebase() { return Orvanta::FirebaseManager::Instance(); }
    Orvanta::SingularManager* Singular() { return engine.world().FindObjectOfType<Orvanta::SingularManager>(true); }
};

}  // namespace rig
