#pragma once
// The app's network services as a whole.
//
// Start/Stop: once per run, around the engine's life (main): where the outside services keep their
// files, the fault switch, the remote-configuration source (a file or an http/https address), and at
// the end the stop of every service thread (no thread outlives the run; a hanging fetch is cancelled).
//
// Install: from every scene builder (through the game's scene services). Adds an instancer that
// spawns the persistent managers once per run, in this order: NetworkManager (with the no-internet
// event sender on its disconnection), EventManager, FirebaseManager, SingularManager, and a
// NetworkInitializationChecker watching the last two.
#include <string>
#include <vector>

#include "framework/UniqueNamedObject.h"

namespace engine {
class World;
}

namespace Orvanta {

struct AppServicesOptions {
    std::string dataDir;       // empty: no files (journals off, token for the run only)
    std::string remoteConfig;  // a JSON file or an http(s) address; empty: remote_config.json in dataDir
    bool remoteConfigGiven = false;  // the player named it (a missing file is then worth a warning)
    bool offline = false;            // no route to the internet for the whole run
    std::string services = "ok";     // ok | offline | fail | slow
};

class AppServices {
public:
    static void Start(const AppServicesOptions& options);
    static void Stop();
    static void Install(engine::World& world);
    static std::vector<UniqueNamedObjectPrefab> Prefabs();
};

}  // namespace Orvanta
