#pragma once
// The root of the match layer: every time the layer's object becomes active a match starts and the
// match music (GameManager's gameMusicClip) fades in. The coin-shop button is shown exactly while the
// active layer is Game (the object stays enabled under the win and lose windows, where it hides).
//
// The match starts at the first update after the object became active rather than inside OnEnable:
// the participants and boards below this object are enabled after it in the same activation, and a
// match must find them enabled (their timers and routines cannot start before that).
#include "engine/Event.h"
#include "engine/Object.h"
#include "framework/Singleton.h"

namespace Kelvast {

class MatchController;

class Game : public Orvanta::Singleton<Game> {
public:
    engine::Ref<MatchController> _MatchController;
    engine::Ref<engine::GameObject> _ShopButton;

    void StartMatch();
    bool MatchPending() const { return startPending_; }
    void PressHome();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool startPending_ = false;
    engine::Subscriptions subs_;
};

}  // namespace Kelvast
