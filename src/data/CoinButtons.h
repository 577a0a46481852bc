#pragma once
// The two coin buttons that sit beside a coin counter.
//
// ButtonCoinsReward offers coinsAmount coins for watching a rewarded advertisement. It is pressable
// exactly while a rewarded ad is loaded; a press asks the ads manager to show one and makes the button
// unpressable at once, until the next ad has loaded. The coins are given only inside the reward
// callback: they fly from the button into the active counter (credited at once when there is none),
// once per ad shown, even when the button is gone by the time the reward arrives.
//
// OpenCoinsShopButton opens the coin shop as the active layer, unless the shop is that layer already.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Kelvast {

class ButtonCoinsReward : public engine::Component {
public:
    engine::Ref<engine::Button> button;  // on the same object when left empty
    engine::Ref<engine::Text> coinsText;
    int coinsAmount = 100;

    void OnClick();
    // The reward of one shown ad: coins from the button (or from nowhere when it is gone) and the event.
    static void GiveReward(engine::Ref<ButtonCoinsReward> from, int coins);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription loaded_;
};

class OpenCoinsShopButton : public engine::Component {
public:
    engine::Ref<engine::Button> button;  // on the same object when left empty

    void OnClick();

protected:
    void Awake() override;
};

}  // namespace Kelvast
