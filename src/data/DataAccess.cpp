/*
 * Keeps the player's lasting data in engine::Prefs and the data of the current run in one
 * RunState. Catalogues load on first use, and loading them also unlocks the free items; stored
 * identifiers are checked against them when read, not when written. SetCurrentCoins handles a
 * balance change in a fixed order: it tells the listeners, counts a decrease as spending, then
 * stores the value. Economy figures are passed on from EconomyTable, and ResetRunState drops the
 * run's data without touching the preferences.
 */
#include "data/DataAccess.h"

#include "data/EconomyData.h"
#include <algorithm>
#include <climits>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "data/KelvastEvents.h"

namespace Kelvast {

using engine::Prefs;

namespace {

// An empty optional means not loaded or not generated yet, which differs from a catalogue that
// loaded with no items. The two stored flags are needed because the fleet getters fill the
// pointers by themselves.
struct RunState {
    std::optional<UserInfo> opponent;
    std::optional<std::vector<AvatarInfo>> avatars;
    std::optional<std::vector<ShipInfo>> ships;
    ShipDataList aiShips;
    ShipDataList localShips;
    bool aiShipsStored = false;
    bool localShipsStored = false;
};

// The function-local static is built on the first call, so it is ready even for code that runs
// during static initialisation.
RunState& S() {
    static RunState s;
    return s;
}

// A missing key reads as false, and so does a stored number other than 1.
bool ReadFlag(const std::string& key) { return Prefs::GetInt(key, 0) == 1; }
void WriteFlag(const std::string& key, bool on) { Prefs::SetInt(key, on ? 1 : 0); }

// Null comes back only for an empty list; with five items, ids -1 and 5 both give item 0. The
// pointer leads into the list itself, so it is good only until that list is changed or
// ResetRunState drops it.
template <class Item>
const Item* CheckedItem(std::vector<Item>& list, int id, const char* what) {
    if (list.empty()) return nullptr;
    if (id < 0 || id >= static_cast<int>(list.size())) {
        engine::Log::Warning(std::string("[DataAccess] WARNING: ") + what + " " + std::to_string(id) +
                             " is not in the catalogue; using " + what + " 0");
        return &list[0];
    }
    return &list[static_cast<size_t>(id)];
}

int CheckedStoredId(const char* key, size_t count, const char* what) {
    int id = Prefs::GetInt(key, 0);
    // An empty catalogue offers nothing to check against, so the stored id is returned as it is. A
    // bad id is replaced only in the result; the preference keeps it.
    if (count > 0 && (id < 0 || id >= static_cast<int>(count))) {
        engine::Log::Warning(std::string("[DataAccess] WARNING: the stored ") + what + " " + std::to_string(id) +
                             " is not in the catalogue; using " + what + " 0");
        return 0;
    }
    return id;
}

}  // namespace

std::string DataAccess::ItemKey(const char* base, int id) { return std::string(base) + "_" + std::to_string(id); }

// Counts UTF-8 characters rather than bytes and cuts where the first surplus character starts, so
// no character is split. With a limit of 3, a text of two one-byte letters, a two-byte letter and
// another one-byte letter is cut at byte 4 and keeps three whole characters.
std::string DataAccess::BoundedName(std::string text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte (10xxxxxx).
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > MAX_NAME_LENGTH) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Player and opponent

UserInfo DataAccess::PlayerInfo() {
    UserInfo info;
    // HasKey decides, not the text: a stored empty name is kept, and the default is used only when
    // no name was ever saved. The limit applies to both.
    info.Name = BoundedName(Prefs::HasKey(PP_PlayerName) ? Prefs::GetString(PP_PlayerName)
                                                         : MatchServices::GetText("default_username"));
    info.AvatarID = GetCurrentAvatarID();
    info.AvatarShipID = GetCurrentShipID();
    return info;
}

void DataAccess::SavePlayerInfo(const UserInfo& playerInfo) {
    // Held to the end of the function, so that the saves inside the two setters and the one below
    // count as one commit.
    Prefs::Group oneCommit;
    Prefs::SetString(PP_PlayerName, BoundedName(playerInfo.Name));
    SetCurrentAvatar(playerInfo.AvatarID);
    SetCurrentShip(playerInfo.AvatarShipID);
    Prefs::Save();
}

const std::optional<UserInfo>& DataAccess::OpponentInfo() { return S().opponent; }

// The opponent lives only in the run state: OpponentInfo is empty before the first call and again
// after ResetRunState.
void DataAccess::GenerateNewRandomOpponent() {
    UserInfo info;
    info.Name = Screens::GetRandomFakeOpponentName();
    info.AvatarID = engine::Random::Range(0, static_cast<int>(AvatarItemsInfos().size()));
    info.AvatarShipID = engine::Random::Range(0, static_cast<int>(ShipItemsInfos().size()));
    S().opponent = info;
}

// ---------------------------------------------------------------------------------------------------
// Catalogues and cosmetics

std::vector<AvatarInfo>& DataAccess::AvatarItemsInfos() {
    // A failed load is remembered too: its empty list fills the optional, so the error is not
    // logged again at every access. The loader must not call this accessor, because the optional
    // is still empty while it runs and the two would recurse.
    if (!S().avatars) S().avatars = LoadAvatarItems();
    return *S().avatars;
}

std::vector<ShipInfo>& DataAccess::ShipItemsInfos() {
    if (!S().ships) S().ships = LoadShipItems();
    return *S().ships;
}

std::vector<AvatarInfo> DataAccess::LoadAvatarItems() {
    std::vector<AvatarInfo> list;
    auto json = engine::Resources::LoadJson(AVATARS_ASSET);
    if (!json || !ParseAvatarCatalogue(*json, list)) {
        engine::Log::Error("[DataAccess.LoadAvatarItems] ERROR: avatar data asset \"Avatars/AvatarsData\" not found");
        return {};
    }
    if (list.empty()) engine::Log::Error("[DataAccess.LoadAvatarItems] ERROR: avatar data asset \"Avatars/AvatarsData\" lists no avatars");
    // IsAvataUnlocked looks at the flag and not at the price, so free items need the flag written.
    // It is set again at each load, which also covers an item that has become free since the last
    // one.
    for (const AvatarInfo& a : list)
        if (a.Price == 0) SetAvatarUnlocked(a.Id, true);
    return list;
}

std::vector<ShipInfo> DataAccess::LoadShipItems() {
    std::vector<ShipInfo> list;
    auto json = engine::Resources::LoadJson(SHIPS_ASSET);
    if (!json || !ParseShipCatalogue(*json, list)) {
        engine::Log::Error("[DataAccess.LoadShipItems] ERROR: ship data asset \"Ships/ShipsData\" not found");
        return {};
    }
    if (list.empty()) engine::Log::Error("[DataAccess.LoadShipItems] ERROR: ship data asset \"Ships/ShipsData\" lists no ship skins");
    for (const ShipInfo& s : list)
        if (s.Price == 0) SetShipUnlocked(s.Id, true);
    return list;
}

const AvatarInfo* DataAccess::AvatarItemAt(int id) { return CheckedItem(AvatarItemsInfos(), id, "avatar"); }
const ShipInfo* DataAccess::ShipItemAt(int id) { return CheckedItem(ShipItemsInfos(), id, "ship skin"); }

// Reading the current id can load the catalogue, since its size is the limit for the check.
int DataAccess::GetCurrentAvatarID() { return CheckedStoredId(PP_Avatar, AvatarItemsInfos().size(), "avatar"); }
// The index is stored unchecked; the getter deals with one that is out of range.
void DataAccess::SetCurrentAvatar(int index) {
    Prefs::SetInt(PP_Avatar, index);
    Prefs::Save();
}
int DataAccess::GetCurrentShipID() { return CheckedStoredId(PP_Ship, ShipItemsInfos().size(), "ship skin"); }
void DataAccess::SetCurrentShip(int index) {
    Prefs::SetInt(PP_Ship, index);
    Prefs::Save();
}

bool DataAccess::IsAvataUnlocked(int id) { return ReadFlag(ItemKey(PP_AvatarUnlocked, id)); }
// Writes without calling Prefs::Save, so unlocking a list of free items does not save once for
// each of them.
void DataAccess::SetAvatarUnlocked(int id, bool unlocked) { WriteFlag(ItemKey(PP_AvatarUnlocked, id), unlocked); }
bool DataAccess::IsShipUnlocked(int id) { return ReadFlag(ItemKey(PP_ShipUnlocked, id)); }
void DataAccess::SetShipUnlocked(int id, bool unlocked) { WriteFlag(ItemKey(PP_ShipUnlocked, id), unlocked); }

// ---------------------------------------------------------------------------------------------------
// Coins

int DataAccess::CurrentCoins() { return Prefs::GetInt(PP_Coins, DEFAULT_COINS); }

void DataAccess::SetCurrentCoins(int value) {
    Prefs::Group oneCommit;
    // Listeners must use the argument: during the event CurrentCoins still returns the old
    // balance.
    OnCoinAmountChange.Invoke(value);
    const int stored = CurrentCoins();
    // Only a decrease counts as spending: from 500 to 380 adds 120. The lower bound of -INT_MAX is
    // there because negating INT_MIN overflows an int.
    if (value < stored) AddTotalCoinsSpent(engine::SaturatingAdd(stored, -std::max(value, -INT_MAX)));
    Prefs::SetInt(PP_Coins, value);
    Prefs::Save();
}

// A balance close to INT_MAX stops there instead of wrapping to a negative number. A negative
// amount takes coins away and is counted as spending.
void DataAccess::AddCoins(int coins) { SetCurrentCoins(engine::SaturatingAdd(CurrentCoins(), coins)); }

void DataAccess::AddTotalCoinsSpent(int coinsSpent) {
    Prefs::Group oneCommit;
    const int total = engine::SaturatingAdd(GetTotalCoinsSpent(), coinsSpent);
    Prefs::SetInt(COINS_SPENT, total);
    Prefs::Save();
    // The thresholds are tested in rising order and the first one not reached ends the function. A
    // purchase that lifts the total from 900 to 5200 therefore reports both 1000 and 5000.
    if (total < 1000) return;
    if (!GetIs1000Spent()) {
        // The flag is set before the event goes out, so a handler that spends more coins cannot
        // raise the same milestone twice.
        Set1000Spent(true);
        KelvastEvents::SpentMoney1000();
    }
    if (total < 5000) return;
    if (!GetIs5000Spent()) {
        Set5000Spent(true);
        KelvastEvents::SpentMoney5000();
    }
    if (total < 10000) return;
    if (!GetIs10000Spent()) {
        Set10000Spent(true);
        KelvastEvents::SpentMoney10000();
    }
}

int DataAccess::GetTotalCoinsSpent() { return Prefs::GetInt(COINS_SPENT, 0); }
bool DataAccess::GetIs1000Spent() { return ReadFlag(COINS_1000_SPENT); }
void DataAccess::Set1000Spent(bool spent) {
    WriteFlag(COINS_1000_SPENT, spent);
    Prefs::Save();
}
bool DataAccess::GetIs5000Spent() { return ReadFlag(COINS_5000_SPENT); }
void DataAccess::Set5000Spent(bool spent) {
    WriteFlag(COINS_5000_SPENT, spent);
    Prefs::Save();
}
bool DataAccess::GetIs10000Spent() { return ReadFlag(COINS_10000_SPENT); }
void DataAccess::Set10000Spent(bool spent) {
    WriteFlag(COINS_10000_SPENT, spent);
    Prefs::Save();
}

// ---------------------------------------------------------------------------------------------------
// Economy table

void DataAccess::LoadEconomyData() { EconomyTable::LoadEconomyData(); }
int DataAccess::GetSinkShipReward(int shipType) { return EconomyTable::GetSinkShipReward(shipType); }
int DataAccess::GetEnemyShipDestroyedReward() { return EconomyTable::GetEnemyShipDestroyedReward(); }
int DataAccess::GetAlliedShipSavedReward() { return EconomyTable::GetAlliedShipSavedReward(); }
int DataAccess::GetVictoryBonusReward() { return EconomyTable::GetVictoryBonusReward(); }
int DataAccess::GetRewardedMultiplier() { return EconomyTable::GetRewardedMultiplier(); }
int DataAccess::GetPowerUpPrice(AttackType powerUpType) { return EconomyTable::GetPowerUpPrice(powerUpType); }
const EconomyData* DataAccess::_EconomyData() { return EconomyTable::_EconomyData(); }

// ---------------------------------------------------------------------------------------------------
// Fleets

ShipDataList DataAccess::GetNewShipsList() {
    auto list = MakeShipDataList();
    list->reserve(10);
    // Ten ships covering 20 cells: one of size 4, two of 3, three of 2 and four of 1. They all
    // start at (0, 0) and overlap until they are placed.
    for (int size : {4, 3, 3, 2, 2, 2, 1, 1, 1, 1}) list->push_back(ShipData(size, {0, 0}, ShipDirection::UPWARDS));
    return list;
}

ShipDataList DataAccess::AIPlayerShips() {
    // The default fleet is kept once made, so later calls return the same list and see changes
    // made to it. It does not count as stored.
    if (!S().aiShips) S().aiShips = GetNewShipsList();
    return S().aiShips;
}
void DataAccess::SetAIPlayerShips(ShipDataList ships) {
    // The flag is worked out before the move empties the argument. Passing null withdraws the
    // fleet, and the next AIPlayerShips call makes a default one.
    S().aiShipsStored = ships != nullptr;
    S().aiShips = std::move(ships);
}

ShipDataList DataAccess::LocalPlayerShips() {
    if (!S().localShips) S().localShips = GetNewShipsList();
    return S().localShips;
}
void DataAccess::SetLocalPlayerShips(ShipDataList ships) {
    S().localShipsStored = ships != nullptr;
    S().localShips = std::move(ships);
}

// Asks the flags rather than the pointers, since merely reading a fleet creates one.
bool DataAccess::HasStoredFleets() { return S().aiShipsStored && S().localShipsStored; }

// ---------------------------------------------------------------------------------------------------
// Statistics

int DataAccess::GetMatchPlayed() { return Prefs::GetInt(MATCH_PLAYED, 0); }
void DataAccess::SetMatchPlayed(int matchesPlayed) {
    Prefs::SetInt(MATCH_PLAYED, matchesPlayed);
    Prefs::Save();
}
void DataAccess::AddMatchPlayed(int matchesToAdd) { SetMatchPlayed(engine::SaturatingAdd(GetMatchPlayed(), matchesToAdd)); }

int DataAccess::GetVictories() { return Prefs::GetInt(VICTORIES, 0); }
void DataAccess::SetVictories(int victories) {
    Prefs::SetInt(VICTORIES, victories);
    Prefs::Save();
}
void DataAccess::AddVictory(int victoryToAdd) { SetVictories(engine::SaturatingAdd(GetVictories(), victoryToAdd)); }

int DataAccess::GetDefeats() { return Prefs::GetInt(DEFEATS, 0); }
void DataAccess::SetDefeats(int defeats) {
    Prefs::SetInt(DEFEATS, defeats);
    Prefs::Save();
}
void DataAccess::AddDefeat(int defeatToAdd) { SetDefeats(engine::SaturatingAdd(GetDefeats(), defeatToAdd)); }

// ---------------------------------------------------------------------------------------------------
// Tutorial

int DataAccess::GetTutorialProgress() { return Prefs::GetInt(TUTORIAL_PROGRESS, 0); }
void DataAccess::SetNextTutorialProgress() { Prefs::SetInt(TUTORIAL_PROGRESS, engine::SaturatingAdd(GetTutorialProgress(), 1)); }
bool DataAccess::IsInTutorial() { return TutorialAvailable() && GetTutorialProgress() < TUTORIAL_STEPS; }

namespace {
// Kept outside RunState, which is why ResetRunState has to clear it separately.
bool& TutorialAvailableFlag() {
    static bool available = false;
    return available;
}
}  // namespace

bool DataAccess::TutorialAvailable() { return TutorialAvailableFlag(); }
void DataAccess::SetTutorialAvailable(bool available) { TutorialAvailableFlag() = available; }

// The progress counts finished steps, so it also selects the attack of the step under way: 0 gives
// BASIC, 1 ATOMIC, and values above 3 fall back to BASIC.
AttackType DataAccess::GetCurrentTutorialAttackType() {
    switch (GetTutorialProgress()) {
        case 1: return AttackType::ATOMIC;
        case 2: return AttackType::SHIELD;
        case 3: return AttackType::RADAR;
        default: return AttackType::BASIC;
    }
}

void DataAccess::ResetRunState() {
    // Replaces everything at once, so references to the catalogue lists and pointers to their
    // items become invalid here. The next access loads the catalogues again.
    S() = RunState{};
    SetTutorialAvailable(false);
}

}  // namespace Kelvast
