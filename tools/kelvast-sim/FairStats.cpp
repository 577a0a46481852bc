// kelvast-sim --fair-stats N: the fair opponent against N random fleets from the game's own layout
// procedure, shots only (no frames, no turns): how many shots it needs to sink the whole fleet and how
// long one decision takes (mean, 99th percentile, worst). --deadline MS puts the shooter's guard on its
// drawing time (off by default, so that a run repeats itself); --fresh draws every decision's fleets
// afresh instead of keeping those that still agree with the board.
#include "FairStats.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "match/BoardState.h"
#include "match/FairShooter.h"
#include "shell/MatchSetup.h"
#include "placement/GridPrematch.h"

namespace sim {

namespace {

// What one fleet's run leaves behind. One worker fills it, and the totals are taken from it after
// all workers have ended.
struct Game {
    // Shots fired until the fleet was sunk, or 1000 as a mark that the shooter failed on this
    // fleet.
    int shots = 0;
    std::vector<float> decisionMs;  // by the wall clock
    std::vector<float> decisionCpuMs;  // by the thread's own CPU clock: what the decision itself cost
};

// The calling thread's CPU time in milliseconds: unlike the wall clock it does not count the time the
// thread waits while others run on a busy machine.
double ThreadCpuMs() {
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000 ns give 2000.5. Only the
    // difference of two readings taken on the same thread means anything here.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Reads the value at fraction q (0 to 1) of an ascending list, blending the two neighbours when
// the position falls between them. For 10, 20, 30, 40 and q = 0.9 the position is 2.7, so the
// result is 30 * 0.3 + 40 * 0.7 = 37. An unsorted list would give a meaningless number.
template <class T>
double Percentile(const std::vector<T>& sorted, double q) {
    if (sorted.empty()) return 0;
    const double pos = q * double(sorted.size() - 1);
    const size_t i = size_t(pos);
    const double f = pos - double(i);
    // The last element has no right neighbour, so it is returned as it is. This covers q = 1 and a
    // list of one.
    return i + 1 < sorted.size() ? sorted[i] * (1 - f) + sorted[i + 1] * f : sorted[i];
}

}  // namespace

int RunFairStats(int argc, char** argv) {
    int fleets = 10000;
    uint32_t seed = 1;
    // The library may report 0 when it can't tell the number of cores; the clamp turns that into
    // one thread and caps the default at 6. --threads may go above that cap.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    bool json = false;
    double deadlineMs = 0;
    bool fresh = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop doesn't read the
        // value as an option of its own. A missing value, trailing characters ("12x" stops at the
        // x) or a number outside min to max gives false.
        auto value = [&](long min, long max, long& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtol(argv[++i], &end, 10);
            return end && *end == '\0' && out >= min && out <= max;
        };
        long v = 0;
        if (a == "--fair-stats") {
            // The comma operator prints the message first and then returns 2, the status for a bad
            // option.
            if (!value(1, 10000000, v)) return std::fprintf(stderr, "kelvast-sim: --fair-stats needs a count of fleets\n"), 2;
            fleets = int(v);
        } else if (a == "--seed") {
            if (!value(0, 0xFFFFFFFFL, v)) return std::fprintf(stderr, "kelvast-sim: --seed needs a number\n"), 2;
            seed = uint32_t(v);
        } else if (a == "--threads") {
            if (!value(1, 256, v)) return std::fprintf(stderr, "kelvast-sim: --threads needs 1 to 256\n"), 2;
            threads = unsigned(v);
        } else if (a == "--deadline") {
            if (!value(1, 1000, v)) return std::fprintf(stderr, "kelvast-sim: --deadline needs 1 to 1000 ms\n"), 2;
            deadlineMs = double(v);
        } else if (a == "--fresh") {
            fresh = true;
        } else if (a == "--json") {
            json = true;
        } else {
            std::fprintf(stderr, "usage: kelvast-sim --fair-stats N [--seed S] [--threads T] [--deadline MS] [--fresh] [--json]\n");
            return 2;
        }
    }

    // The fleets come from the placement board's whole-fleet procedure, on the engine's generator.
    std::vector<std::vector<Kelvast::ShipData>> layouts;
    {
        // The engine lives only inside this block and is gone before the workers start. All
        // layouts are drawn here on one thread, so the number of threads has no influence on which
        // fleets are played.
        engine::EngineConfig config;
        // Seed 0 is given to the engine as 1, while the shooters below still mix in the seed as it
        // was typed.
        config.seed = seed ? seed : 1;
        config.inMemoryPrefs = true;
        Kelvast::DataAccess::ResetRunState();
        engine::Engine eng(config);
        eng.renderEnabled = false;
        Kelvast::MatchObjects m = Kelvast::MatchSetup::Build(eng.world());
        eng.Step(0.1f);
        const auto sizes = *Kelvast::DataAccess::GetNewShipsList();
        layouts.reserve(size_t(fleets));
        for (int i = 0; i < fleets; ++i) {
            auto fleet = m.placement->GetRandomFullFleet(sizes);
            // An empty fleet means the layout failed. The run ends here with status 1, before a
            // single shot, rather than giving figures over fewer fleets than asked for.
            if (fleet.empty()) return std::fprintf(stderr, "kelvast-sim: no fleet could be laid out\n"), 1;
            layouts.push_back(std::move(fleet));
        }
    }

    // Sized in full before the threads start and not resized while they run, so each worker can
    // write to its own fleet's element without a lock.
    std::vector<Game> games(layouts.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic increment hands each index to one worker only, and a worker with quick games
        // simply takes more of them. Each worker stops at its first index past the end.
        for (size_t g = next++; g < layouts.size(); g = next++) {
            Kelvast::BoardState board = Kelvast::BoardState::FromFleet(layouts[g]);
            Kelvast::FairShooter::Settings settings;
            settings.deadlineMs = deadlineMs;
            settings.keepFleets = !fresh;
            // The shooter's seed depends on the fleet's index and not on the thread that plays it:
            // seed 1 and fleet 5 give 1000008 whichever worker takes it. Widening to 64 bits comes
            // before the multiplication, so large seeds don't wrap at 32 bits. One shooter serves
            // the whole game, which lets it keep fleets from one decision to the next.
            Kelvast::FairShooter shooter(uint64_t(seed) * 1000003u + g, settings);
            Game& r = games[g];
            while (!Kelvast::AllSunk(board) && r.shots < 100) {
                const double cpu0 = ThreadCpuMs();
                const auto t0 = std::chrono::steady_clock::now();
                // The view is built inside the timed span, so its cost counts as part of the
                // decision. Firing the shot does not.
                auto target = shooter.Choose(Kelvast::ShooterView::Of(board));
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                r.decisionMs.push_back(float(ms));
                r.decisionCpuMs.push_back(float(ThreadCpuMs() - cpu0));
                // Checked before firing, but after the times are stored, so a failed decision
                // still counts in the timings.
                if (!target || board.IsRevealed(*target)) {
                    // Overwrites the real count with one no game can reach, since the loop stops
                    // at 100. It also shows in the mean: 99 fleets at 40 shots and one failure
                    // give 49.6.
                    r.shots = 1000;  // a shooter that stalls or repeats itself fails the run
                    break;
                }
                Kelvast::FireAt(board, *target);
                ++r.shots;
            }
        }
    };
    const auto started = std::chrono::steady_clock::now();
    {
        // Leaving the block destroys the pool, and a jthread joins when destroyed. Only after that
        // are the wall time read and the games summed up, so neither needs a lock.
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    }
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::vector<int> shots;
    std::vector<float> times, cpuTimes;
    double sum = 0, totalMs = 0, totalCpuMs = 0;
    int failed = 0;
    for (const Game& g : games) {
        shots.push_back(g.shots);
        sum += g.shots;
        for (float ms : g.decisionMs) totalMs += ms;
        for (float ms : g.decisionCpuMs) totalCpuMs += ms;
        times.insert(times.end(), g.decisionMs.begin(), g.decisionMs.end());
        cpuTimes.insert(cpuTimes.end(), g.decisionCpuMs.begin(), g.decisionCpuMs.end());
        if (g.shots >= 100) ++failed;
    }
    // Percentile needs ascending order, and the best and worst figures are read from the two ends.
    std::sort(shots.begin(), shots.end());
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const long decisions = long(times.size());
    // There is at least one fleet by now, because the option refuses 0 and a failed layout has
    // already returned.
    const double mean = sum / double(shots.size());
    const double meanMs = decisions ? totalMs / double(decisions) : 0;
    const double p99Ms = Percentile(times, 0.99);
    const double worstMs = times.empty() ? 0 : times.back();
    const double meanCpuMs = decisions ? totalCpuMs / double(decisions) : 0;
    const double p99CpuMs = Percentile(cpuTimes, 0.99);
    const double worstCpuMs = cpuTimes.empty() ? 0 : cpuTimes.back();
    if (json) {
        engine::Json j = {{"fleets", fleets},       {"mean", mean},
                          {"median", Percentile(shots, 0.5)},
                          {"p10", Percentile(shots, 0.1)},
                          {"p90", Percentile(shots, 0.9)},
                          {"best", shots.front()},  {"worst", shots.back()},
                          {"failed", failed},       {"decision_ms_mean", meanMs},
                          {"decision_ms_p99", p99Ms}, {"decision_ms_worst", worstMs},
                          {"decision_cpu_ms_mean", meanCpuMs}, {"decision_cpu_ms_p99", p99CpuMs},
                          {"decision_cpu_ms_worst", worstCpuMs},
                          {"deadline_ms", deadlineMs}, {"fresh", fresh}, {"threads", threads}, {"seconds", wallS}};
        std::printf("%s\n", j.dump().c_str());
    } else {
        std::printf("fair opponent over %d fleets from the layout procedure (seed %u)\n", fleets, seed);
        std::printf("  shots to sink the fleet: mean %.2f  median %.1f  p10 %.1f  p90 %.1f  best %d  worst %d\n",
                    mean, Percentile(shots, 0.5), Percentile(shots, 0.1), Percentile(shots, 0.9), shots.front(),
                    shots.back());
        std::printf("  time per decision: mean %.3f ms  p99 %.3f ms  worst %.3f ms  (%ld decisions on %u threads, %.1f s)\n",
                    meanMs, p99Ms, worstMs, decisions, threads, wallS);
        std::printf("  its thread's CPU time: mean %.3f ms  p99 %.3f ms  worst %.3f ms  (without the waits of a busy machine)\n",
                    meanCpuMs, p99CpuMs, worstCpuMs);
        if (deadlineMs > 0) std::printf("  drawing stops after %.0f ms per decision\n", deadlineMs);
        if (fresh) std::printf("  every decision drew all its fleets afresh\n");
        if (failed) std::printf("  FAILED fleets (stalled or repeated a square): %d\n", failed);
    }
    // A single failed fleet makes the exit status 1, so a script can notice it without reading the
    // output.
    return failed ? 1 : 0;
}

}  // namespace sim
