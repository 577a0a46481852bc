#pragma once
// The coin balance on screen, in its plain form until the coin counter with its coin flights exists:
// it shows the balance and credits coins the moment they are earned. As the scene's coin counter it
// receives the match's sink rewards.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "framework/Singleton.h"
#include "data/MatchServices.h"

namespace Kelvast {

class PlainCoinCounter : public Orvanta::Singleton<PlainCoinCounter>, public ICoinCounter {
public:
    engine::Ref<engine::Text> _CoinText;

    // The balance grows by `coins` at once (through the balance setter).
    void EmitCoinsFromPosition(engine::Vec3 worldPosition, int coins) override;
    void ShowCoins(int coins);

    // The match's economy hooks: sink rewards from the economy table, paid to the scene's counter.
    static void InstallMatchHooks();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscriptions subscriptions_;
};

}  // namespace Kelvast
