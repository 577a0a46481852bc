// kelvast-sim: plays whole matches headless through the real match controller, computer and local
// player, the local side touched by a bot, with the engine stepped in large frames.
//
//   kelvast-sim [--matches N] [--behaviour NAME|auto] [--player random|hunt] [--seed S]
//               [--data-dir DIR] [--frame SECONDS] [--time-scale X] [--json]
//               [--powerups [--coins N]]
//   kelvast-sim --all [--matches N] [--seed S] [--frame SECONDS] [--json] [--powerups [--coins N]]
//
// With --powerups the player bot also buys power-ups (a random affordable one at the start of about a
// third of its turns) with the coins it is given (--coins, 1000 by default, at the start of the run)
// and the sink rewards it earns; the uses of each are printed.
//
// --all plays N matches of each of the five behaviours against each bot, every run on a fresh in-memory
// store and the same seed, and prints one table.
//
// Every finished match is recorded in the stored statistics like any other, so "auto" (the behaviour
// the game would choose from the record) follows the record as it grows during the run.
//
// Without --data-dir the record is kept in memory and the run's temporary folder is removed at the end.
// Exit status: 0; 1 when the data folder is in use by another copy of the game or the simulator, cannot
// be saved into, or a save failed during the run; 2 for a bad option or value (with the usage).
#include <algorithm>
#include <climits>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Bots.h"
#include "FairStats.h"
#include "PowerUpBot.h"
#include "match/PowerUp.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "match/AIPlayer.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "shell/MatchSetup.h"
#include "match/ShipInGame.h"
#include "placement/GridPrematch.h"

using namespace Kelvast;

namespace {

struct Options {
    int matches = 100;
    std::string behaviour = "auto";
    std::string player = "random";
    uint32_t seed = 1;
    std::string dataDir;
    float frame = 0.1f;
    float timeScale = 1.f;
    bool json = false;
    bool all = false;
    bool powerups = false;
    int coins = 1000;
};

struct MatchResult {
    bool finished = false;
    bool playerWon = false;
    int playerShots = 0;
    int computerShots = 0;
    int winnerShipsLeft = 0;
    int computerBombs = 0;
    bool waterGone = false;  // the computer's board ran out of unrevealed water before the end
    double gameSeconds = 0;
    std::string behaviour;
};

struct Summary {
    int played = 0, finished = 0, playerWins = 0, computerWins = 0;
    std::vector<int> playerShots, computerShots;
    std::map<int, int> shipsLeft;
    std::map<std::string, int> behaviours;
    double meanSeconds = 0, msPerMatch = 0, bombsPerMatch = 0;
    int waterGone = 0, computerWinsAfterWaterGone = 0;
    // With --powerups: what the player bought over the run, and its balance before and after.
    int atomicBombUsed = 0, shieldUsed = 0, radarUsed = 0, coinsStart = 0, coinsEnd = 0;
    int failedSaves = 0;  // saves of the record that did not reach the data folder
};

void Usage() {
    std::fprintf(stderr,
                 "usage: kelvast-sim [--matches N] [--behaviour PassiveRandom|PassiveDefeat|CloseDefeat|"
                 "CloseVictory|SmartBlinded|auto]\n"
                 "                   [--player random|hunt] [--seed S] [--data-dir DIR] [--frame SECONDS]\n"
                 "                   [--time-scale X] [--json] [--powerups [--coins N]]\n"
                 "       kelvast-sim --all [--matches N] [--seed S] [--frame SECONDS] [--json] [--powerups [--coins N]]\n");
}

bool ParseBehaviour(const std::string& name, std::optional<AIMatchBehaviour>& out) {
    if (name == "auto") {
        out.reset();
        return true;
    }
    for (int i = 0; i < AI_MATCH_BEHAVIOUR_COUNT; ++i) {
        auto b = static_cast<AIMatchBehaviour>(i);
        if (name == AIMatchBehaviourName(b)) {
            out = b;
            return true;
        }
    }
    return false;
}

// Frames shorter than this would take ages of wall time to reach a match's end (1e-30 never does);
// longer ones skip whole turns.
constexpr float MIN_FRAME = 0.001f, MAX_FRAME = 1.f;

// Whole option values only ("3abc" and "99999999999" are refused, not read as 3 or wrapped).
template <class I>
bool IntOption(const char* name, const char* text, long long min, long long max, I& out) {
    long long v = 0;
    if (!engine::ParseInt(text, v) || v < min || v > max) {
        std::fprintf(stderr, "kelvast-sim: %s needs a whole number from %lld to %lld, not '%s'\n", name, min, max, text);
        return false;
    }
    out = static_cast<I>(v);
    return true;
}

bool FloatOption(const char* name, const char* text, float min, float max, float& out) {
    double v = 0;
    if (!engine::ParseFloat(text, v) || !std::isfinite(v) || v < min || v > max) {
        std::fprintf(stderr, "kelvast-sim: %s needs a number from %g to %g, not '%s'\n", name, double(min), double(max),
                     text);
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kelvast-sim: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--json") {
            o.json = true;
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--powerups") {
            o.powerups = true;
        } else if (a == "--coins") {
            if (!(v = next("--coins")) || !IntOption("--coins", v, 0, INT_MAX, o.coins)) return false;
        } else if (a == "--matches") {
            if (!(v = next("--matches")) || !IntOption("--matches", v, 1, 10000000, o.matches)) return false;
        } else if (a == "--behaviour") {
            if (!(v = next("--behaviour"))) return false;
            o.behaviour = v;
        } else if (a == "--player") {
            if (!(v = next("--player"))) return false;
            o.player = v;
        } else if (a == "--seed") {
            long long seed = 0;
            if (!(v = next("--seed")) || !IntOption("--seed", v, 0, UINT32_MAX, seed)) return false;
            o.seed = static_cast<uint32_t>(seed);
        } else if (a == "--data-dir") {
            if (!(v = next("--data-dir"))) return false;
            o.dataDir = v;
        } else if (a == "--frame") {
            if (!(v = next("--frame")) || !FloatOption("--frame", v, MIN_FRAME, MAX_FRAME, o.frame)) return false;
        } else if (a == "--time-scale") {
            if (!(v = next("--time-scale")) || !FloatOption("--time-scale", v, 0.01f, 1000.f, o.timeScale)) return false;
        } else if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "kelvast-sim: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

int ShipsAfloat(GridPlayer* board) {
    int n = 0;
    if (!board) return 0;
    for (auto& ref : board->ShipsInGame)
        if (ShipInGame* s = ref.Get(); s && !s->_Sunk) ++n;
    return n;
}

double Mean(const std::vector<int>& v) {
    if (v.empty()) return 0;
    double s = 0;
    for (int x : v) s += x;
    return s / static_cast<double>(v.size());
}

double Median(std::vector<int> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Plays opt.matches matches on a fresh engine and store; `forced` overrides the behaviour the record
// would choose.
Summary Run(const Options& opt, std::optional<AIMatchBehaviour> forced, sim::BotKind bot) {
    engine::EngineConfig config;
    config.dataDir = opt.dataDir;
    config.seed = opt.seed ? opt.seed : 1;
    config.inMemoryPrefs = opt.dataDir.empty();
    DataAccess::ResetRunState();
    engine::Engine eng(config);
    if (!opt.dataDir.empty() && engine::Prefs::Mode() != engine::PrefsMode::Saving) {
        // The run was asked to record into that folder; playing on without saving would report success
        // for a record that is not there (the reason is in the log above).
        std::fprintf(stderr, "kelvast-sim: %s\n",
                     engine::Prefs::Mode() == engine::PrefsMode::InUse
                         ? ("the data folder " + opt.dataDir + " is in use by another copy of the game or the simulator").c_str()
                         : ("cannot save into the data folder " + opt.dataDir).c_str());
        std::exit(1);
    }
    int failedSaves = 0;
    const int saveHook = engine::Log::AddHook([&failedSaves](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error && line.rfind("[Prefs.Save]", 0) == 0) ++failedSaves;
    });
    eng.renderEnabled = false;
    engine::Time::SetTimeScale(opt.timeScale);

    MatchObjects m = MatchSetup::Build(eng.world());
    auto* botObject = eng.world().Create("Bot");
    auto* simBot = botObject->AddComponent<sim::SimBot>();
    simBot->player = m.localPlayer;
    simBot->kind = bot;

    if (opt.powerups) {
        // Headless there is no analytics service to wait for.
        PowerUp::IsServiceInitialized() = [] { return true; };
        // No counter on screen: sink rewards are credited the moment they are won.
        CoinTextUpdater::InstallMatchHooks();
        {
            engine::World::BuildScope scope(eng.world());
            auto* buyer = botObject->AddComponent<sim::PowerUpBot>();
            buyer->player = m.localPlayer;
            buyer->shooter = simBot;
            buyer->buttons = sim::PowerUpBot::MakeButtons(eng.world(), m.matchRoot.Get());
        }
        DataAccess::SetCurrentCoins(opt.coins);
    }
    const int coinsAtStart = DataAccess::CurrentCoins();

    bool started = false, over = false;
    double startTime = 0, endTime = 0;
    engine::Subscription onStart(MatchController::OnMatchStart, [&] {
        started = true;
        startTime = engine::Time::time();
    });
    engine::Subscription onOver(MatchController::OnMatchOver, [&] {
        over = true;
        endTime = engine::Time::time();
    });

    const double capSeconds = 4 * 3600.0;  // a match that has not ended by then is reported as unfinished
    std::vector<MatchResult> results;
    results.reserve(size_t(opt.matches));
    const auto wallStart = std::chrono::steady_clock::now();

    for (int i = 0; i < opt.matches; ++i) {
        if (!MatchSetup::DealRandomFleets(*m.placement)) {
            std::fprintf(stderr, "kelvast-sim: no fleet could be laid out\n");
            std::exit(1);
        }
        DataAccess::GenerateNewRandomOpponent();
        started = over = false;
        m.matchRoot->SetActive(true);
        bool behaviourSet = false;
        const double limit = engine::Time::time() + capSeconds;
        MatchResult r;
        while (!over && engine::Time::time() < limit) {
            eng.Step(opt.frame);
            if (started && !behaviourSet) {
                if (forced) m.aiPlayer->SetAIBehaviour(*forced);
                r.behaviour = AIMatchBehaviourName(m.aiPlayer->AIBehaviour());
                behaviourSet = true;
            }
            if (started && !over && !r.waterGone && !m.aiBoard->AnyUnoccupiedUnreveiled()) r.waterGone = true;
        }
        r.finished = over;
        r.playerWon = m.controller->LocalWinner;
        r.playerShots = m.localPlayer->shotsFired;
        r.computerShots = m.aiPlayer->shotsFired;
        r.computerBombs = m.aiPlayer->bombsFired;
        r.winnerShipsLeft = ShipsAfloat(r.playerWon ? m.aiBoard.Get() : m.localBoard.Get());
        r.gameSeconds = endTime - startTime;
        results.push_back(r);
        m.matchRoot->SetActive(false);
        eng.Step(opt.frame);  // the match layer's objects go away at the end of a frame
    }
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    if (!engine::Prefs::Save() && !opt.dataDir.empty()) ++failedSaves;
    engine::Log::RemoveHook(saveHook);
    engine::Time::SetTimeScale(1.f);

    Summary s;
    s.failedSaves = failedSaves;
    s.played = static_cast<int>(results.size());
    s.atomicBombUsed = m.controller->atomicBombUsed;
    s.shieldUsed = m.controller->shieldUsed;
    s.radarUsed = m.controller->radarUsed;
    s.coinsStart = coinsAtStart;
    s.coinsEnd = DataAccess::CurrentCoins();
    double gameSeconds = 0, bombs = 0;
    for (const MatchResult& r : results) {
        if (!r.finished) continue;
        ++s.finished;
        (r.playerWon ? s.playerWins : s.computerWins)++;
        s.playerShots.push_back(r.playerShots);
        s.computerShots.push_back(r.computerShots);
        s.shipsLeft[r.winnerShipsLeft]++;
        s.behaviours[r.behaviour]++;
        gameSeconds += r.gameSeconds;
        bombs += r.computerBombs;
        if (r.waterGone) {
            ++s.waterGone;
            if (!r.playerWon) ++s.computerWinsAfterWaterGone;
        }
    }
    s.meanSeconds = s.finished ? gameSeconds / s.finished : 0;
    s.bombsPerMatch = s.finished ? bombs / s.finished : 0;
    s.msPerMatch = wallMs / static_cast<double>(std::max<size_t>(results.size(), 1));
    DataAccess::ResetRunState();
    return s;
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

engine::Json ToJson(const Summary& s, const std::string& bot, const Options& opt) {
    engine::Json j;
    j["matches"] = s.finished;
    j["unfinished"] = s.played - s.finished;
    j["player_wins"] = s.playerWins;
    j["computer_wins"] = s.computerWins;
    engine::Json left = engine::Json::object();
    for (auto& [count, n] : s.shipsLeft) left[std::to_string(count)] = n;
    j["winner_ships_left"] = left;
    j["mean_game_seconds"] = s.meanSeconds;
    j["wall_ms_per_match"] = s.msPerMatch;
    j["player_shots_mean"] = Mean(s.playerShots);
    j["player_shots_median"] = Median(s.playerShots);
    j["computer_shots_mean"] = Mean(s.computerShots);
    j["computer_shots_median"] = Median(s.computerShots);
    j["computer_bombs_mean"] = s.bombsPerMatch;
    j["computer_water_gone"] = s.waterGone;
    j["computer_wins_after_water_gone"] = s.computerWinsAfterWaterGone;
    engine::Json bj = engine::Json::object();
    for (auto& [name, n] : s.behaviours) bj[name] = n;
    j["behaviours"] = bj;
    j["bot"] = bot;
    j["seed"] = opt.seed ? opt.seed : 1;
    j["frame"] = opt.frame;
    if (opt.powerups) {
        engine::Json pj;
        pj["atomic_bomb"] = s.atomicBombUsed;
        pj["shield"] = s.shieldUsed;
        pj["radar"] = s.radarUsed;
        j["powerups_used"] = pj;
        j["coins_start"] = s.coinsStart;
        j["coins_end"] = s.coinsEnd;
    }
    return j;
}

void PrintOne(const Summary& s, const Options& opt, bool forced) {
    std::printf("kelvast-sim: %d matches, behaviour %s, player bot %s, seed %u, frame %.4g s x%.3g\n", s.played,
                opt.behaviour.c_str(), opt.player.c_str(), opt.seed ? opt.seed : 1, opt.frame, opt.timeScale);
    std::printf("  finished           %d (unfinished %d)\n", s.finished, s.played - s.finished);
    std::printf("  player wins        %d (%.1f %%)\n", s.playerWins, Percent(s.playerWins, s.finished));
    std::printf("  computer wins      %d (%.1f %%)\n", s.computerWins, Percent(s.computerWins, s.finished));
    std::printf("  player shots       mean %.1f, median %.1f\n", Mean(s.playerShots), Median(s.playerShots));
    std::printf("  computer shots     mean %.1f, median %.1f\n", Mean(s.computerShots), Median(s.computerShots));
    std::printf("  computer bombs     %.2f per match\n", s.bombsPerMatch);
    std::printf("  winner ships left ");
    for (auto& [count, n] : s.shipsLeft) std::printf(" %d:%d", count, n);
    std::printf("\n");
    std::printf("  water gone         %d matches ran the computer's board out of unrevealed water (computer won %d)\n",
                s.waterGone, s.computerWinsAfterWaterGone);
    if (s.behaviours.size() > 1 || !forced) {
        std::printf("  behaviours        ");
        for (auto& [name, n] : s.behaviours) std::printf(" %s:%d", name.c_str(), n);
        std::printf("\n");
    }
    if (opt.powerups)
        std::printf("  power-ups used     atomic bomb %d, shield %d, radar %d (coins %d -> %d)\n", s.atomicBombUsed,
                    s.shieldUsed, s.radarUsed, s.coinsStart, s.coinsEnd);
    std::printf("  mean match length  %.1f game seconds\n", s.meanSeconds);
    std::printf("  wall time          %.2f ms per match\n", s.msPerMatch);
}

// Every behaviour against every bot, one line each.
int RunAll(const Options& opt) {
    engine::Json all = engine::Json::array();
    if (!opt.json) {
        std::printf("kelvast-sim --all: %d matches per line, seed %u, frame %.4g s\n", opt.matches,
                    opt.seed ? opt.seed : 1, opt.frame);
        std::printf("%-14s %-6s %7s %7s | %-52s | %6s %6s %6s %6s | %9s\n", "behaviour", "bot", "player", "comp.",
                    "winner's ships left  1 2 3 4 5 6 7 8 9 10 (matches)", "shots", "shots", "bombs", "game", "water");
        std::printf("%-14s %-6s %7s %7s | %-52s | %6s %6s %6s %6s | %9s\n", "", "", "wins %", "wins %", "",
                    "player", "comp.", "comp.", "secs", "gone/CW");
    }
    for (const char* botName : {"random", "hunt"}) {
        sim::BotKind bot;
        sim::ParseBotKind(botName, bot);
        for (int b = 0; b < AI_MATCH_BEHAVIOUR_COUNT; ++b) {
            auto behaviour = static_cast<AIMatchBehaviour>(b);
            Summary s = Run(opt, behaviour, bot);
            if (opt.json) {
                engine::Json j = ToJson(s, botName, opt);
                j["behaviour"] = AIMatchBehaviourName(behaviour);
                all.push_back(j);
                continue;
            }
            std::string left;
            for (int k = 1; k <= 10; ++k) {
                auto it = s.shipsLeft.find(k);
                left += ' ';
                left += std::to_string(it == s.shipsLeft.end() ? 0 : it->second);
            }
            std::printf("%-14s %-6s %7.1f %7.1f | %-52s | %6.1f %6.1f %6.2f %6.0f | %4d/%-4d\n",
                        AIMatchBehaviourName(behaviour), botName, Percent(s.playerWins, s.finished),
                        Percent(s.computerWins, s.finished), left.c_str(), Mean(s.playerShots), Mean(s.computerShots),
                        s.bombsPerMatch, s.meanSeconds, s.waterGone, s.computerWinsAfterWaterGone);
            if (s.finished != s.played) std::printf("  (%d unfinished)\n", s.played - s.finished);
        }
    }
    if (opt.json) std::printf("%s\n", all.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--fair-stats") == 0) return sim::RunFairStats(argc, argv);
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        Usage();
        return 2;
    }
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    if (opt.all) {
        if (!opt.dataDir.empty()) {
            std::fprintf(stderr, "kelvast-sim: --all plays on fresh in-memory stores; --data-dir does not apply\n");
            return 2;
        }
        return RunAll(opt);
    }
    std::optional<AIMatchBehaviour> forced;
    if (!ParseBehaviour(opt.behaviour, forced)) {
        std::fprintf(stderr, "kelvast-sim: unknown behaviour %s\n", opt.behaviour.c_str());
        return 2;
    }
    sim::BotKind bot;
    if (!sim::ParseBotKind(opt.player, bot)) {
        std::fprintf(stderr, "kelvast-sim: unknown player bot %s (random or hunt)\n", opt.player.c_str());
        return 2;
    }
    Summary s = Run(opt, forced, bot);
    if (opt.json) std::printf("%s\n", ToJson(s, opt.player, opt).dump().c_str());
    else PrintOne(s, opt, forced.has_value());
    if (s.failedSaves > 0) {
        std::fprintf(stderr, "kelvast-sim: %d saves into %s failed; the record there is incomplete\n", s.failedSaves,
                     opt.dataDir.c_str());
        return 1;
    }
    return 0;
}
