/*
 * Keeps one participant's turn: what it is shown as, how much time is left and when play passes
 * on. StartTurn opens the turn and runs TurnTimer; EndTurn closes it, whether the timer or a delay
 * calls it, and lets the turn-change animation call SwitchTurn when it finishes. The controller's
 * event then reaches the players, and the one it names starts. isMyTurn and PlayingMatch guard
 * both ends, so a repeated start or end does nothing.
 */
#include "match/Player.h"

#include <algorithm>

#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "match/GridPlayer.h"
#include "match/MatchAnimations.h"
#include "match/MatchController.h"

namespace Kelvast {

void Player::OnEnable() {
    subscriptions_.Add(MatchController::OnSwitchTurn, [this](Player* p) { OnSwitchTurn(p); });
    subscriptions_.Add(MatchController::OnMatchStart, [this] { OnMatchStarted(); });
    subscriptions_.Add(MatchController::OnMatchOver, [this] { OnMatchOver(); });
}

void Player::OnDisable() { subscriptions_.Clear(); }

void Player::Initialize(ShipDataList shipsData, const UserInfo& user) {
    // Whatever still runs from an abandoned match (a timer, a delayed end of turn, the computer's
    // thinking) belongs to that match, not to this one.
    StopAllRoutines();
    TimerCoroutine = {};
    _User = user;
    _shipsData = shipsData;
    shotsFired = 0;
    bombsFired = 0;
    // A match that ended on an attack (the last ship sunk by a bomb) left this set; the new match
    // starts with nothing in flight.
    _isAnimatingAttack = false;
    if (GridPlayer* grid = _Grid.Get()) {
        grid->Inizialize(shipsData, this);
    } else {
        engine::Log::Error("[Player.Initialize] ERROR: " + gameObject()->name() + " has no board");
    }
    isMyTurn = false;
    _PauseTimer = false;
    const AvatarInfo* avatar = DataAccess::AvatarItemAt(user.AvatarID);
    const ShipInfo* ship = DataAccess::ShipItemAt(user.AvatarShipID);
    _avatarSprite = avatar ? avatar->Sprite : nullptr;
    _ShipAvatarSprite = ship ? ship->Sprite : nullptr;
    ShowUser();
    PlayingMatch = true;
}

void Player::ShowUser() {
    if (engine::Image* avatar = _AvatarImage.Get()) avatar->SetSprite(_avatarSprite);
    if (engine::Image* ship = _ShipAvatarImage.Get()) ship->SetSprite(_ShipAvatarSprite);
    if (engine::Text* name = _nameText.Get()) name->SetText(_User ? _User->Name : std::string());
}

void Player::StartTurn() {
    if (!PlayingMatch || isMyTurn) return;
    currentTurnTime = turnDuration;
    isMyTurn = true;
    StopRoutine(TimerCoroutine);  // a timer left over from a finished turn must not run twice
    TimerCoroutine = StartRoutine(TurnTimer());
}

// Unlike StartTurn this has no guard and leaves isMyTurn alone: the same turn simply gets a full
// clock again.
void Player::ReplayTurn() {
    currentTurnTime = turnDuration;
    StopRoutine(TimerCoroutine);
    TimerCoroutine = StartRoutine(TurnTimer());
}

void Player::EndTurn() {
    if (!PlayingMatch || !isMyTurn) return;
    // Cleared before the event, so a listener that calls EndTurn again, or a delayed end that
    // arrives while the animation runs, returns at the guard and the turn passes once.
    isMyTurn = false;
    MatchController::OnEndTurn.Invoke(this);
    StopRoutine(TimerCoroutine);
    // Captures nothing, since it may run only after the animation; the controller is looked up
    // then and may be gone.
    auto switchTurn = [] {
        if (MatchController* mc = MatchController::Instance()) mc->SwitchTurn();
    };
    if (MatchAnimations* anim = MatchAnimations::Instance()) {
        anim->SwitchPlayerAnimation(this, switchTurn);
    } else {
        switchTurn();
    }
}

void Player::TimeOver() { EndTurn(); }

void Player::OnSwitchTurn(Player* playerStart) {
    if (playerStart != this) return;
    if (engine::Image* avatar = _AvatarImage.Get()) avatar->SetSprite(_avatarSprite);
    if (engine::Text* name = _nameText.Get()) name->SetText(_User ? _User->Name : std::string());
    StartTurn();
}

void Player::EndTurnAfter(float seconds) { StartRoutine(DelayedEndTurn(seconds)); }

engine::Routine Player::DelayedEndTurn(float seconds) {
    co_await engine::Seconds(seconds);
    // The state is judged now, not when the delay began, so nothing happens if the match is over
    // or it is no longer this player's turn.
    EndTurn();
}

void Player::ShowTimer() {
    // With a turnDuration of 20, 5 seconds left fill 0.25 of the bar; a last frame that overshoots
    // to -0.1 is clamped to 0. The zero test avoids a division by zero.
    timerFill = turnDuration == 0.f ? 0.f : std::clamp(currentTurnTime / turnDuration, 0.f, 1.f);
    if (engine::Image* bar = _TimerBar.Get()) bar->SetFillAmount(timerFill);
}

engine::Routine Player::TurnTimer() {
    auto paused = [this] { return _PauseTimer; };
    auto notPlaying = [this] { return !PlayingMatch; };
    auto animating = [this] { return _isAnimatingAttack; };
    auto tutorial = [this] { return TimerHeldByTutorial(); };
    for (;;) {
        if (!(currentTurnTime > 0.f)) {
            ShowTimer();  // an empty bar
            TimeOver();
            co_return;
        }
        // The clock is spent here, once per pass, so frames that go by in the waits below cost the
        // player nothing.
        currentTurnTime -= engine::Time::deltaTime();
        ShowTimer();
        co_await engine::NextFrame();
        // Each wait ends at once when its condition is already false.
        if (paused()) co_await engine::WaitWhile(paused);
        if (notPlaying()) co_await engine::WaitWhile(notPlaying);
        // An attack started on the frame the clock ran out is waited for here, before the loop
        // tests the time again, so the timer does not end the turn under it.
        if (animating()) co_await engine::WaitWhile(animating);
        if (tutorial()) co_await engine::WaitWhile(tutorial);
    }
}

}  // namespace Kelvast
