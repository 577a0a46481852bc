/*
 * Keeps one step overlay on screen to match the stored progress and answers the rest of the match
 * through callbacks placed in MatchServices. Awake hides the overlays and installs the callbacks;
 * the start, a match start and a turn passing to the local player all lead to SetTutorialState,
 * which copies the stored progress, switches the overlays and launches the intro. Exits arrive
 * through the callbacks and go to the step animation, which moves the stored progress on.
 */
#include "match/Tutorial.h"

#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "match/TutorialStepAnimation.h"

namespace Kelvast {

namespace {

// The tutorial entries of MatchServices as they are without a tutorial.
MatchServices::Table NoTutorial() {
    MatchServices::Table t;
    t.tutorialCachedStep = [] { return -1; };
    t.tutorialPowerUpSelected = [] { return false; };
    t.setTutorialPowerUpSelected = [] {};
    t.launchExitCurrentTutorialStep = [] {};
    return t;
}

}  // namespace

void Tutorial::Awake() {
    Singleton<Tutorial>::Awake();
    // The overlays are hidden before the registration test, so a duplicate instance does not leave
    // its own on screen.
    for (int k = 0; k < STEPS; ++k)
        if (engine::GameObject* step = StepObject(k)) step->SetActive(false);
    if (!IsRegisteredInstance()) return;
    engine::Ref<Tutorial> self(this);
    MatchServices::Table t;
    // The callbacks hold a Ref and not a bare pointer, so a call made after this object is gone
    // gets the no-tutorial answer, here -1.
    t.tutorialCachedStep = [self] { return self ? self->_tutorialProgress : -1; };
    t.tutorialPowerUpSelected = [self] { return self && self->_powerUpSelected; };
    t.setTutorialPowerUpSelected = [self] {
        if (Tutorial* tutorial = self.Get()) tutorial->_powerUpSelected = true;
    };
    t.launchExitCurrentTutorialStep = [self] {
        if (Tutorial* tutorial = self.Get()) tutorial->LaunchExitCurrentTutorialStep();
    };
    MatchServices::Install(t);
    DataAccess::SetTutorialAvailable(true);
}

void Tutorial::OnDestroy() {
    // A duplicate that is destroyed must not take away the entries that the registered instance
    // installed.
    if (!IsRegisteredInstance()) return;
    MatchServices::Install(NoTutorial());
    DataAccess::SetTutorialAvailable(false);
}

void Tutorial::OnEnable() {
    subscriptions_.Add(MatchController::OnSwitchTurn, [this](Player* p) { OnSwitchTurn(p); });
    // A match that starts again after the tutorial match was left (home, or a result before the last
    // step) opens at the stored step instead of waiting for the player's second turn.
    subscriptions_.Add(MatchController::OnMatchStart, [this] { SetTutorialState(); });
}

void Tutorial::OnDisable() { subscriptions_.Clear(); }

void Tutorial::Start() { SetTutorialState(); }

void Tutorial::OnSwitchTurn(Player* player) {
    // The cast gives null for any other kind of player, so the opponent's turn leaves the cached
    // step as it is.
    if (dynamic_cast<LocalPlayer*>(player)) SetTutorialState();
}

engine::GameObject* Tutorial::StepObject(int progress) const {
    switch (progress) {
        case 0: return _Tutorial_Step_0.Get();
        case 1: return _Tutorial_Step_1.Get();
        case 2: return _Tutorial_Step_2.Get();
        case 3: return _Tutorial_Step_3.Get();
        default: return nullptr;
    }
}

TutorialStepAnimation* Tutorial::StepAnimation(int progress) const {
    engine::GameObject* step = StepObject(progress);
    return step ? step->GetComponent<TutorialStepAnimation>() : nullptr;
}

void Tutorial::SetTutorialState() {
    if (!IsRegisteredInstance()) return;
    _tutorialProgress = DataAccess::GetTutorialProgress();
    _powerUpSelected = false;
    // With a progress of 2 only the third overlay becomes active; with 4 no index matches and all
    // are hidden. This comes before the intro, which would otherwise only be noted as pending on
    // an inactive step.
    for (int k = 0; k < STEPS; ++k)
        if (engine::GameObject* step = StepObject(k)) step->SetActive(_tutorialProgress == k);
    if (DataAccess::IsInTutorial()) LaunchIntroCurrentTutorialStep();
}

void Tutorial::LaunchIntroCurrentTutorialStep() {
    if (TutorialStepAnimation* step = StepAnimation(DataAccess::GetTutorialProgress())) step->LaunchIntroSequence();
}

// Looks up the step by the stored progress, not the cached one. After an exit has moved it from 0
// to 1, a second call in the same turn reaches step 1, whose intro has not been launched, and so
// does nothing.
void Tutorial::LaunchExitCurrentTutorialStep() {
    if (TutorialStepAnimation* step = StepAnimation(DataAccess::GetTutorialProgress())) step->LaunchExitSequence();
}

}  // namespace Kelvast
