#pragma once
// The win window: the reward routine and the confetti when it is shown, and its entrance (positions are
// anchored positions in canvas units, times in seconds):
//   0     background transparent; wings and coins button to y 500, win text scale 0, coins panel to
//         x 1000, bottom buttons and bottom background to y -700 (their own y's are the targets)
//   0.5   background fades in over 1.5
//   1.2   wings move down over 1.4
//   2.61  win text scales up over 0.7 (back ease); the wings breathe (scale 1.01 every 0.55, y +3
//         every 1.1, sine, endless)
//   2.86  coins button down over 1; coins panel slides to x 0 over 1 (back ease, overshoot 1.35)
//   3.11  bottom background up over 1.7
//   3.41  bottom buttons up over 1.4 (back ease, overshoot 0.4)
// Hidden: the confetti goes, the entrance stops and every element jumps to its end, also one whose
// animation had not begun yet (the wings to where they rest, so that the breathing never shifts them).
#include "data/EndWindow.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace Kelvast {

class WinWindow : public EndWindow {
public:
    static constexpr float START_Y = 500.f;
    static constexpr float PANEL_START_X = 1000.f;
    static constexpr float BOTTOM_START_Y = -700.f;

    engine::Ref<engine::Graphic> _BackgroundImage;
    engine::Ref<engine::GameObject> _Wings;
    engine::Ref<engine::GameObject> _CoinsButton;
    engine::Ref<engine::GameObject> _WinText;
    engine::Ref<engine::GameObject> _CoinsEarnedPanel;
    engine::Ref<engine::GameObject> _BottomButtons;
    engine::Ref<engine::GameObject> _BottomBackground;

    engine::RoutineHandle _animationRoutine;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Entrance();
    void StopAnimations();

    // Where the elements end, read when the entrance starts; put back when the window is hidden.
    struct Targets {
        bool set = false;
        float wingsY = 0, coinsButtonY = 0, bottomButtonsY = 0, bottomBackgroundY = 0;
        engine::Vec3 wingsScale{1, 1, 1};
    };
    Targets targets_;
};

}  // namespace Kelvast
