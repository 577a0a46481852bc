#pragma once
// Stand-in for the remote-configuration back end. Its server is either a set of values in memory (read
// from a JSON file by LoadServerFile, or given by tests) or an http/https address answering with a
// JSON object of key to value. Values fetched from the server become readable by key once activated,
// as with the real service. Without any server (no values given, a missing file) a fetch succeeds and
// changes nothing: the kept values of an earlier run stay active.
//
// Fetches run on a thread of their own and answer on the main thread: the address with libcurl (opened
// by the first such fetch; without it the fetch fails as with no connection), bounded by the fetch
// time-out, with at most kMaxBodyBytes of answer. The last fetched values are kept in
// the cache directory (SetCacheDirectory), and the next launch activates them before any fetch, so an
// offline launch has the last good values. Reset() and Shutdown() cancel what is in flight: a fetch
// started before them never lands afterwards.
//
// Failures as the back end names them: an HTTP error, no connection or a time-out is "Failure" with
// the reason "Error", HTTP 429 "Failure"/"Throttled", an answer that is not a JSON object
// "Failure"/"Invalid". Faults (ServiceFaults, SetOffline, SetFailNextFetch, SetFetchDelayMs) reproduce
// them without a server. Only a forced offline state (--offline, the offline fault, SetOffline) counts
// as offline here: without a route an address simply cannot be reached, and a file needs no network.
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "engine/Event.h"

namespace Orvanta::Services {

struct RemoteValue {
    std::string stringValue;
    bool exists = false;
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
const char* LastFetchStatusName(LastFetchStatus status);
const char* FetchFailureReasonName(FetchFailureReason reason);

struct FetchOutcome {
    LastFetchStatus status = LastFetchStatus::Pending;
    FetchFailureReason reason = FetchFailureReason::Error;  // meaningful for Failure only
    std::string detail;                                     // what happened, for the log ("HTTP 500", "timed out")
    bool timedOut = false;
    bool ok() const { return status == LastFetchStatus::Success; }
};

class RemoteConfigService {
public:
    static constexpr size_t kMaxBodyBytes = 1 << 20;
    static constexpr int kDefaultFetchTimeoutMs = 10000;
    static constexpr const char* CACHE_FILE = "remote_config_cache.json";

    // Reads the server's values from a file. Returns false (and logs) when the file is unreadable or
    // not a JSON object; a missing file is not an error and leaves the server empty.
    static bool LoadServerFile(const std::string& path);
    static void SetServerValues(std::map<std::string, std::string> values);
    static void ClearServer();
    // Fetches go to this http:// or https:// address from now on.
    static void SetServerAddress(const std::string& url);
    static bool IsHttpAddress(const std::string& text);
    // The values of a JSON object, strings as they are and other values as their JSON text.
    static bool ParseValues(const std::string& text, std::map<std::string, std::string>& out);

    // Where the last fetched values are kept; the ones kept there become active at once. Empty: none.
    static void SetCacheDirectory(const std::string& dir);

    // Asks the server; the callback runs on the main thread at a later frame (never after Reset).
    static void FetchAsync(std::function<void(const FetchOutcome&)> callback);
    // Makes the last fetched values the active ones; true when something changed (OnActivated).
    static bool Activate();
    // Fetch, then activate on the main thread before the callback runs.
    static void FetchAndActivateAsync(std::function<void(const FetchOutcome&)> callback);
    // The memory server's values, fetched and activated at once (unless offline is forced).
    static void FetchAndActivateNow();

    static LastFetchStatus lastFetchStatus();
    static FetchFailureReason lastFailureReason();
    static RemoteValue GetValue(const std::string& key);
    static bool HasActiveValues();
    // Raised on the main thread whenever activation changed the values.
    static engine::Event<>& OnActivated();

    // Fault injection for tests and the offline mode.
    static void SetOffline(bool offline);
    static void SetFailNextFetch(bool fail);
    static void SetFetchDelayMs(int ms);
    static void SetFetchTimeoutMs(int ms);
    static size_t FetchesInFlight();
    // Cancels what is in flight and forgets everything (server, values, faults, cache directory).
    static void Reset();
    // Cancels what is in flight; the values stay.
    static void Shutdown();
};

}  // namespace Orvanta::Services
