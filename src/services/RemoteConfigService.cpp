/*
 * Fetches key/value settings from a memory server or an HTTP address and keeps them in two stages:
 * a fetch fills the fetched map, and activation copies it to the active map that GetValue reads.
 * FetchAsync snapshots the state under its mutex, works on a worker thread and posts the outcome
 * to the main thread. Successful answers also go to a cache file, which SetCacheDirectory can make
 * active again. Reset and Shutdown raise a generation number, and work that carries an older one
 * is dropped. The mutex is not recursive, so events are raised and threads joined outside it.
 */
#include "services/RemoteConfigService.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "services/CurlLibrary.h"
#include "services/Reachability.h"
#include "services/ServiceFaults.h"
#include "services/Workers.h"

namespace Orvanta::Services {

namespace {

constexpr int kDefaultDelayMs = 20;
constexpr int kCancelPollMs = 50;

// The mutex guards the other fields. The server map is what the memory server would answer,
// fetched is the last answer taken, and active is what the game sees.
struct State {
    std::mutex mutex;
    std::map<std::string, std::string> server, fetched, active;
    std::string address;  // empty: the memory server
    std::string cacheDir;
    bool hasFetched = false;
    bool hasServer = false;  // values or an address were given; without, a fetch changes nothing
    bool offline = false;
    bool failNext = false;
    int delayMs = kDefaultDelayMs;
    int timeoutMs = RemoteConfigService::kDefaultFetchTimeoutMs;
    int faultFetches = 0;  // fetches failed by the fail mode, to vary the reason
    // Raised by Reset and Shutdown and not set back by either, so a number taken before them
    // cannot become current again.
    uint64_t generation = 0;
    LastFetchStatus lastStatus = LastFetchStatus::Pending;
    FetchFailureReason lastReason = FetchFailureReason::Error;
};

State& S() {
    static State s;
    return s;
}

Workers& Threads() {
    static Workers w;
    return w;
}

// Takes the state mutex itself, so calling it with that lock held would deadlock.
bool CurrentGeneration(uint64_t g) {
    std::lock_guard lock(S().mutex);
    return g == S().generation;
}

FetchOutcome Failure(FetchFailureReason reason, std::string detail, bool timedOut = false) {
    FetchOutcome o;
    o.status = LastFetchStatus::Failure;
    o.reason = reason;
    o.detail = std::move(detail);
    o.timedOut = timedOut;
    return o;
}

// Lives on HttpFetch's stack and is handed to both curl callbacks, so it must outlast the
// transfer.
struct Transfer {
    std::string body;
    bool tooLarge = false;
    uint64_t generation = 0;
};

// The size is checked before appending, so the body never grows past kMaxBodyBytes. Returning 0
// for a non-empty block makes curl stop with a write error; tooLarge lets HttpFetch tell this case
// from other failures.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > RemoteConfigService::kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which HttpFetch
// treats as a cancel.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return (Threads().Stopping() || !CurrentGeneration(t->generation)) ? 1 : 0;
}

// One GET of the address; nullopt when cancelled.
std::optional<FetchOutcome> HttpFetch(const std::string& url, int timeoutMs, uint64_t generation,
                                      std::map<std::string, std::string>& values) {
    std::string why;
    const CurlApi* api = CurlLibrary::Get(&why);
    if (!api) return Failure(FetchFailureReason::Error, "no connection: " + why);
    CURL* curl = api->easy_init();
    if (!curl) return Failure(FetchFailureReason::Error, "the HTTP client could not start");
    Transfer t;
    t.generation = generation;
    // The options that keep the fetch safe (http and https only, also where a redirect leads; bounded
    // in time) must all be taken, or nothing is fetched.
    const bool safe = api->easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                      api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                      api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                      api->easy_setopt(curl, CURLOPT_MAXREDIRS, 3L) == CURLE_OK &&
                      api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs)) == CURLE_OK &&
                      api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    if (!safe) {
        api->easy_cleanup(curl);
        return Failure(FetchFailureReason::Error, "the installed libcurl cannot limit the fetch to http and https");
    }
    api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // Connecting gets at most 5 seconds of the whole limit: a timeout of 8000 ms gives 5000 here,
    // one of 3000 ms gives 3000.
    api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(timeoutMs, 5000)));
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Curl calls the progress function only while NOPROGRESS is 0.
    api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    api->easy_setopt(curl, CURLOPT_USERAGENT, "kelvast/0.1");
    // Driven through a multi handle that is polled at most kCancelPollMs at a time, so that a reset or
    // the end of the run cancels even a transfer that receives nothing.
    CURLcode res = CURLE_OK;
    bool cancelled = false;
    CURLM* multi = api->multi_init();
    if (!multi) {
        api->easy_cleanup(curl);
        return Failure(FetchFailureReason::Error, "the HTTP client could not start");
    }
    api->multi_add_handle(multi, curl);
    for (int running = 1; running > 0;) {
        if (api->multi_perform(multi, &running) != CURLM_OK) {
            res = CURLE_FAILED_INIT;
            break;
        }
        // Leaves before the poll, which could otherwise wait its full time with nothing left to
        // transfer.
        if (running == 0) break;
        if (Threads().Stopping() || !CurrentGeneration(generation)) {
            cancelled = true;
            break;
        }
        api->multi_poll(multi, nullptr, 0, kCancelPollMs, nullptr);
    }
    int left = 0;
    // The transfer's own result arrives as a DONE message, since multi_perform reports only on the
    // multi handle. Without this loop a refused connection would leave res at CURLE_OK.
    while (CURLMsg* m = api->multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE) res = m->data.result;
    long code = 0;
    // The status is read before easy_cleanup frees the handle. The easy handle must also leave the
    // multi handle before it is cleaned up.
    api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    api->multi_remove_handle(multi, curl);
    api->easy_cleanup(curl);
    api->multi_cleanup(multi);

    // The order of these checks matters. An oversized body also ends in a write error, so tooLarge
    // comes before the general test of res, and the HTTP status counts only once the transfer
    // itself succeeded.
    if (cancelled || res == CURLE_ABORTED_BY_CALLBACK) return std::nullopt;
    if (res == CURLE_OPERATION_TIMEDOUT)
        return Failure(FetchFailureReason::Error, "timed out after " + std::to_string(timeoutMs) + " ms", true);
    if (t.tooLarge) return Failure(FetchFailureReason::Invalid, "answer larger than 1 MiB");
    if (res != CURLE_OK) return Failure(FetchFailureReason::Error, api->easy_strerror(res));
    if (code == 429) return Failure(FetchFailureReason::Throttled, "HTTP 429");
    if (code < 200 || code > 299) return Failure(FetchFailureReason::Error, "HTTP " + std::to_string(code));
    if (!RemoteConfigService::ParseValues(t.body, values))
        return Failure(FetchFailureReason::Invalid, "the answer is not a JSON object");
    FetchOutcome ok;
    ok.status = LastFetchStatus::Success;
    return ok;
}

// Writes a temporary file beside the target and renames it over the old one, so a failed write
// leaves the earlier cache in place. An empty directory means no cache, and a failure is not
// reported: the fetch still counts as a success.
void WriteCache(const std::string& dir, const std::map<std::string, std::string>& values) {
    if (dir.empty()) return;
    engine::Json j = engine::Json::object();
    for (const auto& [k, v] : values) j[k] = v;
    std::filesystem::path path = std::filesystem::path(dir) / RemoteConfigService::CACHE_FILE;
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    if (!engine::WriteWholeFile(tmp.string(), engine::DumpJson(j, 1))) return;
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
}

}  // namespace

const char* LastFetchStatusName(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success: return "Success";
        case LastFetchStatus::Failure: return "Failure";
        case LastFetchStatus::Pending: return "Pending";
    }
    return "Pending";
}

const char* FetchFailureReasonName(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::Invalid: return "Invalid";
        case FetchFailureReason::Throttled: return "Throttled";
        case FetchFailureReason::Error: return "Error";
    }
    return "Error";
}

// Strings are taken as they are and other values as their JSON text, so {"a": "x", "b": 5} gives
// "x" and "5". On failure out is left untouched, because the values are collected in a local map
// first.
bool RemoteConfigService::ParseValues(const std::string& text, std::map<std::string, std::string>& out) {
    engine::Json j;
    if (!engine::ParseJson(text, j) || !j.is_object()) return false;
    std::map<std::string, std::string> values;
    for (auto& [key, value] : j.items()) values[key] = value.is_string() ? value.get<std::string>() : engine::DumpJson(value);
    out = std::move(values);
    return true;
}

// rfind with position 0 can match only at the start, so this is a prefix test. It is
// case-sensitive and does not look at the rest of the address.
bool RemoteConfigService::IsHttpAddress(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// An empty path or a missing file is a normal way to have no server and returns true. A file that
// exists but cannot be read or parsed returns false. In each of these cases the former server is
// cleared, so old values do not linger.
bool RemoteConfigService::LoadServerFile(const std::string& path) {
    engine::FileReadError error;
    auto text = path.empty() ? std::nullopt : engine::ReadRegularFile(path, engine::MAX_TEXT_FILE_BYTES, &error);
    if (!text && (path.empty() || error.missing)) {
        ClearServer();
        return true;
    }
    if (!text) {
        engine::Log::Error("[RemoteConfigService] cannot read " + path + ": " + error.message + "; no remote values");
        ClearServer();
        return false;
    }
    std::map<std::string, std::string> values;
    if (!ParseValues(*text, values)) {
        engine::Log::Error("[RemoteConfigService] " + path + " is not a JSON object; no remote values");
        ClearServer();
        return false;
    }
    SetServerValues(std::move(values));
    return true;
}

// Replaces an address if one was set, since the two kinds of server exclude each other. An empty
// map still counts as a server: a fetch from it succeeds and leaves fetched empty.
void RemoteConfigService::SetServerValues(std::map<std::string, std::string> values) {
    std::lock_guard lock(S().mutex);
    S().server = std::move(values);
    S().address.clear();
    S().hasServer = true;
}

// Fetched and active values stay; only the source of later fetches goes.
void RemoteConfigService::ClearServer() {
    std::lock_guard lock(S().mutex);
    S().server.clear();
    S().address.clear();
    S().hasServer = false;
}

void RemoteConfigService::SetServerAddress(const std::string& url) {
    std::lock_guard lock(S().mutex);
    S().address = url;
    S().server.clear();
    S().hasServer = true;
}

// An empty directory turns the cache off and leaves the current values alone. The file is read and
// parsed before the lock is taken, so other threads do not wait for the disk.
void RemoteConfigService::SetCacheDirectory(const std::string& dir) {
    std::map<std::string, std::string> values;
    bool loaded = false;
    if (!dir.empty()) {
        std::filesystem::path path = std::filesystem::path(dir) / CACHE_FILE;
        engine::FileReadError error;
        if (auto text = engine::ReadRegularFile(path.string(), kMaxBodyBytes, &error)) {
            loaded = ParseValues(*text, values);
            if (!loaded) engine::Log::Warning("[RemoteConfigService] the kept values in " + path.string() + " are unreadable");
        }
    }
    {
        std::lock_guard lock(S().mutex);
        S().cacheDir = dir;
        // Kept values skip the separate activation step. As both maps are now equal, Activate
        // returns false until a fetch brings something different.
        if (loaded) S().active = S().fetched = values;
    }
    if (loaded) {
        engine::Log::Info("[RemoteConfigService] last fetched values active: " + std::to_string(values.size()) + " keys");
        OnActivated().Invoke();
    }
}

// The callback runs on the main thread, and not at all if the fetch is cancelled or its generation
// is over by then. The settings are copied here, so a later change of server, delay or timeout
// does not affect a fetch under way.
void RemoteConfigService::FetchAsync(std::function<void(const FetchOutcome&)> callback) {
    uint64_t generation;
    std::string address, cacheDir;
    std::map<std::string, std::string> server;
    int delayMs, timeoutMs;
    bool offline, failFault = false, noServer;
    {
        std::lock_guard lock(S().mutex);
        generation = S().generation;
        address = S().address;
        server = S().server;
        cacheDir = S().cacheDir;
        noServer = !S().hasServer;
        delayMs = static_cast<int>(ServiceFaults::AnswerDelay(std::chrono::milliseconds(S().delayMs)).count());
        timeoutMs = S().timeoutMs;
        // Forced takes its own mutex inside this lock. That cannot deadlock, because Reachability
        // never takes the state mutex.
        offline = S().offline || Reachability::Forced() == NetworkReachability::NotReachable;
        if (S().failNext || ServiceFaults::Mode() == ServicesMode::Fail) {
            // The request to fail is good for one fetch and is used up here.
            S().failNext = false;
            failFault = true;
        }
    }
    FetchFailureReason faultReason = FetchFailureReason::Error;
    if (failFault) {
        std::lock_guard lock(S().mutex);
        // Even counts are throttled and odd ones are errors: the first failed fetch gives
        // Throttled, the second Error, the third Throttled again.
        faultReason = (S().faultFetches++ % 2 == 0) ? FetchFailureReason::Throttled : FetchFailureReason::Error;
    }
    Threads().Start([=, callback = std::move(callback)] {
        std::map<std::string, std::string> values;
        std::optional<FetchOutcome> outcome;
        if (address.empty() || offline || failFault) {
            // The memory server (or a fault): answers after the delay, or times out first.
            const int wait = std::min(delayMs, timeoutMs);
            // Waits for the shorter of the two times. With a delay of 200 ms and a timeout of 100
            // ms it waits 100 ms and then reports a timeout; with equal times the answer still
            // arrives. A wait that is broken off ends the fetch without a callback.
            if (!Threads().SleepFor(std::chrono::milliseconds(wait))) return;
            if (delayMs > timeoutMs) outcome = Failure(FetchFailureReason::Error, "timed out after " + std::to_string(timeoutMs) + " ms", true);
            else if (offline) outcome = Failure(FetchFailureReason::Error, "no connection");
            else if (failFault) outcome = Failure(faultReason, "the fetch was refused");
            else {
                values = server;
                // The reason is a filler in a success, yet it is still stored as lastReason
                // further down.
                outcome = FetchOutcome{LastFetchStatus::Success, FetchFailureReason::Error, {}, false};
            }
            if (outcome->ok() && noServer) {
                // Nothing configured to fetch from: the kept values stay as they are.
                std::lock_guard lock(S().mutex);
                // Checked under the same lock as the write, so a Reset cannot slip in between the
                // two.
                if (generation != S().generation) return;
                S().lastStatus = LastFetchStatus::Success;
                engine::MainThread::Post([callback, generation, o = *outcome] {
                    if (CurrentGeneration(generation) && callback) callback(o);
                });
                return;
            }
        } else {
            // A real server has its own latency, so only a delay above the default 20 ms is added.
            // It comes before the transfer and does not count towards the timeout.
            if (delayMs > kDefaultDelayMs && !Threads().SleepFor(std::chrono::milliseconds(delayMs))) return;
            outcome = HttpFetch(address, timeoutMs, generation, values);
        }
        if (!outcome) return;  // cancelled
        {
            std::lock_guard lock(S().mutex);
            // The generation test and the store share one lock. Otherwise a fetch begun before a
            // Reset could put its values into the cleared state.
            if (generation != S().generation) return;
            S().lastStatus = outcome->status;
            S().lastReason = outcome->reason;
            if (outcome->ok()) {
                S().fetched = values;
                S().hasFetched = true;
            }
        }
        // The cache takes the values as soon as they are fetched, whether or not they are
        // activated later. Writing outside the lock keeps GetValue from waiting for the disk.
        if (outcome->ok()) WriteCache(cacheDir, values);
        engine::MainThread::Post([callback, generation, o = *outcome] {
            // Tested again because a Reset or Shutdown may come between the post and its turn on
            // the main thread.
            if (!CurrentGeneration(generation)) return;
            if (!o.ok()) engine::Log::Warning("[RemoteConfigService] fetch failed: " + o.detail);
            if (callback) callback(o);
        });
    });
}

// Returns true only when the active values really changed, and only then raises the event.
bool RemoteConfigService::Activate() {
    {
        std::lock_guard lock(S().mutex);
        if (!S().hasFetched || S().fetched == S().active) return false;
        S().active = S().fetched;
    }
    // Raised after the lock is released, so a handler may call GetValue without deadlocking.
    OnActivated().Invoke();
    return true;
}

void RemoteConfigService::FetchAndActivateAsync(std::function<void(const FetchOutcome&)> callback) {
    FetchAsync([callback = std::move(callback)](const FetchOutcome& o) {
        // Activation comes before the callback, so the callback already reads the new values.
        // After a failure the former active values stay in use.
        if (o.ok()) Activate();
        if (callback) callback(o);
    });
}

// Works without a worker thread and so only for the memory server; with an address, no server or
// no connection it does nothing. It ignores the delay and the fail mode, writes no cache, and
// raises the event even if the values are the same as before.
void RemoteConfigService::FetchAndActivateNow() {
    {
        std::lock_guard lock(S().mutex);
        if (!S().hasServer || S().offline || !S().address.empty() ||
            Reachability::Forced() == NetworkReachability::NotReachable)
            return;
        S().fetched = S().active = S().server;
        S().hasFetched = true;
        S().lastStatus = LastFetchStatus::Success;
    }
    OnActivated().Invoke();
}

LastFetchStatus RemoteConfigService::lastFetchStatus() {
    std::lock_guard lock(S().mutex);
    return S().lastStatus;
}

// Meaningful only while lastFetchStatus is Failure, because a success overwrites the reason too.
FetchFailureReason RemoteConfigService::lastFailureReason() {
    std::lock_guard lock(S().mutex);
    return S().lastReason;
}

// Looks only at active values, so a key that was fetched but not activated yields the default
// RemoteValue.
RemoteValue RemoteConfigService::GetValue(const std::string& key) {
    std::lock_guard lock(S().mutex);
    auto it = S().active.find(key);
    if (it == S().active.end()) return {};
    return {it->second, true};
}

bool RemoteConfigService::HasActiveValues() {
    std::lock_guard lock(S().mutex);
    return !S().active.empty();
}

// The event is created on first use and lives until the program ends, so handlers survive a Reset.
engine::Event<>& RemoteConfigService::OnActivated() {
    static engine::Event<> ev;
    return ev;
}

void RemoteConfigService::SetOffline(bool offline) {
    std::lock_guard lock(S().mutex);
    S().offline = offline;
}

void RemoteConfigService::SetFailNextFetch(bool fail) {
    std::lock_guard lock(S().mutex);
    S().failNext = fail;
}

void RemoteConfigService::SetFetchDelayMs(int ms) {
    std::lock_guard lock(S().mutex);
    S().delayMs = ms < 0 ? 0 : ms;
}

void RemoteConfigService::SetFetchTimeoutMs(int ms) {
    std::lock_guard lock(S().mutex);
    // At least 1, because curl takes a timeout of 0 as no limit at all.
    S().timeoutMs = ms < 1 ? 1 : ms;
}

size_t RemoteConfigService::FetchesInFlight() { return Threads().Running(); }

// The generation goes up first, so that running transfers notice at their next poll and posted
// callbacks turn into no-ops.
void RemoteConfigService::Reset() {
    {
        std::lock_guard lock(S().mutex);
        ++S().generation;
    }
    // Joined without the lock: workers take the state mutex on their way out, and holding it here
    // would deadlock.
    Threads().StopAndJoin();
    // With the workers gone, none of them can write to the state while it returns to its defaults.
    // The generation is left out on purpose: callbacks still queued must stay outdated.
    std::lock_guard lock(S().mutex);
    State& s = S();
    s.server.clear();
    s.fetched.clear();
    s.active.clear();
    s.address.clear();
    s.cacheDir.clear();
    s.hasFetched = s.hasServer = s.offline = s.failNext = false;
    s.delayMs = kDefaultDelayMs;
    s.timeoutMs = kDefaultFetchTimeoutMs;
    s.faultFetches = 0;
    s.lastStatus = LastFetchStatus::Pending;
    s.lastReason = FetchFailureReason::Error;
}

// Cancels like Reset but keeps the values and settings, so GetValue still answers afterwards.
void RemoteConfigService::Shutdown() {
    {
        std::lock_guard lock(S().mutex);
        ++S().generation;
    }
    Threads().StopAndJoin();
}

}  // namespace Orvanta::Services
