/*
 * A mutex-guarded queue carries callbacks from the posting threads to the one that calls
 * RunPending.
 */
#include "engine/MainThread.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {
std::mutex queueMutex;
std::vector<std::function<void()>> queue;
std::thread::id mainId = std::this_thread::get_id();
}  // namespace

void MainThread::Post(std::function<void()> callback) {
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(callback));
}

void MainThread::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        // Taking the whole queue lets callbacks run unlocked; one that calls Post would otherwise
        // block on queueMutex.
        batch.swap(queue);
    }
    // Callbacks posted while these run wait for the next frame.
    for (auto& cb : batch) cb();
}

size_t MainThread::PendingCount() {
    std::lock_guard lock(queueMutex);
    // Leaves out a batch RunPending has already taken, even if its callbacks are still running.
    return queue.size();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == mainId; }
void MainThread::MarkCurrentThreadAsMain() { mainId = std::this_thread::get_id(); }

}  // namespace engine
