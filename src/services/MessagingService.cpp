/*
 * Hands out a registration token and passes messages to subscribers, with answers and deliveries
 * posted to the main thread. A token request copies the directory and generation under the lock,
 * then a worker waits out the delay, reads or creates the token and posts the callback. Reset and
 * Shutdown raise the generation, which makes answers already under way drop themselves, and then
 * join the workers.
 */
#include "services/MessagingService.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

#include "engine/DataFiles.h"
#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/MainThread.h"
#include "services/ServiceFaults.h"
#include "services/Workers.h"

namespace Orvanta::Services {

namespace {

struct State {
    std::mutex mutex;
    std::string dir;
    std::string memoryToken;  // without a directory the token lives for the run
    // Each request carries the value it started with; a mismatch when the answer arrives means a
    // Reset or Shutdown came in between.
    uint64_t generation = 0;
};

State& S() {
    static State s;
    return s;
}

Workers& Threads() {
    static Workers w;
    return w;
}

std::string NewToken() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string t;
    // Each digit takes the low four bits of one draw, so 32 digits give 128 bits.
    for (int i = 0; i < 32; ++i) t += hex[rd() & 15u];
    return t;
}

// A kept token is one line of 32 hexadecimal digits; anything much longer is not one.
constexpr size_t kMaxTokenFileBytes = 4096;

bool Plausible(const std::string& t) {
    if (t.size() != 32) return false;
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Reads the kept token or makes and keeps a new one (written whole, then renamed, readable by the
// owner only).
std::string TokenIn(const std::string& dir) {
    // Held through the read and the write, so two workers that both find no token cannot each
    // create a different one.
    std::lock_guard lock(S().mutex);
    if (dir.empty()) {
        if (S().memoryToken.empty()) S().memoryToken = NewToken();
        return S().memoryToken;
    }
    std::filesystem::path path = std::filesystem::path(dir) / "messaging_token";
    if (const std::optional<std::string> stored = engine::ReadRegularFile(path.string(), kMaxTokenFileBytes)) {
        // Keeps only the first word. With " ab12\n" start is 1 and the next blank is at 5, giving
        // four characters; without a trailing blank the count is huge and substr stops at the end.
        const size_t start = stored->find_first_not_of(" \t\r\n");
        const std::string t = start == std::string::npos
                                  ? std::string()
                                  : stored->substr(start, stored->find_first_of(" \t\r\n", start) - start);
        if (Plausible(t)) return t;
    }
    std::string t = NewToken();
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    // Readable by its owner only, from the moment it exists.
    engine::WriteWholeFile(tmp.string(), t + "\n", nullptr, 0600);
    ::chmod(tmp.c_str(), 0600);
    std::error_code ec;
    // The error_code form does not throw, so the caller still gets a token when the rename fails.
    std::filesystem::rename(tmp, path, ec);
    return t;
}

}  // namespace

void MessagingService::RequestTokenAsync(std::function<void(const std::string&)> onMainThread) {
    std::string dir;
    uint64_t generation;
    {
        std::lock_guard lock(S().mutex);
        dir = S().dir;
        generation = S().generation;
    }
    if (dir.empty()) dir = engine::DataFiles::Directory();
    auto delay = ServiceFaults::AnswerDelay(std::chrono::milliseconds(30));
    Threads().Start([onMainThread = std::move(onMainThread), dir, generation, delay] {
        if (!Threads().SleepFor(delay)) return;
        std::string token = TokenIn(dir);
        engine::MainThread::Post([onMainThread, token, generation] {
            {
                std::lock_guard lock(S().mutex);
                // Checked on the main thread just before the call, since a Reset may run while the
                // answer is queued. The lock is released first, so the callback may call this
                // service again.
                if (generation != S().generation) return;
            }
            if (onMainThread) onMainThread(token);
        });
    });
}

engine::Event<const PushMessage&>& MessagingService::MessageReceived() {
    static engine::Event<const PushMessage&> ev;
    return ev;
}

void MessagingService::Deliver(PushMessage message) {
    engine::MainThread::Post([message = std::move(message)] { MessageReceived().Invoke(message); });
}

void MessagingService::SetDirectory(const std::string& dir) {
    std::lock_guard lock(S().mutex);
    S().dir = dir;
}

void MessagingService::Reset() {
    {
        std::lock_guard lock(S().mutex);
        ++S().generation;
        S().memoryToken.clear();
    }
    // Joined outside the lock: a worker in TokenIn needs the same mutex, and holding it here would
    // deadlock.
    Threads().StopAndJoin();
}

// Unlike Reset, this leaves the in-memory token in place.
void MessagingService::Shutdown() {
    {
        std::lock_guard lock(S().mutex);
        ++S().generation;
    }
    Threads().StopAndJoin();
}

}  // namespace Orvanta::Services
