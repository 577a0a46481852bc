#pragma once
// The lose window: no reward routine and no confetti (CoinsEarned stays 0, so a lost match credits
// nothing and reports 0 coins); only its entrance (anchored positions in canvas units, seconds):
//   0     background group transparent; coins button to y 90; hanging sign to y 350, turned 17 degrees
//   0.5   background fades in over 1.6; the floatie breathes (scale 1.015 every 0.6), the flags wave
//         (+12 and -12 degrees every 0.5), sine, endless
//   1.2   the sign drops to its place over 1.7 along _bounceAnimationCurve and turns back to 0 along
//         _bounceRotationAnimationCurve
//   2.7   coins button to its place over 0.8
// Hidden: the entrance stops and every element jumps to its end (the breathing and waving ones to
// where they rest).
#include "data/EndWindow.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"

namespace Kelvast {

class LoseWindow : public EndWindow {
public:
    static constexpr float COINS_BUTTON_START_Y = 90.f;
    static constexpr float SIGN_START_Y = 350.f;
    static constexpr float SIGN_START_ROTATION = 17.f;

    engine::Ref<engine::VisualGroup> _BackgroundGroup;
    engine::Ref<engine::GameObject> _HangingSign;
    engine::Ref<engine::GameObject> _CoinsButton;
    engine::Ref<engine::GameObject> _Floatie;
    engine::Ref<engine::GameObject> _LeftFlag;
    engine::Ref<engine::GameObject> _RightFlag;
    // Scene data: a drop that overshoots and settles, and a swing back that does the same.
    engine::Curve _bounceAnimationCurve{{0.f, 0.f}, {0.55f, 1.08f}, {0.75f, 0.97f}, {0.9f, 1.01f}, {1.f, 1.f}};
    engine::Curve _bounceRotationAnimationCurve{{0.f, 0.f}, {0.45f, 1.25f}, {0.7f, 0.9f}, {0.88f, 1.04f}, {1.f, 1.f}};

    engine::RoutineHandle _animationRoutine;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Entrance();
    void StopAnimations();

    struct Targets {
        bool set = false;
        float coinsButtonY = 0, signY = 0, signRotation = 0;
        engine::Vec3 floatieScale{1, 1, 1};
        float leftFlagRotation = 0, rightFlagRotation = 0;
    };
    Targets targets_;
};

}  // namespace Kelvast
