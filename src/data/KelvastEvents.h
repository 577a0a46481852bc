#pragma once
// The game's catalogue of analytics events. Callers never spell event or parameter names themselves;
// the names here are the contract with the analytics back end.
#include <string>

#include "data/AttackType.h"

namespace Kelvast {

enum class StartGameSource { menu = 0, replay = 1 };
enum class AdrewardedType { extra_coins = 0, double_coins = 1 };

class KelvastEvents {
public:
    static void LaguageChangedButton(const std::string& language);
    static void StartGame(StartGameSource source);
    static void EndGame(bool win, int coins, int time_played, int bombUses, int shieldUses, int radarUses,
                        bool powerup_yes_no);
    static void AvatarPurchased(const std::string& avatarIndex);
    static void ShipPurchased(const std::string& shipIndex);
    static void Powerup_click(AttackType attackType, int cost, bool enoughMoney);
    static void SpentMoney1000();
    static void SpentMoney5000();
    static void SpentMoney10000();
    static void AdRewardedCustom(AdrewardedType type);
};

}  // namespace Kelvast
