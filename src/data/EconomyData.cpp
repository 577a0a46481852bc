/*
 * Keeps the run's one economy table in a single optional and fills it from the remote value, a
 * local text or the built-in defaults. Each reward or price query goes through Table(), which
 * loads on demand, so callers need no loading step of their own. A text from any source passes
 * ParseEconomyText, which fills a fresh table and checks its ranges before the held one is set. A
 * remote text that yields a table is also written to disk exactly as received, for later runs
 * without a usable remote value.
 */
#include "data/EconomyData.h"

#include <memory>
#include <thread>

#include "engine/DataFiles.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "services/RemoteConfigService.h"

namespace Kelvast {

namespace {

// An empty optional means "not loaded yet" and is what makes Table() load. As a function-local
// static it is built on the first call, whatever the order in which other statics are initialised.
std::optional<EconomyData>& Held() {
    static std::optional<EconomyData> table;
    return table;
}

// DataFiles reports why a write failed only in the log; take its line as the failure's message.
// Only lines of this thread count, and the state is shared so a late hook call on another thread
// never touches a finished stack frame.
class DataFilesFailure {
public:
    DataFilesFailure() : state_(std::make_shared<State>()) {
        // Set before the hook is installed, so the hook never compares against an unset thread id.
        state_->thread = std::this_thread::get_id();
        auto state = state_;
        hook_ = engine::Log::AddHook([state](engine::LogLevel level, const std::string& line) {
            if (level != engine::LogLevel::Error || std::this_thread::get_id() != state->thread) return;
            // Keeps the first matching line only; rfind at position 0 is a prefix test. A line
            // "[DataFiles.X] disk full" would leave "disk full", as the 2 skips the bracket and
            // the space.
            if (!state->message.empty() || line.rfind("[DataFiles.", 0) != 0) return;
            auto tagEnd = line.find("] ");
            state->message = tagEnd == std::string::npos ? line : line.substr(tagEnd + 2);
        });
    }
    ~DataFilesFailure() { engine::Log::RemoveHook(hook_); }
    // A copy would remove the same hook a second time in its destructor.
    DataFilesFailure(const DataFilesFailure&) = delete;
    DataFilesFailure& operator=(const DataFilesFailure&) = delete;

    std::string Message() const { return state_->message.empty() ? "unknown write failure" : state_->message; }

private:
    struct State {
        std::thread::id thread;
        std::string message;
    };
    std::shared_ptr<State> state_;
    int hook_;
};

}  // namespace

bool IsValidEconomy(const EconomyData& table, std::string* firstBad) {
    bool ok = true;
    // Both bounds are inclusive. After the first failure the later checks return at once, so bomb
    // = -5 together with radar = 2000000 reports only "powerUpPrices.bomb = -5". firstBad stays
    // untouched when the table is valid.
    auto check = [&](const char* name, int value, int max) {
        if (!ok || (value >= 0 && value <= max)) return;
        ok = false;
        if (firstBad) *firstBad = std::string(name) + " = " + std::to_string(value);
    };
    const SinkShipReward& r = table.sinkShipReward;
    check("sinkShipReward.shipX1", r.shipX1, MAX_ECONOMY_VALUE);
    check("sinkShipReward.shipX2", r.shipX2, MAX_ECONOMY_VALUE);
    check("sinkShipReward.shipX3", r.shipX3, MAX_ECONOMY_VALUE);
    check("sinkShipReward.shipX4", r.shipX4, MAX_ECONOMY_VALUE);
    const FinalRewards& f = table.finalRewards;
    check("finalRewards.enemyShipDestroyed", f.enemyShipDestroyed, MAX_ECONOMY_VALUE);
    check("finalRewards.alliedShipSaved", f.alliedShipSaved, MAX_ECONOMY_VALUE);
    check("finalRewards.victoryBonus", f.victoryBonus, MAX_ECONOMY_VALUE);
    check("finalRewards.rewardedMultiplier", f.rewardedMultiplier, MAX_REWARDED_MULTIPLIER);
    const PowerUpPrices& p = table.powerUpPrices;
    check("powerUpPrices.bomb", p.bomb, MAX_ECONOMY_VALUE);
    check("powerUpPrices.shield", p.shield, MAX_ECONOMY_VALUE);
    check("powerUpPrices.radar", p.radar, MAX_ECONOMY_VALUE);
    return ok;
}

// Callers must tell three results apart: nullopt (unreadable or refused), a wrapper without a
// table, and a wrapper with one.
std::optional<EconomyDataWrapper> ParseEconomyText(std::string_view text) {
    engine::Json j;
    if (!engine::ParseJson(text, j, "the economy table") || !j.is_object()) return std::nullopt;
    EconomyDataWrapper wrapper;
    auto it = j.find("EconomyData");
    // A null member is a null reference to the table: the same as no member.
    if (it == j.end() || it->is_null()) return wrapper;
    // Starts from the defaults, so a text that gives only a bomb price of 150 still has shield at
    // 300 and radar at 400.
    EconomyData table;
    if (!engine::FillFromJson(*it, table)) return std::nullopt;
    if (std::string bad; !IsValidEconomy(table, &bad)) {
        engine::Log::Warning("[EconomyData] a table with a value out of range (" + bad + ") is refused");
        return std::nullopt;
    }
    wrapper.EconomyData = table;
    return wrapper;
}

void EconomyTable::LoadEconomyData() {
    // Emptied first, so a reload that finds nothing usable ends with the defaults and not with the
    // previous table. A pointer or reference to the table must not be kept across this call.
    Held().reset();
    std::string source;
    bool fromRemote = false;
    auto remote = Orvanta::Services::RemoteConfigService::GetValue(REMOTE_ECONOMY);
    // An empty remote text is treated like an absent value and leads to the local sources.
    if (remote.exists && !remote.stringValue.empty()) {
        if (auto wrapper = ParseEconomyText(remote.stringValue)) {
            Held() = wrapper->EconomyData;
            // Only a text that yields a table may replace the kept copy: a readable text without one
            // would otherwise destroy the last good table for every later offline run.
            if (Held()) SaveEconomyDataToLocal(remote.stringValue);
            source = "from Firebase";
            // Set for a readable text even when it holds no table; the local sources are then
            // skipped and the defaults below apply. An unreadable text leaves it false.
            fromRemote = true;
        }
    }
    if (!fromRemote) {
        engine::Log::Info("Error al cargar datos de Economy desde Firebase, cargando desde local...");
        LoadEconomyDataFromLocal();
        source = "locally";
    }
    if (Held()) return;
    engine::Log::Warning("ECONOMY DATA BROKEN: Data loaded " + source + ". Applying default configuration.");
    // Guarantees that a table is held on return, which Table() relies on. The defaults are not
    // written to disk, so they never replace a kept copy.
    Held() = EconomyData();
}

void EconomyTable::SaveEconomyDataToLocal(const std::string& jsonData) {
    std::string path = engine::DataFiles::PathOf(PERSISTENT_ECONOMY_JSON);
    // Must exist before WriteAll, because the reason is logged during that call. A failed write is
    // only reported; the table already held stays in use for this run.
    DataFilesFailure failure;
    if (!engine::DataFiles::WriteAll(PERSISTENT_ECONOMY_JSON, jsonData)) {
        engine::Log::Error("Error al guardar datos de Economy en el archivo local: " + failure.Message());
        return;
    }
    engine::Log::Info("Datos de Economy guardados en: " + path);
}

void EconomyTable::LoadEconomyDataFromLocal() {
    std::optional<std::string> text;
    if (engine::DataFiles::Exists(PERSISTENT_ECONOMY_JSON)) {
        // A kept copy that cannot be read (logged by DataFiles) counts as a broken one.
        text = engine::DataFiles::ReadAll(PERSISTENT_ECONOMY_JSON);
        engine::Log::Info("Cargando datos desde almacenamiento persistente.");
    } else {
        // Probe first: a missing asset has its own message here.
        if (!engine::Resources::Resolve(INITIAL_ECONOMY_JSON)) {
            engine::Log::Error("No se encontró el archivo JSON inicial en Resources.");
            return;
        }
        text = engine::Resources::LoadText(INITIAL_ECONOMY_JSON);
        engine::Log::Info("Cargando datos desde Resources (archivo inicial).");
    }
    if (!text) return;
    // A text that fails to parse or has no table leaves nothing held, and LoadEconomyData then
    // applies the defaults.
    if (auto wrapper = ParseEconomyText(*text)) Held() = wrapper->EconomyData;
}

const EconomyData& EconomyTable::Table() {
    if (!Held()) LoadEconomyData();
    // The dereference is valid because LoadEconomyData always leaves a table held. The reference
    // lasts only until the next reload or Reset.
    return *Held();
}

int EconomyTable::GetSinkShipReward(int shipType) {
    const SinkShipReward& r = Table().sinkShipReward;
    // Smaller ships pay more by default: size 1 gives 100 coins, size 4 gives 10.
    switch (shipType) {
        case 1: return r.shipX1;
        case 2: return r.shipX2;
        case 3: return r.shipX3;
        case 4: return r.shipX4;
        default: return 0;
    }
}

int EconomyTable::GetEnemyShipDestroyedReward() { return Table().finalRewards.enemyShipDestroyed; }
int EconomyTable::GetAlliedShipSavedReward() { return Table().finalRewards.alliedShipSaved; }
int EconomyTable::GetVictoryBonusReward() { return Table().finalRewards.victoryBonus; }
int EconomyTable::GetRewardedMultiplier() { return Table().finalRewards.rewardedMultiplier; }

int EconomyTable::GetPowerUpPrice(AttackType powerUpType) {
    const PowerUpPrices& p = Table().powerUpPrices;
    // The bomb price belongs to ATOMIC; a type without a price of its own costs 0.
    switch (powerUpType) {
        case AttackType::ATOMIC: return p.bomb;
        case AttackType::SHIELD: return p.shield;
        case AttackType::RADAR: return p.radar;
        default: return 0;
    }
}

// Unlike the queries, this does not trigger a load, so it can be used to see whether a table is
// held.
const EconomyData* EconomyTable::_EconomyData() { return Held() ? &*Held() : nullptr; }

// The next query runs the whole source search again.
void EconomyTable::Reset() { Held().reset(); }

}  // namespace Kelvast
