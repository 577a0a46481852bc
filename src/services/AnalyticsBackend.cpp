/*
 * Records analytics events and consent calls twice, in memory for the test readers and in a
 * journal, and answers the dependency check through a worker thread that posts to the main thread.
 * One mutex guards the shared state; journal writes and callbacks happen after it is released. A
 * generation number ties each pending answer to the run that asked for it, so Reset and Shutdown
 * can cancel answers already queued on the main thread.
 */
#include "services/AnalyticsBackend.h"

#include <deque>
#include <mutex>

#include "engine/MainThread.h"
#include "services/ServiceFaults.h"
#include "services/Workers.h"

namespace Orvanta::Services {

namespace {

struct State {
    std::mutex mutex;
    std::deque<std::pair<std::string, std::vector<AnalyticsParameter>>> events;  // the last kKeptForTests, for tests
    std::vector<std::pair<ConsentType, ConsentStatus>> consent;
    // Counts the dependency checks since the start or the last Reset, which lets the fail mode
    // single out the first.
    int checks = 0;
    // Raised by Reset and Shutdown; an answer carrying an older number is dropped.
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

constexpr size_t kKeptForTests = 1000;

// Integers are what remains after the first two tests. Doubles are printed with six decimals, so
// 0.5 becomes "0.500000".
std::string TextOf(const AnalyticsParameter& p) {
    if (auto* s = std::get_if<std::string>(&p.value)) return *s;
    if (auto* d = std::get_if<double>(&p.value)) return std::to_string(*d);
    return std::to_string(std::get<int64_t>(p.value));
}

// Gives the name followed by name=value pairs: an event "win" with level 3 and ratio 0.5 reads
// "win level=3 ratio=0.500000".
std::string Line(const std::pair<std::string, std::vector<AnalyticsParameter>>& e) {
    std::string line = e.first;
    for (const auto& p : e.second) line += " " + p.name + "=" + TextOf(p);
    return line;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavilableMissing: return "UnavilableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

const char* ConsentTypeName(ConsentType type) {
    switch (type) {
        case ConsentType::AnalyticsStorage: return "analytics_storage";
        case ConsentType::AdStorage: return "ad_storage";
        case ConsentType::AdUserData: return "ad_user_data";
        case ConsentType::AdPersonalization: return "ad_personalization";
    }
    return "";
}

void AnalyticsBackend::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onMainThread) {
    uint64_t generation;
    DependencyStatus answer = DependencyStatus::Available;
    {
        std::lock_guard lock(S().mutex);
        generation = S().generation;
        // The answer is settled now, not when the delay ends. Test and increment share one lock,
        // so of several simultaneous checks just one can be the first and fail.
        if (ServiceFaults::Mode() == ServicesMode::Fail && S().checks == 0) answer = DependencyStatus::UnavailableOther;
        ++S().checks;
    }
    auto delay = ServiceFaults::AnswerDelay(std::chrono::milliseconds(20));
    Threads().Start([onMainThread = std::move(onMainThread), answer, generation, delay] {
        // If the sleep reports false, the worker ends without posting an answer.
        if (!Threads().SleepFor(delay)) return;
        engine::MainThread::Post([onMainThread, answer, generation] {
            {
                std::lock_guard lock(S().mutex);
                // Checked on the main thread because a Reset can come after the post was queued.
                // The inner block frees the mutex before the callback, which may itself call this
                // class; locking a std::mutex twice on one thread is undefined.
                if (generation != S().generation) return;
            }
            if (onMainThread) onMainThread(answer);
        });
    });
}

void AnalyticsBackend::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    {
        std::lock_guard lock(S().mutex);
        // Makes room before adding, so the list stays within 1000: event 1001 pushes out the
        // first.
        if (S().events.size() >= kKeptForTests) S().events.pop_front();
        // The parameters are copied here because the journal entry below takes the originals by
        // move; the order can't be swapped.
        S().events.emplace_back(name, parameters);
    }
    journal().Append({"event", name, std::move(parameters), std::chrono::system_clock::now(), {}});
}

void AnalyticsBackend::LogEvent(const std::string& name) { LogEvent(name, {}); }

void AnalyticsBackend::SetConsent(ConsentType type, ConsentStatus status) {
    {
        std::lock_guard lock(S().mutex);
        S().consent.emplace_back(type, status);
    }
    // The journal stores the readable names of type and status, while ConsentCalls returns the
    // enum values.
    journal().Append({"consent", ConsentTypeName(type),
                      {{"status", std::string(status == ConsentStatus::Granted ? "granted" : "denied")}},
                      std::chrono::system_clock::now(),
                      {}});
}

std::vector<std::string> AnalyticsBackend::ReceivedEvents() {
    std::lock_guard lock(S().mutex);
    std::vector<std::string> out;
    for (const auto& e : S().events) out.push_back(Line(e));
    return out;
}

std::vector<std::pair<ConsentType, ConsentStatus>> AnalyticsBackend::ConsentCalls() {
    std::lock_guard lock(S().mutex);
    return S().consent;
}

Journal& AnalyticsBackend::journal() {
    static Journal j("analytics", "analytics.jsonl");
    return j;
}

void AnalyticsBackend::Reset() {
    {
        std::lock_guard lock(S().mutex);
        // Stopping the workers doesn't recall answers already posted to the main thread. A check
        // begun under generation 0 finds 1 after this and returns silently.
        ++S().generation;
        S().events.clear();
        S().consent.clear();
        S().checks = 0;
    }
    Threads().StopAndJoin();
}

// Cancels pending answers like Reset but keeps the recorded events and consent calls. The journal
// is closed last, after the workers have ended.
void AnalyticsBackend::Shutdown() {
    {
        std::lock_guard lock(S().mutex);
        ++S().generation;
    }
    Threads().StopAndJoin();
    journal().Shutdown();
}

}  // namespace Orvanta::Services
