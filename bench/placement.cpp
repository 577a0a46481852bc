// The whole-fleet random layout of the placement board: the time of one complete fleet (the procedure
// repeated until every ship has a place, as the computer's fleet and the tutorial fleets are made) and
// how many attempts that takes. The attempt figures over 100,000 fleets are printed before the timings.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "data/DataAccess.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "placement/GridPrematch.h"

using Kelvast::DataAccess;
using Kelvast::GridPrematch;

namespace {

void AttemptFigures() {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::World world;
    auto* board = world.Create("p")->AddComponent<GridPrematch>();
    const auto sizes = *DataAccess::GetNewShipsList();
    engine::Random::Seed(1);
    constexpr int FLEETS = 100000;
    long long total = 0;
    int worst = 0, incomplete = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < FLEETS; ++i) {
        int attempts = 0;
        if (board->GetRandomFullFleet(sizes, &attempts).size() != sizes.size()) ++incomplete;
        total += attempts;
        if (attempts > worst) worst = attempts;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("placement: %d fleets, attempts mean %.4f worst %d, incomplete %d, mean %.2f us per fleet\n", FLEETS,
                static_cast<double>(total) / FLEETS, worst, incomplete, us / FLEETS);
}

void BM_RandomFullFleet(benchmark::State& state) {
    engine::World world;
    auto* board = world.Create("p")->AddComponent<GridPrematch>();
    const auto sizes = *DataAccess::GetNewShipsList();
    engine::Random::Seed(2);
    for (auto _ : state) benchmark::DoNotOptimize(board->GetRandomFullFleet(sizes));
}
BENCHMARK(BM_RandomFullFleet);

// One attempt of the procedure (it may come back empty).
void BM_RandomPlacementsOneAttempt(benchmark::State& state) {
    engine::World world;
    auto* board = world.Create("p")->AddComponent<GridPrematch>();
    const auto sizes = *DataAccess::GetNewShipsList();
    engine::Random::Seed(3);
    for (auto _ : state) benchmark::DoNotOptimize(board->GetRandomPlacements(sizes));
}
BENCHMARK(BM_RandomPlacementsOneAttempt);

}  // namespace

int main(int argc, char** argv) {
    AttemptFigures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
