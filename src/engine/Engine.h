#pragma once
// The engine: one world, a backend that draws and feeds input, and the frame loop.
// Headless runs step frames themselves (Step / StepFrames / StepSeconds) and are deterministic for a
// seed; the desktop runs Run(), which paces frames in real time until the game quits.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Render.h"
#include "engine/World.h"

namespace engine {

class Backend {
public:
    virtual ~Backend() = default;
    // Reads window and device events into Input and Application notifications.
    virtual void PumpEvents() {}
    virtual void Render(const DrawList& list) { (void)list; }
    // Draws a frame that the backend may keep (for a screenshot) without copying it.
    virtual void RenderShared(std::shared_ptr<const DrawList> list) { Render(*list); }
    // Writes the last rendered frame as a PNG.
    virtual bool SaveScreenshot(const std::string& path) {
        (void)path;
        return false;
    }
    // True when a sound device mixes the audio (otherwise the engine advances the mixer itself).
    virtual bool HasAudioDevice() const { return false; }
    virtual bool IsHeadless() const { return true; }
};

struct EngineConfig {
    std::string dataDir;         // empty: preferences in memory, files in a temporary folder (removed at the end)
    std::string assetRoot;       // empty: the default root
    uint32_t seed = 0;           // 0: seeded from the clock
    bool inMemoryPrefs = false;  // tests

    // What most tests want: preferences in memory, a fixed seed.
    static EngineConfig ForTests(uint32_t seed = 1) {
        EngineConfig c;
        c.inMemoryPrefs = true;
        c.seed = seed;
        return c;
    }
};

class Engine {
public:
    explicit Engine(const EngineConfig& config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    World& world() { return *world_; }
    Backend& backend() { return *backend_; }
    void SetBackend(std::unique_ptr<Backend> backend);

    // One frame of the given real duration.
    void Step(float dt);
    void StepFrames(int frames, float dt = 1.f / 60);
    void StepSeconds(float seconds, float dt = 1.f / 60);
    // Steps until the predicate holds or the time limit passes; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, float maxSeconds, float dt = 1.f / 60);

    // The desktop loop; returns the process exit code.
    int Run();

    const DrawList& lastDrawList() const { return *lastDrawList_; }
    bool renderEnabled = true;  // headless tools switch collection off for speed

private:
    void InstallSystems();
    std::unique_ptr<World> world_;
    std::unique_ptr<Backend> backend_;
    std::shared_ptr<const DrawList> lastDrawList_ = std::make_shared<const DrawList>();
    Engine* previous_;
    std::string scratchDir_;  // the temporary data folder this engine made, if any
};

}  // namespace engine
