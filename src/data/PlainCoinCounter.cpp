/*
 * Shows the coin balance and credits sink rewards to it. The text follows DataAccess's change
 * event while the component is enabled.
 */
#include "data/PlainCoinCounter.h"

#include <string>

#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"

namespace Kelvast {

void PlainCoinCounter::OnEnable() {
    subscriptions_.Add(DataAccess::OnCoinAmountChange, [this](int coins) { ShowCoins(coins); });
    // The event reports only changes, so the balance as it stands must be shown once here.
    ShowCoins(DataAccess::CurrentCoins());
}

void PlainCoinCounter::OnDisable() { subscriptions_.Clear(); }

void PlainCoinCounter::ShowCoins(int coins) {
    if (engine::Text* t = _CoinText.Get()) t->SetText(std::to_string(coins));
}

void PlainCoinCounter::EmitCoinsFromPosition(engine::Vec3, int coins) {
    if (coins == 0) return;
    DataAccess::AddCoins(coins);
    if (engine::Text* t = _CoinText.Get()) {
        // A reward arriving during the 0.3 s pop ends the old tween first, so two never scale the
        // text together.
        engine::Tween::Kill(t->gameObject(), true);
        engine::Tween::Scale(t->gameObject(), 1.f, 0.3f).From(1.3f).SetEase(engine::Ease::OutBack);
    }
}

void PlainCoinCounter::InstallMatchHooks() {
    MatchServices::Table hooks;
    hooks.getSinkShipReward = [](int shipSize) { return DataAccess::GetSinkShipReward(shipSize); };
    hooks.findCoinCounter = []() -> ICoinCounter* { return PlainCoinCounter::Instance(); };
    MatchServices::Install(hooks);
}

}  // namespace Kelvast
