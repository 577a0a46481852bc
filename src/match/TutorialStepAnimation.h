#pragma once
// The overlay of one tutorial step: a veil over the screen, the captain and a speech bubble whose text
// is typed in. The intro shows it (2.1 s in all); the exit takes it away and, at the moment it starts,
// stores the next tutorial progress, so that a step advances the progress once, and only after its
// intro has been launched.
//
//   intro   veil shown, alpha 0 -> 1 (0.2 s); captain up from HIDDEN_Y to its place (0.3 s); bubble
//           scale 0 -> 1 (0.1 s); text typed in from empty, rich-text tags kept whole (1.5 s)
//   exit    progress + 1; the intro stops where it is; bubble scale -> 0 (0.1 s); then the captain down
//           to HIDDEN_Y (0.3 s) while the veil fades out (0.2 s), the veil hidden once faded; the step
//           object hidden at the end
//
// Every part is optional: a headless step (tests, the bot's checks) has no pictures and still advances.
// The bubble follows a change of language: the text is shown whole in the new language.
// An intro asked for while the step is not in the scene (the match layer still hidden at the scene's
// start) plays when the step is enabled.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Kelvast {

class TutorialStepAnimation : public engine::Component {
public:
    static constexpr float VEIL_IN = 0.2f;
    static constexpr float CAPTAIN_IN = 0.3f;
    static constexpr float BUBBLE_IN = 0.1f;
    static constexpr float TYPING = 1.5f;
    static constexpr float BUBBLE_OUT = 0.1f;
    static constexpr float CAPTAIN_OUT = 0.3f;
    static constexpr float VEIL_OUT = 0.2f;
    // World y the captain rises from and goes back to (below the screen's bottom edge).
    static constexpr float HIDDEN_Y = -500.f;

    // Scene fields.
    engine::Ref<engine::VisualGroup> _Velo;
    engine::Ref<engine::GameObject> _Captain;
    engine::Ref<engine::GameObject> _TextContainer;
    engine::Ref<engine::Text> _Text;
    std::string _textCode;

    // State.
    bool _TutorialStepIsOn = false;
    engine::Sequence IntroSequence;
    engine::RoutineHandle ExitSequence;  // the exit while it runs

    void LaunchIntroSequence();
    void LaunchExitSequence();
    // The step's text in the current language.
    std::string StepText() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Exit();
    void PlayIntro();
    void OnLanguageChanged();

    float captainRestY_ = 0;
    bool restTaken_ = false;
    bool exiting_ = false;
    bool introPending_ = false;
    engine::Ref<engine::Object> language_;  // the Localization listened to
    uint64_t languageSubscription_ = 0;
};

}  // namespace Kelvast
