/*
 * Detects a stalled main loop by comparing the time of its last heartbeat with a threshold on a
 * separate watchdog thread. FrameFinished stores the heartbeat and Watch polls it; a report is
 * posted to the main thread, so it is delivered once the loop moves again. Heartbeat, threshold
 * and running flag are atomics, and the mutex guards the callback.
 */
#include "services/AnrTracker.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/MainThread.h"
#include "services/Workers.h"

namespace Orvanta::Services {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct State {
    std::mutex mutex;
    std::function<void(const std::string&)> deliver;
    std::atomic<int64_t> lastBeat{0};  // steady-clock nanoseconds
    std::atomic<int64_t> thresholdMs{5000};
    std::atomic<bool> running{false};
};

State& S() {
    static State s;
    return s;
}

Workers& Threads() {
    static Workers w;
    return w;
}

int64_t Now() { return SteadyClock::now().time_since_epoch().count(); }

void Watch() {
    bool reported = false;
    int64_t stalledSince = 0;
    for (;;) {
        const int64_t threshold = S().thresholdMs.load();
        // Polls at a twentieth of the threshold, but no faster than every 10 ms: 5000 gives 250
        // ms, 100 gives 10 rather than 5.
        if (!Threads().SleepFor(std::chrono::milliseconds(std::max<int64_t>(10, threshold / 20)))) return;
        const int64_t beat = S().lastBeat.load();
        const auto quiet = std::chrono::nanoseconds(Now() - beat);
        if (quiet < std::chrono::milliseconds(threshold)) {
            reported = false;
            continue;
        }
        // The same heartbeat means the same stall. A different one means the loop ran between two
        // polls and stalled again, which earns a new report.
        if (reported && beat == stalledSince) continue;
        reported = true;
        stalledSince = beat;
        std::function<void(const std::string&)> deliver;
        {
            std::lock_guard lock(S().mutex);
            // Copied under the lock, so a later Start or Stop can't change the function this
            // report carries.
            deliver = S().deliver;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count();
        std::string info = "main loop has not finished a frame for " + std::to_string(ms) + " ms";
        if (deliver) engine::MainThread::Post([deliver, info] { deliver(info); });
    }
}

}  // namespace

void AnrTracker::Create() {}

void AnrTracker::Start(std::function<void(const std::string&)> onMainThread) {
    {
        std::lock_guard lock(S().mutex);
        S().deliver = std::move(onMainThread);
    }
    // Must precede the thread: lastBeat begins at 0, which could look like a long stall at the
    // first poll.
    S().lastBeat = Now();
    // A second Start replaces the callback and refreshes the heartbeat but adds no second
    // watchdog.
    if (S().running.exchange(true)) return;
    Threads().Start(Watch);
}

void AnrTracker::Stop() {
    Threads().StopAndJoin();
    S().running = false;
    std::lock_guard lock(S().mutex);
    S().deliver = nullptr;
}

bool AnrTracker::Running() { return S().running.load(); }

// Relaxed order is enough, since the watchdog reads no other data on the strength of this value.
void AnrTracker::FrameFinished() { S().lastBeat.store(Now(), std::memory_order_relaxed); }

void AnrTracker::ForceAnr() {
    std::this_thread::sleep_for(std::chrono::milliseconds(S().thresholdMs.load()) + std::chrono::milliseconds(500));
}

std::chrono::milliseconds AnrTracker::Threshold() { return std::chrono::milliseconds(S().thresholdMs.load()); }

void AnrTracker::SetThreshold(std::chrono::milliseconds threshold) { S().thresholdMs = threshold.count(); }

}  // namespace Orvanta::Services
