#pragma once
// The guided first match: four steps, one after another, each ended by doing what it teaches.
//
//   progress  step object        teaches            ends when
//   0         _Tutorial_Step_0   the normal shot    the player fires a normal shot
//   1         _Tutorial_Step_1   the atomic bomb    the player uses the bomb
//   2         _Tutorial_Step_2   the shield         the player uses the shield
//   3         _Tutorial_Step_3   the radar          the player uses the radar
//   4+        none               (over)
//
// The registered instance is what makes the tutorial run at all: while it lives it tells DataAccess
// that the scene has a tutorial (DataAccess::IsInTutorial, the one answer the whole game reads) and
// fills MatchServices' tutorial entries (the cached step and power-up flag the squares test, the exit
// the normal shot and the power-up buttons call). Both go back to "no tutorial" when it is destroyed.
//
// The cached step `_tutorialProgress` is read from the stored progress at every refresh: when the
// component starts, when a match starts and whenever the turn passes to the local player. It lags behind
// the stored progress in between, so that a hit followed by a second shot in step 0 does not skip to
// step 1: the next step shows at the player's next turn.
#include <array>

#include "engine/Object.h"
#include "framework/Singleton.h"

namespace Kelvast {

class Player;
class TutorialStepAnimation;

class Tutorial : public Orvanta::Singleton<Tutorial> {
public:
    static constexpr int STEPS = 4;

    // Scene fields: one overlay per step, each with a TutorialStepAnimation.
    engine::Ref<engine::GameObject> _Tutorial_Step_0;
    engine::Ref<engine::GameObject> _Tutorial_Step_1;
    engine::Ref<engine::GameObject> _Tutorial_Step_2;
    engine::Ref<engine::GameObject> _Tutorial_Step_3;

    // State.
    int _tutorialProgress = -1;
    bool _powerUpSelected = false;

    void SetTutorialState();
    void LaunchIntroCurrentTutorialStep();
    void LaunchExitCurrentTutorialStep();

    // The step object of a progress value (0 to 3), or null.
    engine::GameObject* StepObject(int progress) const;
    TutorialStepAnimation* StepAnimation(int progress) const;

    int ExecutionOrder() const override { return -50; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnSwitchTurn(Player* player);
    engine::Subscriptions subscriptions_;
};

}  // namespace Kelvast
