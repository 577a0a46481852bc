#include "engine/Engine.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/Application.h"
#include "engine/DataFiles.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/LayoutSystem.h"

namespace engine {

namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine(const EngineConfig& config) : previous_(currentEngine) {
    currentEngine = this;
    MainThread::MarkCurrentThreadAsMain();
    Time::Reset();
    Input::Reset();
    EventSystem::Reset();
    Application::ClearQuit();
    Random::Seed(config.seed ? config.seed : static_cast<uint32_t>(Clock::UnixSeconds()));
    if (!config.assetRoot.empty()) Resources::SetRoot(config.assetRoot);
    if (config.inMemoryPrefs || config.dataDir.empty()) {
        Prefs::UseInMemory();
    } else {
        Prefs::Open(config.dataDir);  // whatever it finds, it leaves a store to run on (and logs why)
    }
    if (!config.dataDir.empty()) {
        DataFiles::SetDirectory(config.dataDir);
    } else {
        // A folder of this run's own, removed when the (outermost) engine ends.
        std::error_code ec;
        auto tmp = std::filesystem::temp_directory_path(ec) / ("kelvast-" + std::to_string(::getpid()));
        if (!previous_ && !std::filesystem::exists(tmp, ec)) scratchDir_ = tmp.string();
        DataFiles::SetDirectory(tmp.string());
    }
    world_ = std::make_unique<World>();
    backend_ = std::make_unique<Backend>();
    InstallSystems();
}

Engine::~Engine() {
    world_.reset();
    if (currentEngine == this) currentEngine = previous_;
    if (!scratchDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchDir_, ec);
        if (DataFiles::Directory() == scratchDir_) DataFiles::SetDirectory("");
    }
}

Engine* Engine::Current() { return currentEngine; }

void Engine::SetBackend(std::unique_ptr<Backend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<Backend>();
    Application::SetHeadless(backend_->IsHeadless());
}

void Engine::InstallSystems() {
    World& w = *world_;
    w.AddFrameHook(FramePhase::BeginFrame, [&w] { EventSystem::Process(w); });
    // Without a sound device nothing pulls the mixer; move its voices on with real time instead.
    w.AddFrameHook(FramePhase::BeginFrame, [this] {
        if (!backend_->HasAudioDevice()) AudioMixer::Get().Advance(Time::unscaledDeltaTime());
        else AudioMixer::Get().Service();  // music decoded ahead of the device
    });
    LayoutSystem::Install(w);
    w.AddFrameHook(FramePhase::AfterFlush, [&w] { SceneManager::Update(w); });
    TweenManager::Install(w);  // tweens run after routines, by game and real time
}

void Engine::Step(float dt) {
    backend_->PumpEvents();
    world_->Frame(dt, [this] {
        if (!renderEnabled) return;
        lastDrawList_ = std::make_shared<const DrawList>(CollectDrawList(*world_));
        backend_->RenderShared(lastDrawList_);
    });
}

void Engine::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

void Engine::StepSeconds(float seconds, float dt) {
    int frames = static_cast<int>(seconds / dt + 0.5f);
    StepFrames(frames < 1 ? 1 : frames, dt);
}

bool Engine::StepUntil(const std::function<bool()>& done, float maxSeconds, float dt) {
    double limit = Time::realtimeSinceStartup() + maxSeconds;
    while (!done()) {
        if (Time::realtimeSinceStartup() >= limit) return false;
        Step(dt);
    }
    return true;
}

int Engine::Run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!Application::quitRequested()) {
        auto frameStart = clock::now();
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        if (dt > 0.1f) dt = 0.1f;  // a stall (window drag, breakpoint) is not game time
        Step(dt);
        int fps = Application::targetFrameRate();
        // A frame that asked to quit ends the loop at once: nothing waits out the rest of its time.
        if (fps > 0 && !Application::quitRequested()) {
            auto target = frameStart + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(target);
        }
    }
    Application::NotifyQuit();
    Prefs::Save();
    return 0;
}

}  // namespace engine
