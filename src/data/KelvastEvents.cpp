/*
 * Turns typed calls into named analytics events: each method builds its parameter list and hands
 * it to EventManager::Send in the same call. Nothing is kept between calls, so a repeated call
 * sends a repeated event, and whether and when to report is up to the caller.
 */
#include "data/KelvastEvents.h"

#include <vector>

#include "analytics/EventManager.h"

namespace Kelvast {

using Orvanta::EventManager;
using Param = EventManager::Parameter;

// The argument is appended as it stands: "en" is reported as settings_flag_en.
void KelvastEvents::LaguageChangedButton(const std::string& language) {
    EventManager::Send("button", {Param("button_name", "settings_flag_" + language)});
}

void KelvastEvents::StartGame(StartGameSource source) {
    EventManager::Send("start_game", {Param("source", source == StartGameSource::menu ? "menu" : "replay")});
}

// The two amounts are sent as 64-bit integers, but the three use counts as decimal text, so 2
// bombs arrive as "2". Changing either form changes the type the receiving side gets for that
// parameter.
void KelvastEvents::EndGame(bool win, int coins, int time_played, int bombUses, int shieldUses, int radarUses,
                            bool powerup_yes_no) {
    EventManager::Send("end_game", {
                                       Param("game_result", win ? "win" : "lose"),
                                       Param("coins", static_cast<int64_t>(coins)),
                                       Param("time_played", static_cast<int64_t>(time_played)),
                                       Param("atomic_bomb_uses", std::to_string(bombUses)),
                                       Param("shield_uses", std::to_string(shieldUses)),
                                       Param("radar_uses", std::to_string(radarUses)),
                                       Param("powerup_yes_no", powerup_yes_no ? "yes" : "no"),
                                   });
}

void KelvastEvents::AvatarPurchased(const std::string& avatarIndex) {
    EventManager::Send("avatar_purchased", {Param("avatar", "avatar_" + avatarIndex)});
}

void KelvastEvents::ShipPurchased(const std::string& shipIndex) {
    EventManager::Send("ship_purchased", {Param("ship", "ship_" + shipIndex)});
}

// Clicks the player cannot pay for are reported too, told apart by enough_money; the cost goes out
// as text.
void KelvastEvents::Powerup_click(AttackType attackType, int cost, bool enoughMoney) {
    EventManager::Send("powerup_click", {
                                            Param("powerup_name", AttackTypeName(attackType)),
                                            Param("cost", std::to_string(cost)),
                                            Param("enough_money", enoughMoney ? "yes" : "no"),
                                        });
}

// The amount is part of the event name and the parameter list is empty; no total is checked here,
// so the caller decides when a threshold is reached.
void KelvastEvents::SpentMoney1000() { EventManager::Send("Spent_Money_1000", std::vector<Param>{}); }
void KelvastEvents::SpentMoney5000() { EventManager::Send("Spent_Money_5000", std::vector<Param>{}); }
void KelvastEvents::SpentMoney10000() { EventManager::Send("Spent_Money_10000", std::vector<Param>{}); }

void KelvastEvents::AdRewardedCustom(AdrewardedType type) {
    EventManager::Send("ad_reward_custom",
                       {Param("type", type == AdrewardedType::extra_coins ? "extra_coins" : "double_coins")});
}

}  // namespace Kelvast
