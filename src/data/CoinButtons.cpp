#include "data/CoinButtons.h"

#include <memory>
#include <string>

#include "ads/Ads.h"
#include "data/CoinTextUpdater.h"
#include "data/KelvastEvents.h"
#include "data/Screens.h"
#include "engine/GameObject.h"

namespace Kelvast {

void ButtonCoinsReward::Awake() {
    if (!button) button = GetComponent<engine::Button>();
    // The listener lives as long as the button's event; it answers only while this component does.
    if (engine::Button* b = button.Get())
        b->onClick.Subscribe([self = engine::Ref<ButtonCoinsReward>(this)] {
            if (ButtonCoinsReward* r = self.Get()) r->OnClick();
        });
}

void ButtonCoinsReward::Start() {
    if (engine::Text* t = coinsText.Get()) t->SetText("+" + std::to_string(coinsAmount));
}

void ButtonCoinsReward::OnEnable() {
    if (engine::Button* b = button.Get()) b->SetInteractable(Orvanta::Ads::IsRewardedAdLoaded());
    loaded_ = engine::Subscription(Orvanta::Ads::OnRewardedLoaded(), [this] {
        if (engine::Button* b = button.Get()) b->SetInteractable(true);
    });
}

void ButtonCoinsReward::OnDisable() { loaded_.Reset(); }

void ButtonCoinsReward::OnClick() {
    // A provider that calls back twice still pays one reward per ad.
    auto paid = std::make_shared<bool>(false);
    Orvanta::Ads::ShowRewarded([from = engine::Ref<ButtonCoinsReward>(this), coins = coinsAmount, paid] {
        if (*paid) return;
        *paid = true;
        GiveReward(from, coins);
    });
    if (engine::Button* b = button.Get()) b->SetInteractable(false);
}

void ButtonCoinsReward::GiveReward(engine::Ref<ButtonCoinsReward> from, int coins) {
    ButtonCoinsReward* b = from.Get();
    CoinTextUpdater::RewardCoinsFrom(b ? b->gameObject() : nullptr, coins);
    KelvastEvents::AdRewardedCustom(AdrewardedType::extra_coins);
}

void OpenCoinsShopButton::Awake() {
    if (!button) button = GetComponent<engine::Button>();
    if (engine::Button* b = button.Get())
        b->onClick.Subscribe([self = engine::Ref<OpenCoinsShopButton>(this)] {
            if (OpenCoinsShopButton* s = self.Get()) s->OnClick();
        });
}

void OpenCoinsShopButton::OnClick() {
    if (Screens::ActiveLayer() == Kelvast_Layer::Shop) return;
    // Setting the shop as the active layer and opening it is what changing to that layer does.
    Screens::ChangeLayer(Kelvast_Layer::Shop);
}

}  // namespace Kelvast
