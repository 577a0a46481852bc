#pragma once
// Threads owned by a service stand-in. Each job runs on its own thread and sleeps only through
// SleepFor, which wakes at once when the owner stops; StopAndJoin() (also run by the destructor) asks
// every job to stop and waits for all of them, so no thread outlives its owner. Jobs hand their
// results to the main thread themselves (engine::MainThread::Post).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Orvanta::Services {

class Workers {
public:
    Workers() = default;
    ~Workers() { StopAndJoin(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void Start(std::function<void()> job);
    // Sleeps up to the given time; false when the owner is stopping (the job should return).
    bool SleepFor(std::chrono::milliseconds duration);
    bool Stopping() const { return stopping_.load(); }
    // Stops and joins every job, then accepts new ones again.
    void StopAndJoin();
    size_t Running() const;

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapFinished();  // with mutex_ held

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::vector<Job> jobs_;
};

}  // namespace Orvanta::Services
