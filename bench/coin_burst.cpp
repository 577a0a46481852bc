// Frame cost of a coin burst on the match screen: the whole engine frame (updates, particles, tweens,
// the draw list and SDL's software renderer under the dummy video driver) at the default 540 x 960
// window while a sink reward's coins fly into the counter, one particle per coin, a new burst starting
// whenever the last one has landed. Beside it: a bare frame (clear and present, nothing drawn) and the
// same match screen with nothing in the air. Each benchmark also prints its mean and 95th percentile.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "app/Scenes.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/SdlBackend.h"

using namespace engine;

namespace {

using framebench::Millis;
using framebench::SoftwareBackend;

framebench::Summary summary;

void Report(benchmark::State& state, const std::string& name, const std::vector<double>& ms) {
    if (ms.empty()) return;
    summary.Set(name, framebench::Count(state, ms));
}

void BM_BareFrame(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = SoftwareBackend();
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    SDL_Renderer* renderer = backend->renderer();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        framebench::ClearAndPresent(renderer);
        ms.push_back(Millis(t0));
    }
    Report(state, "bare frame (clear and present) 540x960", ms);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// coins = 0: the match screen with nothing in the air.
void BM_MatchFrameWithCoinBurst(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    const int coins = static_cast<int>(state.range(0));
    auto backend = SoftwareBackend();
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    Engine engine(EngineConfig::ForTests());
    engine.SetBackend(std::move(backend));
    RegisterScenes();
    SceneManager::LoadSceneNow("Match");
    engine.StepFrames(30);
    Kelvast::CoinTextUpdater* counter = Kelvast::CoinTextUpdater::FindActive();
    if (!counter) {
        state.SkipWithError("the match screen has no coin counter");
        return;
    }
    const Vec3 from{0, 0.3f, 0};  // the middle of the board
    std::vector<double> ms;
    int bursts = 0;
    for (auto _ : state) {
        if (coins > 0 && counter->FlightCount() == 0) {
            counter->EmitCoinsFromPosition(from, coins);
            ++bursts;
        }
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(1.f / 60);
        ms.push_back(Millis(t0));
    }
    state.counters["bursts"] = bursts;
    Report(state,
           coins > 0 ? "match frame, " + std::to_string(coins) + "-coin burst in flight 540x960"
                     : "match frame, nothing in flight 540x960",
           ms);
}
BENCHMARK(BM_MatchFrameWithCoinBurst)->Arg(0)->Arg(30)->Arg(150)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
