#pragma once
// The coin shop: the balance, and the one way to more coins besides sinking ships, a rewarded
// advertisement (the rewarded-coins button in rewardedCoinsSlot). Nothing is sold for money, and the
// popup says so.
#include "engine/Object.h"
#include "popups/Popup.h"

namespace Kelvast {

class CoinShopPopup : public Orvanta::Popup {
public:
    engine::Ref<engine::GameObject> rewardedCoinsSlot;
};

}  // namespace Kelvast
