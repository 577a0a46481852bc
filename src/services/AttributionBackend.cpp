/*
 * Records attribution events, global properties and uninstall tokens in memory and appends each
 * call to a journal. Initialize completes on a worker thread after a delay, and IsInitialized
 * reports the result; the recording calls don't wait for it. The mutex guards everything kept in
 * memory except the initialized flag, which is atomic.
 */
#include "services/AttributionBackend.h"

#include <atomic>
#include <map>
#include <deque>
#include <mutex>

#include "services/ServiceFaults.h"
#include "services/Workers.h"

namespace Orvanta::Services {

namespace {

struct State {
    std::mutex mutex;
    std::deque<std::pair<std::string, std::vector<JournalField>>> events;  // the last 1000, for tests
    std::map<std::string, std::string> properties;
    int tokens = 0;
    std::string lastToken;
    // Atomic because the worker sets it and IsInitialized reads it without taking the mutex.
    std::atomic<bool> initialized{false};
};

State& S() {
    static State s;
    return s;
}

Workers& Threads() {
    static Workers w;
    return w;
}

// Whole numbers print as they are, doubles with six decimals: 2.5 becomes "2.500000".
std::string TextOf(const JournalField& f) {
    if (auto* s = std::get_if<std::string>(&f.value)) return *s;
    if (auto* d = std::get_if<double>(&f.value)) return std::to_string(*d);
    return std::to_string(std::get<int64_t>(f.value));
}

}  // namespace

void AttributionBackend::Initialize() {
    journal().Append({"initialize", "", {}, std::chrono::system_clock::now(), {}});
    // In fail mode the call is still journaled, but no worker starts, so this call leaves
    // IsInitialized as it was.
    if (ServiceFaults::Mode() == ServicesMode::Fail) return;
    auto delay = ServiceFaults::AnswerDelay(std::chrono::milliseconds(10));
    Threads().Start([delay] {
        // A sleep that reports false leaves the flag untouched.
        if (Threads().SleepFor(delay)) S().initialized = true;
    });
}

bool AttributionBackend::IsInitialized() { return S().initialized.load(); }

void AttributionBackend::SetGlobalProperty(const std::string& key, const std::string& value) {
    {
        std::lock_guard lock(S().mutex);
        // The latest value of a key replaces the earlier one here, while the journal keeps an
        // entry for each call.
        S().properties[key] = value;
    }
    journal().Append({"property", key, {{"value", value}}, std::chrono::system_clock::now(), {}});
}

std::string AttributionBackend::GlobalProperty(const std::string& key) {
    std::lock_guard lock(S().mutex);
    auto it = S().properties.find(key);
    // An unknown key gives an empty string, the same result as a property set to empty text.
    return it == S().properties.end() ? std::string() : it->second;
}

void AttributionBackend::Event(const std::string& name) { Event(name, {}); }

void AttributionBackend::Event(const std::string& name, std::vector<JournalField> attributes) {
    {
        std::lock_guard lock(S().mutex);
        // Drops the oldest event before adding, which holds the list at 1000 at most.
        if (S().events.size() >= 1000) S().events.pop_front();
        // Copies the attributes; the journal entry below then moves them away, so this has to come
        // first.
        S().events.emplace_back(name, attributes);
    }
    journal().Append({"event", name, std::move(attributes), std::chrono::system_clock::now(), {}});
}

void AttributionBackend::RegisterUninstallToken(const std::string& token) {
    {
        std::lock_guard lock(S().mutex);
        ++S().tokens;
        S().lastToken = token;
    }
    // The journal notes that a token was registered without its text, which stays in memory for
    // LastToken.
    journal().Append({"uninstall_token", "registered", {}, std::chrono::system_clock::now(), {}});
}

std::vector<std::string> AttributionBackend::ReceivedEvents() {
    std::lock_guard lock(S().mutex);
    std::vector<std::string> out;
    for (const auto& [name, attributes] : S().events) {
        std::string line = name;
        for (const auto& a : attributes) line += " " + a.name + "=" + TextOf(a);
        out.push_back(std::move(line));
    }
    return out;
}

int AttributionBackend::TokensRegistered() {
    std::lock_guard lock(S().mutex);
    return S().tokens;
}

std::string AttributionBackend::LastToken() {
    std::lock_guard lock(S().mutex);
    return S().lastToken;
}

Journal& AttributionBackend::journal() {
    static Journal j("attribution", "attribution.jsonl");
    return j;
}

void AttributionBackend::Reset() {
    // The worker has to end before the state is cleared, or it could set initialized to true again
    // after the reset.
    Threads().StopAndJoin();
    std::lock_guard lock(S().mutex);
    S().events.clear();
    S().properties.clear();
    S().tokens = 0;
    S().lastToken.clear();
    S().initialized = false;
}

void AttributionBackend::Shutdown() {
    // Workers end first, then the journal closes. Events, properties and the initialized flag keep
    // their values, unlike after Reset.
    Threads().StopAndJoin();
    journal().Shutdown();
}

}  // namespace Orvanta::Services
