#pragma once
// Stand-in for the attribution back end: start-up with an "initialised" flag, custom events with and
// without attributes, global properties and the uninstall-tracking token. What it receives goes to
// the journal "attribution.jsonl" (the token itself is never written, only that one was registered).
// Initialize() sets the flag from another thread a little later (never in the fail mode, seconds
// later in the slow one).
#include <string>
#include <vector>

#include "services/Journal.h"

namespace Orvanta::Services {

class AttributionBackend {
public:
    static void Initialize();
    static bool IsInitialized();
    static void SetGlobalProperty(const std::string& key, const std::string& value);
    static std::string GlobalProperty(const std::string& key);
    static void Event(const std::string& name);
    static void Event(const std::string& name, std::vector<JournalField> attributes);
    static void RegisterUninstallToken(const std::string& token);

    // What it received, for tests: events as "name a=b ...", and the number of tokens registered.
    static std::vector<std::string> ReceivedEvents();
    static int TokensRegistered();
    static std::string LastToken();

    static Journal& journal();
    static void Reset();
    static void Shutdown();
};

}  // namespace Orvanta::Services
