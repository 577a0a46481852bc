#pragma once
// What the win and the lose window share: the coins the match earned (counted up on screen), the
// rewarded offer that multiplies them once per opening, the end-of-match event and the crediting of the
// coins when the player leaves with home or play again.
//
// Reward routine (Setup; the win window also runs it when it is shown): the banner is removed and, a
// frame later, shown collapsible; the offer is reset; CoinsEarned counts up from 0 over 2 s (linear) to
//   enemy ships sunk x enemyShipDestroyed + own ships afloat x alliedShipSaved (+ victoryBonus on a win).
// The rewarded button shows exactly while an ad is loaded and the offer is unused.
//
// Leaving: the first press of home or play again sends the end-of-match event, adds CoinsEarned to the
// balance and moves on through the Screens table; later presses of the same opening do nothing (the
// coins are credited once).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace Kelvast {

class EndWindow : public engine::Component {
public:
    static constexpr float COUNT_DURATION = 2.f;

    // Scene fields.
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::GameObject> _RewardedButton;  // none: the window makes no rewarded offer
    engine::Ref<engine::GameObject> confettiContainer;
    engine::Template confettiPrefab;                  // none: no confetti

    // State.
    engine::Ref<engine::GameObject> confettiObject;
    int coinsEarned = 0;
    bool _rewardedUsed = false;

    // The property CoinsEarned: setting also writes the number into coinsText.
    int CoinsEarned() const { return coinsEarned; }
    void SetCoinsEarned(int value);

    void PressHome();
    void PressPlayAgain();
    void PressRewarded();
    void RewardedHasBeenUsed();
    void CreateConfetti();
    void DestroyConfetti();
    void Setup();

    // The reward of the match that has just ended, from the economy table (0 without a match).
    static int ComputeReward();
    // The rewarded button is shown exactly when an ad is loaded and the offer is unused.
    void RefreshRewardedButton();
    bool Left() const { return left_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    engine::Routine RewardRoutine();
    void SendEndGame();
    void CountTo(int value);

    engine::RoutineHandle rewardRoutine_;
    engine::Tween countTween_;
    bool left_ = false;
};

}  // namespace Kelvast
