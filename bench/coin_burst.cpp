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

#include "app/Scenes.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/SdlBackend.h"

using namespace engine;

namespace {

std::unique_ptr<SdlBackend> SoftwareBackend() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SdlBackendOptions o;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.software = true;
    o.vsync = false;
    o.audio = false;
    o.hidden = true;
    return SdlBackend::Create(o);
}

// Google Benchmark calls each benchmark a few times to size its run; the figures of the last (the
// measured) call are printed when the program ends.
struct Summary {
    std::vector<std::pair<std::string, std::string>> lines;
    ~Summary() {
        for (auto& [name, line] : lines) std::printf("%s\n", line.c_str());
    }
    void Set(const std::string& name, const std::string& line) {
        for (auto& entry : lines)
            if (entry.first == name) {
                entry.second = line;
                return;
            }
        lines.emplace_back(name, line);
    }
};
Summary summary;

void Report(benchmark::State& state, const std::string& name, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    double p95 = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.95))];
    state.counters["mean_ms"] = mean;
    state.counters["p95_ms"] = p95;
    char line[256];
    std::snprintf(line, sizeof(line), "%s: mean %.3f ms, 95th percentile %.3f ms per frame over %zu frames",
                  name.c_str(), mean, p95, ms.size());
    summary.Set(name, line);
}

double Millis(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_BareFrame(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = SoftwareBackend();
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    // What a bare SDL program does each frame (the window's renderer would draw nothing again for an
    // empty list that does not change).
    SDL_Renderer* renderer = backend->renderer();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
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
