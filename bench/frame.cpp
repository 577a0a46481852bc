// Headless frame cost: the engine's frame loop with many components, tweens and waiting routines.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// A component with a little per-frame work, like a typical game script.
class Spinner : public Component {
protected:
    // Each update reads the rotation back and writes it again, so a step touches the transform
    // twice; at 1/60 s it adds 90 / 60 = 1.5.
    void Update() override { transform().SetLocalRotation(transform().localRotation() + 90.f * Time::deltaTime()); }
};

class Waiter : public Component {
public:
    Routine Wait() {
        // The loop never ends, so the routine stays alive for the whole run. One wait lasts 60,000
        // steps of 1/60 s, so nearly every measured frame finds it still waiting.
        for (;;) co_await Seconds(1000.f);
    }
};

void BM_FrameWith1000ComponentsAnd200Tweens(benchmark::State& state) {
    Engine engine(EngineConfig::ForTests());
    engine.renderEnabled = false;
    World& w = engine.world();
    GameObject* root = w.Create("root");
    std::vector<GameObject*> objects;
    for (int i = 0; i < 1000; ++i) {
        GameObject* g = w.Create("o" + std::to_string(i), root);
        g->AddComponent<Spinner>();
        objects.push_back(g);
    }
    // The first 200 spinners carry a tween as well. Endless loops keep the load constant: a single
    // 2 s move would be over after 120 frames.
    for (int i = 0; i < 200; ++i)
        Tween::MoveX(objects[i], 10.f, 2.f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
    // One untimed step keeps whatever the first frame does only once out of the figures.
    engine.Step(1.f / 60);
    for (auto _ : state) engine.Step(1.f / 60);
    state.SetLabel("1000 updating components, 200 looping tweens, no drawing");
}
BENCHMARK(BM_FrameWith1000ComponentsAnd200Tweens)->Unit(benchmark::kMicrosecond);

void BM_FrameWith1000WaitingRoutines(benchmark::State& state) {
    Engine engine(EngineConfig::ForTests());
    engine.renderEnabled = false;
    auto* waiter = engine.world().Create("waiter")->AddComponent<Waiter>();
    for (int i = 0; i < 1000; ++i) waiter->StartRoutine(waiter->Wait());
    engine.Step(1.f / 60);
    for (auto _ : state) engine.Step(1.f / 60);
    state.SetLabel("1000 routines waiting on game time");
}
BENCHMARK(BM_FrameWith1000WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_StartAndFinish1000Routines(benchmark::State& state) {
    Engine engine(EngineConfig::ForTests());
    engine.renderEnabled = false;
    auto* waiter = engine.world().Create("waiter")->AddComponent<Waiter>();
    // The lambda captures nothing, and should stay so: a coroutine reaches captures through the
    // closure object, which must outlive it.
    auto once = []() -> Routine { co_await NextFrame(); };
    for (auto _ : state) {
        // Starting the routines is timed together with the step that follows.
        for (int i = 0; i < 1000; ++i) waiter->StartRoutine(once());
        engine.Step(1.f / 60);
    }
}
BENCHMARK(BM_StartAndFinish1000Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
