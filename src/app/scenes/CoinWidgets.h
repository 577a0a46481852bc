#pragma once
// The coin widgets of the game's screens, in canvas pixels (a child's position is measured from its
// parent's centre): the rewarded-coins button of the coin shop.
#include "engine/Math.h"
#include "engine/World.h"

namespace Kelvast {
class ButtonCoinsReward;
}

// A pill with the ad picture, the caption "shop_watch_ad" and the coins it gives ("+100" beside a coin);
// pressable exactly while a rewarded advertisement is loaded.
Kelvast::ButtonCoinsReward* BuildRewardedCoinsButton(engine::World& world, engine::GameObject* parent, engine::Vec2 at,
                                                     engine::Vec2 size, int coins);
