/*
 * Runs the end-of-match window: it works out the reward from the match summary, counts it up on
 * screen and pays it into the balance when the player leaves. Setup starts a routine that resets
 * the window and begins the count; a rewarded ad can then multiply the amount once. The two exit
 * buttons share one flag, so a match is reported and paid a single time per opening.
 */
#include "data/EndWindow.h"

#include <chrono>
#include <string>

#include "ads/Ads.h"
#include "data/DataAccess.h"
#include "data/KelvastEvents.h"
#include "data/MatchSummary.h"
#include "data/Screens.h"
#include "engine/GameObject.h"

namespace Kelvast {

void EndWindow::Awake() { SetCoinsEarned(coinsEarned); }

// Re-arms the exit buttons each time the window is shown again.
void EndWindow::OnEnable() { left_ = false; }

void EndWindow::OnDisable() {
    // Routines stop with the object; the count-up goes too, so that nothing changes the window while
    // it is hidden.
    countTween_.Kill();
    rewardRoutine_ = {};
}

void EndWindow::Update() {
    // Polled every frame because an ad may finish loading after the window has opened.
    if (_RewardedButton && Orvanta::Ads::IsRewardedAdLoaded()) RefreshRewardedButton();
}

// The count-up and the resets go through here, so the number and its label stay in step. Without a
// label the value is still kept.
void EndWindow::SetCoinsEarned(int value) {
    coinsEarned = value;
    if (engine::Text* t = coinsText.Get()) t->SetText(std::to_string(value));
}

int EndWindow::ComputeReward() {
    const std::optional<MatchSummary> match = MatchSummary::Current();
    if (!match) return 0;
    // With the default table, 4 own ships afloat and a victory give 4 * 50 + 100 = 300; sunk enemy
    // ships add 0 there.
    int reward = match->enemyShipsSunk * DataAccess::GetEnemyShipDestroyedReward() +
                 match->ownShipsAfloat * DataAccess::GetAlliedShipSavedReward();
    if (match->LocalWinner) reward += DataAccess::GetVictoryBonusReward();
    return reward;
}

void EndWindow::Setup() {
    // A repeated Setup replaces the routine still waiting, so two never start competing count-ups.
    StopRoutine(rewardRoutine_);
    rewardRoutine_ = StartRoutine(RewardRoutine());
}

engine::Routine EndWindow::RewardRoutine() {
    Orvanta::Ads::DestroyBanner();
    co_await engine::NextFrame();
    Orvanta::Ads::ShowBanner(true);
    // Cleared before the refresh, which reads it to decide whether to offer the button.
    _rewardedUsed = false;
    RefreshRewardedButton();
    // A count-up still running would overwrite the zero set next.
    countTween_.Kill();
    SetCoinsEarned(0);
    CountTo(ComputeReward());
}

void EndWindow::CountTo(int value) {
    // The callbacks hold a checked reference, so a step that runs after the window is destroyed
    // does nothing.
    engine::Ref<EndWindow> self(this);
    countTween_ = engine::Tween::To(
                      this, [self] {
                          EndWindow* w = self.Get();
                          return w ? w->coinsEarned : 0;
                      },
                      [self](int v) {
                          if (EndWindow* w = self.Get()) w->SetCoinsEarned(v);
                      },
                      value, COUNT_DURATION)
                      .SetEase(engine::Ease::Linear);
}

void EndWindow::RefreshRewardedButton() {
    engine::GameObject* button = _RewardedButton.Get();
    if (!button) return;
    const bool offer = Orvanta::Ads::IsRewardedAdLoaded() && !_rewardedUsed;
    // Switches only on a real change, since Update calls this each frame while an ad is loaded.
    if (button->activeSelf() != offer) button->SetActive(offer);
}

void EndWindow::PressRewarded() {
    if (_rewardedUsed || left_) return;
    engine::Ref<EndWindow> self(this);
    // The offer is used up in the reward callback, not by the press, so an ad that yields no
    // reward leaves it open.
    Orvanta::Ads::ShowRewarded([self] {
        if (EndWindow* w = self.Get()) w->RewardedHasBeenUsed();
    });
}

void EndWindow::RewardedHasBeenUsed() {
    if (_rewardedUsed) return;  // one multiplication per opening
    _rewardedUsed = true;
    KelvastEvents::AdRewardedCustom(AdrewardedType::double_coins);
    // A reward that arrives during the count-up multiplies the whole reward: the count-up jumps to its
    // end first.
    if (countTween_.IsActive()) countTween_.Complete();
    // A reward of 300 with the default multiplier 2 counts on from 300 to 600.
    CountTo(CoinsEarned() * DataAccess::GetRewardedMultiplier());
    RefreshRewardedButton();
}

void EndWindow::SendEndGame() {
    const std::optional<MatchSummary> match = MatchSummary::Current();
    // Without a summary the event is still sent, with default values and 0 seconds.
    const MatchSummary m = match.value_or(MatchSummary{});
    int seconds = 0;
    if (match) {
        const auto elapsed = engine::Clock::UtcNow() - m.startTime;
        seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    }
    KelvastEvents::EndGame(m.LocalWinner, CoinsEarned(), seconds, m.atomicBombUsed, m.shieldUsed, m.radarUsed,
                           m.powerUpUsed);
}

void EndWindow::PressHome() {
    if (left_) return;
    // Set before anything else, so a second press on either exit neither reports nor pays again;
    // it also blocks a new rewarded ad.
    left_ = true;
    SendEndGame();
    DataAccess::AddCoins(CoinsEarned());
    Screens::PressHome();
}

void EndWindow::PressPlayAgain() {
    if (left_) return;
    left_ = true;
    SendEndGame();
    // The coins are stored before the screen changes, as in PressHome.
    DataAccess::AddCoins(CoinsEarned());
    Screens::PressPlayAgain();
}

void EndWindow::CreateConfetti() {
    if (!confettiPrefab) return;
    // Removes the earlier confetti first, so at most one instance is tracked. Without a container
    // the new one goes under this window's own object.
    DestroyConfetti();
    confettiObject = world().Instantiate(confettiPrefab, confettiContainer ? confettiContainer.Get() : gameObject());
}

void EndWindow::DestroyConfetti() {
    if (engine::GameObject* g = confettiObject.Get()) world().Destroy(g);
    confettiObject = {};
}

}  // namespace Kelvast
