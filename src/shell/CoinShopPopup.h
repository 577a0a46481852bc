#pragma once
// The coin shop: the balance, and the one way to more coins besides sinking ships, a rewarded
// advertisement. Nothing is sold for money, and the popup says so.
//
// rewardedCoinsSlot is where the rewarded-coins button goes; until it exists the slot shows a "watch an
// ad" button that cannot be pressed (watchAdButton).
#include "engine/Object.h"
#include "popups/Popup.h"

namespace engine {
class Button;
}

namespace Kelvast {

class CoinShopPopup : public Orvanta::Popup {
public:
    engine::Ref<engine::GameObject> rewardedCoinsSlot;
    engine::Ref<engine::Button> watchAdButton;

protected:
    void Awake() override;
};

}  // namespace Kelvast
