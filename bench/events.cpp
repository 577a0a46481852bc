// The main thread's cost of sending an analytics event: the fan-out to both back ends and the queueing
// of their journal lines (the writing happens on the journals' own threads). Prints the mean and the
// 99th percentile of single sends as counters (nanoseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "analytics/EventManager.h"
#include "services/AnalyticsBackend.h"
#include "services/AttributionBackend.h"
#include "services/Services.h"

namespace {

using Orvanta::EventManager;
using P = EventManager::Parameter;

struct JournalDir {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelvast-bench-events";
    JournalDir() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Orvanta::Services::AnalyticsBackend::journal().SetDirectory(dir.string());
        Orvanta::Services::AttributionBackend::journal().SetDirectory(dir.string());
    }
    ~JournalDir() {
        Orvanta::Services::ShutdownAll();
        Orvanta::Services::AnalyticsBackend::journal().SetDirectory("");
        Orvanta::Services::AttributionBackend::journal().SetDirectory("");
        std::filesystem::remove_all(dir);
    }
};

template <class Send>
void Measure(benchmark::State& state, Send send) {
    JournalDir journals;
    std::vector<double> ns;
    ns.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        send();
        const auto t1 = std::chrono::steady_clock::now();
        if (ns.size() < (1u << 20)) ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    std::sort(ns.begin(), ns.end());
    double sum = 0;
    for (double v : ns) sum += v;
    state.counters["mean_ns"] = ns.empty() ? 0 : sum / static_cast<double>(ns.size());
    state.counters["p99_ns"] = ns.empty() ? 0 : ns[std::min(ns.size() - 1, ns.size() * 99 / 100)];
    Orvanta::Services::AnalyticsBackend::Reset();  // the stand-ins' memory of received events
    Orvanta::Services::AttributionBackend::Reset();
}

void BM_SendEventWithSevenParameters(benchmark::State& state) {
    Measure(state, [] {
        EventManager::Send("end_game", {P("game_result", "win"), P("coins", 250), P("time_played", 93),
                                        P("atomic_bomb_uses", "1"), P("shield_uses", "0"), P("radar_uses", "2"),
                                        P("powerup_yes_no", "yes")});
    });
}
BENCHMARK(BM_SendEventWithSevenParameters);

void BM_SendBareEvent(benchmark::State& state) {
    Measure(state, [] { EventManager::Send("Spent_Money_1000"); });
}
BENCHMARK(BM_SendBareEvent);

}  // namespace
