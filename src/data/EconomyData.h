#pragma once
// The economy table: coins paid for sinking ships, the end-of-match rewards and the power-up prices.
//
// Where the numbers come from, first that works:
//   1. the active remote-configuration value "Economy" (a text that yields a table is also kept in
//      "Economy.json" in the data directory);
//   2. the kept "Economy.json" from an earlier run;
//   3. the packaged text asset "Economy";
//   4. the defaults of the records below.
// A remote text that parses but carries no table falls to the defaults (as the remote side asked for no
// table), but it never replaces the kept copy. A text that is not JSON, not an object, has a member of
// the wrong type (a null group included) or a number that does not fit 32 bits is unreadable as a whole,
// and so is a table with a value out of range: every reward and price lies in 0 .. MAX_ECONOMY_VALUE and
// the multiplier in 0 .. MAX_REWARDED_MULTIPLIER (a negative price would pay the buyer; with these
// bounds a whole match's reward, multiplied, stays far inside 32 bits).
//
// The table is loaded on the first query and kept for the run. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "data/AttackType.h"

namespace Kelvast {

struct SinkShipReward {
    int shipX1 = 100;
    int shipX2 = 50;
    int shipX3 = 25;
    int shipX4 = 10;

    SinkShipReward() = default;
    SinkShipReward(int shipX1, int shipX2, int shipX3, int shipX4)
        : shipX1(shipX1), shipX2(shipX2), shipX3(shipX3), shipX4(shipX4) {}
    bool operator==(const SinkShipReward&) const = default;
};

struct FinalRewards {
    int enemyShipDestroyed = 0;
    int alliedShipSaved = 50;
    int victoryBonus = 100;
    int rewardedMultiplier = 2;

    FinalRewards() = default;
    FinalRewards(int enemyShipDestroyed, int alliedShipSaved, int victoryBonus, int rewardedMultiplier)
        : enemyShipDestroyed(enemyShipDestroyed),
          alliedShipSaved(alliedShipSaved),
          victoryBonus(victoryBonus),
          rewardedMultiplier(rewardedMultiplier) {}
    bool operator==(const FinalRewards&) const = default;
};

struct PowerUpPrices {
    int bomb = 200;
    int shield = 300;
    int radar = 400;

    PowerUpPrices() = default;
    PowerUpPrices(int bomb, int shield, int radar) : bomb(bomb), shield(shield), radar(radar) {}
    bool operator==(const PowerUpPrices&) const = default;
};

struct EconomyData {
    SinkShipReward sinkShipReward;
    FinalRewards finalRewards;
    PowerUpPrices powerUpPrices;

    EconomyData() = default;
    EconomyData(SinkShipReward sinkShipReward, FinalRewards finalRewards, PowerUpPrices powerUpPrices)
        : sinkShipReward(sinkShipReward), finalRewards(finalRewards), powerUpPrices(powerUpPrices) {}
    bool operator==(const EconomyData&) const = default;
};

// The outer object of the text; its one member may be absent, which leaves no table.
struct EconomyDataWrapper {
    std::optional<Kelvast::EconomyData> EconomyData;

    EconomyDataWrapper() = default;
    explicit EconomyDataWrapper(std::optional<Kelvast::EconomyData> economyData)
        : EconomyData(std::move(economyData)) {}
};

template <class V>
void VisitFields(SinkShipReward& r, V&& v) {
    v("shipX1", r.shipX1);
    v("shipX2", r.shipX2);
    v("shipX3", r.shipX3);
    v("shipX4", r.shipX4);
}
template <class V>
void VisitFields(FinalRewards& r, V&& v) {
    v("enemyShipDestroyed", r.enemyShipDestroyed);
    v("alliedShipSaved", r.alliedShipSaved);
    v("victoryBonus", r.victoryBonus);
    v("rewardedMultiplier", r.rewardedMultiplier);
}
template <class V>
void VisitFields(PowerUpPrices& r, V&& v) {
    v("bomb", r.bomb);
    v("shield", r.shield);
    v("radar", r.radar);
}
template <class V>
void VisitFields(EconomyData& r, V&& v) {
    v("sinkShipReward", r.sinkShipReward);
    v("finalRewards", r.finalRewards);
    v("powerUpPrices", r.powerUpPrices);
}

inline constexpr int MAX_ECONOMY_VALUE = 1000000;
inline constexpr int MAX_REWARDED_MULTIPLIER = 100;

// Whether every value of the table is in its range (above); false names the first one that is not.
bool IsValidEconomy(const EconomyData& table, std::string* firstBad = nullptr);

// Reads a table text over the defaults. nullopt when the text is unreadable (see above); a readable text
// without an "EconomyData" member, or with it null, gives a wrapper that holds no table.
std::optional<EconomyDataWrapper> ParseEconomyText(std::string_view text);

// The one economy table of the run. DataAccess forwards its economy queries here.
class EconomyTable {
public:
    static constexpr const char* REMOTE_ECONOMY = "Economy";
    static constexpr const char* PERSISTENT_ECONOMY_JSON = "Economy.json";
    static constexpr const char* INITIAL_ECONOMY_JSON = "Economy";

    // Loads (or reloads) the table from the sources above; afterwards a table is always held.
    static void LoadEconomyData();

    // Every query loads the table first when none is held, so none of them can fail.
    // shipType is the size of the sunk ship, 1 to 4; anything else pays 0.
    static int GetSinkShipReward(int shipType);
    static int GetEnemyShipDestroyedReward();
    static int GetAlliedShipSavedReward();
    static int GetVictoryBonusReward();
    static int GetRewardedMultiplier();
    // ATOMIC: bomb, SHIELD: shield, RADAR: radar; BASIC and anything else cost 0.
    static int GetPowerUpPrice(AttackType powerUpType);

    // The table held, or null before the first load.
    static const EconomyData* _EconomyData();

    // Forgets the held table, as at the start of a run (tests).
    static void Reset();

private:
    static const EconomyData& Table();
    static void SaveEconomyDataToLocal(const std::string& jsonData);
    static void LoadEconomyDataFromLocal();
};

}  // namespace Kelvast
