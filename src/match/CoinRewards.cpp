/*
 * Connects the match's reward hooks to the economy data and the coin display: one hook looks up
 * the amount for a ship size, the other supplies the counter that pays it out.
 */
#include "match/CoinRewards.h"

#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "match/MatchServices.h"

namespace Kelvast {

namespace {

// Whatever counter is active when the reward comes, or none.
class ActiveCoinCounter : public ICoinCounter {
public:
    void EmitCoinsFromPosition(engine::Vec3 worldPosition, int coins) override {
        CoinTextUpdater::RewardCoinsAt(worldPosition, coins);
    }
};

}  // namespace

void InstallCoinRewardHooks() {
    MatchServices::Table hooks;
    hooks.getSinkShipReward = [](int shipSize) { return DataAccess::GetSinkShipReward(shipSize); };
    hooks.findCoinCounter = []() -> ICoinCounter* {
        // Static, so the returned pointer stays valid after the call; the object has no state to
        // go stale between scenes.
        static ActiveCoinCounter counter;
        return &counter;
    };
    MatchServices::Install(hooks);
}

}  // namespace Kelvast
