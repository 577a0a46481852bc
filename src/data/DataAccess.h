#pragma once
// The one place that keeps what the game knows about the player between screens and launches: coins,
// chosen and owned cosmetics, name, match statistics, coins-spent milestones and tutorial progress, in
// the engine preferences under fixed keys (the storage format of existing installs). It also holds, in
// memory for this run only, the two fleets of the next match and the generated opponent.
//
// Flags are stored as 1 and 0 and only 1 reads as true. Operations documented as flushing save the
// preferences at once; the others only change them in memory.
#include <optional>
#include <string>
#include <vector>

#include "data/Catalogues.h"
#include "data/UserInfo.h"
#include "engine/Event.h"
#include "data/AttackType.h"
#include "data/ShipData.h"

namespace Kelvast {

struct EconomyData;

class DataAccess {
public:
    // Persistent keys.
    static constexpr const char* PP_PlayerName = "98fh3ioincf398nc2cm1c9dhsmh";
    static constexpr const char* PP_Avatar = "asdfaiun329hf2e";
    static constexpr const char* PP_AvatarUnlocked = "arcs54w9854wviubn4oa8u34bfoq";  // + "_" + id
    static constexpr const char* PP_Ship = "avlceun3o92784ai3u2";
    static constexpr const char* PP_ShipUnlocked = "crsiucnqwo8732oqiu3hro3q8u";  // + "_" + id
    static constexpr const char* PP_Coins = "dgfasf4a322dfasdf";
    static constexpr const char* MATCH_PLAYED = "aib3qiou287fi2jef2e";
    static constexpr const char* VICTORIES = "valci4uno2quncalsi7389o2u";
    static constexpr const char* DEFEATS = "acrluich29o8h1pendoiusdfgsda082";
    static constexpr const char* COINS_SPENT = "rcslw84292hfo8w74fgsoliurg";
    static constexpr const char* COINS_1000_SPENT = "c4so984hfopq2ief2";
    static constexpr const char* COINS_5000_SPENT = "glsdroihf2ph2p0eifhsf";
    static constexpr const char* COINS_10000_SPENT = "ao3ihrp298fh1iffsfarefgsp3409";
    static constexpr const char* TUTORIAL_PROGRESS = "fsleufoih2987hf9ueskjf";

    static constexpr int DEFAULT_COINS = 200;
    // A player's name is kept to this many characters (code points) when stored and when read.
    static constexpr size_t MAX_NAME_LENGTH = 24;
    static constexpr int TUTORIAL_STEPS = 4;
    static constexpr const char* AVATARS_ASSET = "Avatars/AvatarsData";
    static constexpr const char* SHIPS_ASSET = "Ships/ShipsData";

    // The ownership key of one catalogue item: base, "_", the identifier in decimal.
    static std::string ItemKey(const char* base, int id);
    // text cut to at most MAX_NAME_LENGTH UTF-8 characters, never inside one.
    static std::string BoundedName(std::string text);

    // --- Player and opponent ---
    // A new record on every read: the stored name (or the localised "default_username"), cut to
    // MAX_NAME_LENGTH characters, the current avatar and ship skin.
    static UserInfo PlayerInfo();
    // Name (cut to MAX_NAME_LENGTH characters), then avatar, then ship skin; one commit.
    static void SavePlayerInfo(const UserInfo& playerInfo);
    // The generated opponent of the coming or running match; none before the first generation.
    static const std::optional<UserInfo>& OpponentInfo();
    // A fake name, then a random avatar, then a random ship skin (three independent draws).
    static void GenerateNewRandomOpponent();

    // --- Catalogues and cosmetics ---
    // Loaded on first use and kept for the run; free items become owned at that load.
    static std::vector<AvatarInfo>& AvatarItemsInfos();
    static std::vector<ShipInfo>& ShipItemsInfos();
    // The item with that identifier. An identifier outside the catalogue reads as item 0, with a warning;
    // null only when the catalogue is empty.
    static const AvatarInfo* AvatarItemAt(int id);
    static const ShipInfo* ShipItemAt(int id);
    // The stored choice (0 when absent); a stored value outside the catalogue reads as 0, with a warning.
    static int GetCurrentAvatarID();
    static void SetCurrentAvatar(int index);  // flushes
    static int GetCurrentShipID();
    static void SetCurrentShip(int index);  // flushes
    static bool IsAvataUnlocked(int id);
    static void SetAvatarUnlocked(int id, bool unlocked);  // no flush
    static bool IsShipUnlocked(int id);
    static void SetShipUnlocked(int id, bool unlocked);  // no flush

    // --- Coins ---
    static int CurrentCoins();
    // Raises OnCoinAmountChange (the stored balance is still the old one then), records a spend when the
    // balance falls, stores the value and flushes.
    // Balance, coins spent and milestones of one change are committed together.
    static void SetCurrentCoins(int value);
    // The balance plus coins (a reward, or a negative cost), held at the int limits; through SetCurrentCoins.
    static void AddCoins(int coins);
    static inline engine::Event<int> OnCoinAmountChange;  // the new balance
    static void AddTotalCoinsSpent(int coinsSpent);

    // --- Economy table (held by EconomyTable; loaded on the first query) ---
    static void LoadEconomyData();
    static int GetSinkShipReward(int shipType);
    static int GetEnemyShipDestroyedReward();
    static int GetAlliedShipSavedReward();
    static int GetVictoryBonusReward();
    static int GetRewardedMultiplier();
    static int GetPowerUpPrice(AttackType powerUpType);
    // The table held, or null before the first load.
    static const EconomyData* _EconomyData();

    // --- Fleets of the next match ---
    // Sizes 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, each at (0, 0) pointing UPWARDS.
    static ShipDataList GetNewShipsList();
    static ShipDataList AIPlayerShips();
    static void SetAIPlayerShips(ShipDataList ships);
    static ShipDataList LocalPlayerShips();
    static void SetLocalPlayerShips(ShipDataList ships);
    // Both fleets have been stored in this run (by a ready press, the tutorial start, ...); until then
    // the getters hand out the default lists, whose ships all lie on (0, 0).
    static bool HasStoredFleets();

    // --- Statistics (0 when absent; every setter and adder flushes; adders saturate at the int limits).
    // Changes of one event (the match played and its victory or defeat) go in one engine::Prefs::Group
    // so that they are committed together. ---
    static int GetMatchPlayed();
    static void SetMatchPlayed(int matchesPlayed);
    static void AddMatchPlayed(int matchesToAdd);
    static int GetVictories();
    static void SetVictories(int victories);
    static void AddVictory(int victoryToAdd);
    static int GetDefeats();
    static void SetDefeats(int defeats);
    static void AddDefeat(int defeatToAdd);

    // --- Tutorial ---
    static int GetTutorialProgress();
    static void SetNextTutorialProgress();  // no flush
    // The one answer to "is the tutorial running", read by the whole game (the first layer, the turn
    // timer, the power-up buttons, the normal shot, the bot): the stored progress is below
    // TUTORIAL_STEPS and the scene holds a tutorial that runs the steps. It turns false in the moment the
    // last step's exit stores the progress 4.
    static bool IsInTutorial();
    static AttackType GetCurrentTutorialAttackType();
    // Whether a tutorial is in the scene to run the steps: the registered Tutorial sets it while it
    // lives. Without one (the match or placement screen shown alone, the headless match graph of the
    // simulator and tests) nothing could ever advance the progress, so every player counts as past the
    // tutorial: the turn timer runs and the power-ups cost their price; the progress itself is kept.
    static bool TutorialAvailable();
    static void SetTutorialAvailable(bool available);

    // Forgets everything held for the run (catalogues, fleets, opponent); the preferences stay.
    static void ResetRunState();

private:
    static std::vector<AvatarInfo> LoadAvatarItems();
    static std::vector<ShipInfo> LoadShipItems();
    static int GetTotalCoinsSpent();
    static bool GetIs1000Spent();
    static void Set1000Spent(bool spent);
    static bool GetIs5000Spent();
    static void Set5000Spent(bool spent);
    static bool GetIs10000Spent();
    static void Set10000Spent(bool spent);
};

}  // namespace Kelvast
