#include "match/TutorialStepAnimation.h"

#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "engine/GameObject.h"
#include "localization/Localization.h"

namespace Kelvast {

std::string TutorialStepAnimation::StepText() const { return MatchServices::GetText(_textCode); }

void TutorialStepAnimation::OnEnable() {
    if (Orvanta::Localization* loc = Orvanta::Localization::Instance()) {
        language_ = engine::Ref<engine::Object>(loc);
        languageSubscription_ = loc->OnChangeLanguage.Subscribe([this] { OnLanguageChanged(); });
    }
    if (introPending_) PlayIntro();
}

void TutorialStepAnimation::OnDisable() {
    // The manager may have gone first (end of the run): then there is nothing to leave.
    if (auto* loc = dynamic_cast<Orvanta::Localization*>(language_.Get()); loc && languageSubscription_ != 0)
        loc->OnChangeLanguage.Unsubscribe(languageSubscription_);
    language_.Reset();
    languageSubscription_ = 0;
}

void TutorialStepAnimation::OnLanguageChanged() {
    if (!_TutorialStepIsOn || exiting_) return;
    IntroSequence.Complete();  // a text half typed in shows whole
    if (engine::Text* text = _Text.Get()) text->SetText(StepText());
}

void TutorialStepAnimation::LaunchIntroSequence() {
    // Shown again while it is up (a new match at the same step): it stays as it is.
    if (_TutorialStepIsOn && !exiting_) return;
    _TutorialStepIsOn = true;
    exiting_ = false;
    if (isActiveAndEnabled()) {
        PlayIntro();
    } else {
        introPending_ = true;
    }
}

void TutorialStepAnimation::PlayIntro() {
    introPending_ = false;
    IntroSequence.Kill();
    IntroSequence = engine::Sequence::Create(this);
    if (engine::VisualGroup* veil = _Velo.Get()) {
        veil->gameObject()->SetActive(true);
        IntroSequence.Append(engine::Tween::Fade(veil, 1.f, VEIL_IN).From(0.f));
    } else {
        IntroSequence.AppendInterval(VEIL_IN);
    }
    if (engine::GameObject* captain = _Captain.Get()) {
        engine::Tween::Kill(captain);
        // Where the scene put it, read before it first moves.
        if (!restTaken_) captainRestY_ = captain->transform().position().y;
        restTaken_ = true;
        IntroSequence.Append(engine::Tween::MoveY(captain, captainRestY_, CAPTAIN_IN).From(HIDDEN_Y).SetEase(engine::Ease::OutBack));
    } else {
        IntroSequence.AppendInterval(CAPTAIN_IN);
    }
    if (engine::GameObject* bubble = _TextContainer.Get()) {
        engine::Tween::Kill(bubble);
        IntroSequence.Append(engine::Tween::Scale(bubble, 1.f, BUBBLE_IN).From(0.f));
    } else {
        IntroSequence.AppendInterval(BUBBLE_IN);
    }
    if (engine::Text* text = _Text.Get()) {
        text->SetText("");
        engine::Ref<engine::Text> label(text);
        IntroSequence.Append(engine::Tween::Typewriter(text, StepText(), TYPING, [label](const std::string& shown) {
            if (engine::Text* t = label.Get()) t->SetText(shown);
        }));
    } else {
        IntroSequence.AppendInterval(TYPING);
    }
}

void TutorialStepAnimation::LaunchExitSequence() {
    if (!_TutorialStepIsOn || exiting_) return;
    exiting_ = true;
    introPending_ = false;
    // The progress moves on now, before anything is animated: the shot or power-up that ended the step
    // is followed by the rules of the next one.
    DataAccess::SetNextTutorialProgress();
    IntroSequence.Kill();  // stops where it is
    StopRoutine(ExitSequence);
    if (isActiveAndEnabled()) {
        ExitSequence = StartRoutine(Exit());
    } else {
        gameObject()->SetActive(false);
    }
}

engine::Routine TutorialStepAnimation::Exit() {
    if (engine::GameObject* bubble = _TextContainer.Get())
        co_await engine::WaitForTween(engine::Tween::Scale(bubble, 0.f, BUBBLE_OUT).SetEase(engine::Ease::InQuad));
    engine::Tween captainDown;
    if (engine::GameObject* captain = _Captain.Get())
        captainDown = engine::Tween::MoveY(captain, HIDDEN_Y, CAPTAIN_OUT).SetEase(engine::Ease::InBack);
    if (engine::VisualGroup* veil = _Velo.Get()) {
        co_await engine::WaitForTween(engine::Tween::Fade(veil, 0.f, VEIL_OUT));
        veil->gameObject()->SetActive(false);
    }
    co_await engine::WaitForTween(captainDown);
    _TutorialStepIsOn = false;
    exiting_ = false;
    gameObject()->SetActive(false);
}

}  // namespace Kelvast
