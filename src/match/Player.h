#pragma once
// A participant of a match: the board it shoots at, its turn state and its turn timer. LocalPlayer and
// AIPlayer play the turns.
#include <optional>

#include "data/UserInfo.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "data/ShipData.h"

namespace Kelvast {

class GridPlayer;

class Player : public engine::Component {
public:
    // Scene fields (the pictures and text are optional; both participants may share the header's).
    engine::Ref<engine::Image> _TimerBar;         // its fill shows the remaining turn time
    engine::Ref<engine::Image> _ShipAvatarImage;  // the participant's ship skin
    engine::Ref<engine::Image> _AvatarImage;
    engine::Ref<engine::Text> _nameText;
    engine::Ref<Kelvast::GridPlayer> _Grid;  // the board this participant shoots at
    float turnDuration = 30.f;

    // State.
    ShipDataList _shipsData;      // the fleet on that board
    engine::Ref<Player> opponent;  // linked at match start
    std::optional<UserInfo> _User;
    float currentTurnTime = 0.f;
    bool isMyTurn = false;
    bool _PauseTimer = false;
    engine::RoutineHandle TimerCoroutine;
    engine::SpritePtr _avatarSprite;
    engine::SpritePtr _ShipAvatarSprite;
    bool PlayingMatch = false;
    bool _isAnimatingAttack = false;

    // What the header's timer bar shows: the remaining fraction of the turn.
    float timerFill = 1.f;
    // Shots launched in the current match (a bomb counts once); read by tools and tests.
    int shotsFired = 0;
    // Atomic bombs among them.
    int bombsFired = 0;

    virtual void Initialize(ShipDataList shipsData, const UserInfo& user);
    // Another shot after a hit: a fresh full turn time and a new timer.
    virtual void ReplayTurn();
    virtual void StartTurn();
    virtual void EndTurn();
    // The base ends the turn.
    virtual void TimeOver();
    // Only for this participant: shows its avatar and name and starts its turn.
    virtual void OnSwitchTurn(Player* playerStart);

    void PauseTimer(bool pause) { _PauseTimer = pause; }
    bool IsMyTurn() const { return isMyTurn; }
    void OnMatchStarted() { PlayingMatch = true; }
    void OnMatchOver() { PlayingMatch = false; }
    // The delayed end of a turn used by the attacks: EndTurn after n seconds of game time.
    void EndTurnAfter(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The local player's timer also stands still while the tutorial runs.
    virtual bool TimerHeldByTutorial() const { return false; }
    // Shows avatar, ship skin and name on the participant's header elements.
    void ShowUser();
    engine::Subscriptions subscriptions_;

private:
    engine::Routine TurnTimer();
    engine::Routine DelayedEndTurn(float seconds);
    void ShowTimer();
};

}  // namespace Kelvast
