// Costs of the preferences: committing a save of changed keys to the SQLite file (the goal is under
// 2 ms for 100 keys, including the flush to disk), opening a store, and the in-memory set / get paths
// that game code hits every frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

using engine::Prefs;

namespace {

// A data directory for one benchmark, removed afterwards.
struct Scratch {
    std::filesystem::path dir;
    explicit Scratch(const char* name) {
        dir = std::filesystem::temp_directory_path() / ("kelvast-bench-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
    }
    ~Scratch() {
        Prefs::UseInMemory();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("bKqdyq7u5zITYibD_" + std::to_string(i));
    return keys;
}

void BM_SaveChangedKeys(benchmark::State& state) {
    Scratch scratch("save");
    if (!Prefs::Open(scratch.dir.string())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    auto keys = Keys(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < keys.size(); ++i) {
            // A mix of the three kinds, as player data is.
            switch (i % 3) {
                case 0: Prefs::SetInt(keys[i], round); break;
                case 1: Prefs::SetFloat(keys[i], float(round) * 0.5f); break;
                default: Prefs::SetString(keys[i], "{\"coins\":" + std::to_string(round) + "}"); break;
            }
        }
        if (!Prefs::Save()) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveChangedKeys)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SaveWithNothingChanged(benchmark::State& state) {
    Scratch scratch("idle");
    Prefs::Open(scratch.dir.string());
    for (const auto& key : Keys(100)) Prefs::SetInt(key, 1);
    Prefs::Save();
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::Save());
}
BENCHMARK(BM_SaveWithNothingChanged);

void BM_OpenStore(benchmark::State& state) {
    Scratch scratch("open");
    Prefs::Open(scratch.dir.string());
    for (const auto& key : Keys(int(state.range(0)))) Prefs::SetString(key, std::string(40, 'v'));
    Prefs::Save();
    for (auto _ : state) Prefs::Open(scratch.dir.string());
}
BENCHMARK(BM_OpenStore)->Arg(200)->Unit(benchmark::kMicrosecond);

// The open after a run that did not end cleanly: the running mark is left in the lock file, so every
// open runs SQLite's full integrity check instead of the quick one.
void BM_OpenStoreAfterUncleanEnd(benchmark::State& state) {
    Scratch scratch("unclean");
    Prefs::Open(scratch.dir.string());
    for (const auto& key : Keys(int(state.range(0)))) Prefs::SetString(key, std::string(40, 'v'));
    Prefs::Save();
    const std::string lock = (scratch.dir / "prefs.lock").string();
    for (auto _ : state) {
        state.PauseTiming();
        Prefs::UseInMemory();
        if (FILE* f = std::fopen(lock.c_str(), "w")) {
            std::fputs("open", f);
            std::fclose(f);
        }
        state.ResumeTiming();
        Prefs::Open(scratch.dir.string());
    }
}
BENCHMARK(BM_OpenStoreAfterUncleanEnd)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SetInt(benchmark::State& state) {
    Prefs::UseInMemory();
    auto keys = Keys(64);
    int i = 0;
    for (auto _ : state) {
        Prefs::SetInt(keys[size_t(i & 63)], i);
        ++i;
    }
}
BENCHMARK(BM_SetInt);

void BM_GetInt(benchmark::State& state) {
    Prefs::UseInMemory();
    auto keys = Keys(64);
    for (const auto& key : keys) Prefs::SetInt(key, 5);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::GetInt(keys[i++ & 63]));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    Prefs::UseInMemory();
    auto keys = Keys(64);
    for (const auto& key : keys) Prefs::SetString(key, std::string(100, 'j'));
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::GetString(keys[i++ & 63]));
}
BENCHMARK(BM_GetString);

void BM_SetString(benchmark::State& state) {
    Prefs::UseInMemory();
    auto keys = Keys(64);
    std::string values[2] = {std::string(100, 'a'), std::string(100, 'b')};
    size_t i = 0;
    for (auto _ : state) {
        Prefs::SetString(keys[i & 63], values[(i >> 6) & 1]);
        ++i;
    }
}
BENCHMARK(BM_SetString);

}  // namespace
