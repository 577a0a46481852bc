#pragma once
// Stand-in for the remote-configuration back end. Its "server" holds a JSON object of key to string
// value read from a file (the game's --remote-config option; by default remote_config.json in the data
// directory). Values fetched from the server become readable by key once activated, as with the real
// service; a missing file is a server that has no values.
//
// Fetching answers on another thread after a delay and is handed to the main thread, like the real
// client; tests can make it fail, time out or run offline.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Orvanta::Services {

struct RemoteValue {
    std::string stringValue;
    bool exists = false;
};

class RemoteConfigService {
public:
    enum class FetchResult { Success, Failure, Timeout, Offline };

    // Reads the server's values. Returns false (and logs) when the file is unreadable or not an object
    // of strings; a missing file is not an error and leaves the server empty.
    static bool LoadServerFile(const std::string& path);
    static void SetServerValues(std::map<std::string, std::string> values);
    static void ClearServer();

    // Asks the server; the callback runs on the main thread at a later frame.
    static void FetchAsync(std::function<void(FetchResult)> callback);
    // Makes the last fetched values the active ones; true when something changed.
    static bool Activate();
    // Fetch and activate at once (what a cold start with cached values looks like).
    static void FetchAndActivateNow();

    static RemoteValue GetValue(const std::string& key);
    static bool HasActiveValues();

    // Fault injection for tests and the offline mode.
    static void SetOffline(bool offline);
    static void SetFailNextFetch(bool fail);
    static void SetFetchDelayMs(int ms);
    static void Reset();
};

}  // namespace Orvanta::Services
