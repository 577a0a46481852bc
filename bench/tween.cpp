// Tween costs: a frame with 200 running tweens, the same inside sequences, and creating and finishing
// tweens. "allocs/frame" counts heap allocations during the measured frames (expected 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting replacement of the global allocator (GCC cannot see that the pair matches).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

constexpr int kTweens = 200;

// 200 objects, each with an endless yoyo of a different kind (move, scale, rotate, fade, generic).
void BuildRunning(World& world, std::vector<float>& values) {
    values.assign(kTweens, 0.f);
    for (int i = 0; i < kTweens; ++i) {
        GameObject* g = world.CreateUI("g");
        float d = 0.5f + 0.01f * static_cast<float>(i);
        switch (i % 5) {
            case 0: Tween::MoveX(g, 100, d).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine); break;
            case 1: Tween::Scale(g, 1.01f, d).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack, 1.35f); break;
            case 2: Tween::Rotate(g, 12, d).SetLoops(-1, LoopType::Yoyo); break;
            case 3: Tween::Fade(g->AddComponent<Graphic>(), 0, d).SetLoops(-1, LoopType::Yoyo); break;
            default: {
                float* v = &values[static_cast<size_t>(i)];
                Tween::To(g, [v] { return *v; }, [v](float x) { *v = x; }, 1.f, d).SetLoops(-1, LoopType::Restart);
            }
        }
    }
}

void BM_Frame200Tweens(benchmark::State& state) {
    World world;
    TweenManager& m = TweenManager::Get();
    m.Clear();
    std::vector<float> values;
    BuildRunning(world, values);
    m.Update(1.f / 60, 1.f / 60);  // start them all (reads start values)
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        m.Update(1.f / 60, 1.f / 60);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
    state.counters["tweens"] = m.ActiveCount();
    m.Clear();
}
BENCHMARK(BM_Frame200Tweens);

// 50 sequences of 4 tweens each, looping.
void BM_Frame50Sequences(benchmark::State& state) {
    World world;
    TweenManager& m = TweenManager::Get();
    m.Clear();
    int ticks = 0;
    for (int i = 0; i < 50; ++i) {
        GameObject* g = world.Create("g");
        auto seq = Sequence::Create();
        seq.Append(Tween::MoveY(g, 0.4f, 0.3f).SetRelative().SetEase(Ease::OutQuint))
            .Append(Tween::MoveY(g, -0.4f, 0.3f).SetRelative().SetEase(Ease::OutElastic))
            .Join(Tween::Rotate(g, 10, 0.15f).SetLoops(2, LoopType::Yoyo))
            .AppendCallback([&ticks] { ++ticks; })
            .Append(Tween::Scale(g, 1.2f, 0.2f))
            .SetLoops(-1);
    }
    m.Update(1.f / 60, 1.f / 60);
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        m.Update(1.f / 60, 1.f / 60);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
    benchmark::DoNotOptimize(ticks);
    m.Clear();
}
BENCHMARK(BM_Frame50Sequences);

// Creating 200 short tweens (with a completion callback), running them to their end and recycling them.
void BM_Create200AndFinish(benchmark::State& state) {
    World world;
    TweenManager& m = TweenManager::Get();
    m.Clear();
    std::vector<GameObject*> objects;
    for (int i = 0; i < kTweens; ++i) objects.push_back(world.Create("g"));
    int done = 0;
    for (auto _ : state) {
        for (GameObject* g : objects) Tween::MoveX(g, 1, 0.05f).SetEase(Ease::OutBack).OnComplete([&done] { ++done; });
        m.Update(0.1f, 0.1f);  // all finish and are recycled
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["in use after"] = m.RecordsInUse();
    benchmark::DoNotOptimize(done);
    m.Clear();
}
BENCHMARK(BM_Create200AndFinish);

}  // namespace
