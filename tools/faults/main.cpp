// faults: the probe of the fault campaign (scripts/faults.sh). Opens a data folder exactly as the game
// does (an engine on that folder) and prints what a launch would find there, on one line:
//
//   faults probe DIR
//   mode=Saving coins=125 matches=3 victories=1 defeats=2 spent=0 moved_aside=0
//
// It saves nothing. Exit 0 when the folder could be examined, 2 on bad usage.
//
//   faults coins DIR N
// sets the balance to N through the player data store (to prepare a folder); exit 1 if it was not saved.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

const char* ModeName(engine::PrefsMode mode) {
    switch (mode) {
        case engine::PrefsMode::Memory: return "Memory";
        case engine::PrefsMode::Saving: return "Saving";
        case engine::PrefsMode::ReadOnly: return "ReadOnly";
        case engine::PrefsMode::InUse: return "InUse";
        case engine::PrefsMode::Unavailable: return "Unavailable";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((argc == 3 && command == "probe") || (argc == 4 && command == "coins"))) {
        std::fprintf(stderr, "usage: faults probe DIR\n       faults coins DIR N\n");
        return 2;
    }
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::EngineConfig config;
    config.dataDir = argv[2];
    config.seed = 1;
    engine::Engine eng(config);
    using Kelvast::DataAccess;
    if (command == "coins") {
        DataAccess::SetCurrentCoins(std::atoi(argv[3]));
        return engine::Prefs::Mode() == engine::PrefsMode::Saving && engine::Prefs::Save() ? 0 : 1;
    }
    std::printf("mode=%s coins=%d matches=%d victories=%d defeats=%d spent=%d moved_aside=%zu\n",
                ModeName(engine::Prefs::Mode()), DataAccess::CurrentCoins(), DataAccess::GetMatchPlayed(),
                DataAccess::GetVictories(), DataAccess::GetDefeats(),
                engine::Prefs::GetInt(DataAccess::COINS_SPENT, 0), engine::Prefs::MovedAsideStores(argv[2]).size());
    engine::Prefs::Close();  // a clean end, like the game's
    return 0;
}
