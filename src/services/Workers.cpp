/*
 * Keeps a list of threads, each paired with a flag that tells when its job has returned. Start
 * cleans finished entries out of the list, and StopAndJoin empties it.
 */
#include "services/Workers.h"

namespace Orvanta::Services {

void Workers::Start(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    ReapFinished();
    // The flag is shared because the Job entry moves when the vector grows, while the thread keeps
    // its own hold on it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    jobs_.push_back({std::thread([job = std::move(job), done] {
                         job();
                         done->store(true);
                     }),
                     done});
}

bool Workers::SleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, duration, [this] { return stopping_.load(); });
    return !stopping_.load();
}

// Must not be called from a job, as a thread cannot join itself. Jobs that never sleep have to
// check Stopping(), or the join lasts until they finish.
void Workers::StopAndJoin() {
    std::vector<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs.swap(jobs_);
    }
    // Notified and joined with the mutex free: a job waking in SleepFor has to take it again, so
    // joining under the lock would never end.
    wake_.notify_all();
    for (Job& j : jobs)
        if (j.thread.joinable()) j.thread.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

size_t Workers::Running() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const Job& j : jobs_) n += !j.done->load();
    return n;
}

void Workers::ReapFinished() {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Orvanta::Services
