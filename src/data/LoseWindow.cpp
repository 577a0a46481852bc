/*
 * Plays the lose window's entrance as a routine that starts tweens at set times, and puts the
 * window back into its resting pose when it is hidden. Entrance first records where the elements
 * rest in targets_, then moves them to their start positions; StopAnimations writes the recorded
 * values back. That restore is what lets the next opening record the true resting places again.
 */
#include "data/LoseWindow.h"

#include "engine/GameObject.h"
#include "engine/tween/Tween.h"

namespace Kelvast {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tween;

namespace {
// An element not set in the scene reads as 0 and is skipped on writing, so the entrance runs
// without it.
float AnchoredY(GameObject* g) { return g ? g->transform().anchoredPosition().y : 0.f; }
void SetAnchoredY(GameObject* g, float y) {
    if (g) g->transform().SetAnchoredPosition({g->transform().anchoredPosition().x, y});
}
float Rotation(GameObject* g) { return g ? g->transform().localRotation() : 0.f; }
void SetRotation(GameObject* g, float degrees) {
    if (g) g->transform().SetLocalRotation(degrees);
}
}  // namespace

void LoseWindow::OnEnable() {
    EndWindow::OnEnable();
    StopRoutine(_animationRoutine);
    _animationRoutine = StartRoutine(Entrance());
}

// The routine stops before the tweens are killed; otherwise it could resume later and start new
// ones on a hidden window.
void LoseWindow::OnDisable() {
    StopRoutine(_animationRoutine);
    StopAnimations();
    EndWindow::OnDisable();
}

// The fade was started on the group itself and not on a game object, so it is killed separately.
void LoseWindow::StopAnimations() {
    for (const engine::Ref<GameObject>* e : {&_HangingSign, &_CoinsButton, &_Floatie, &_LeftFlag, &_RightFlag})
        if (GameObject* g = e->Get()) Tween::Kill(g, true);
    if (engine::VisualGroup* group = _BackgroundGroup.Get()) Tween::Kill(group, true);
    // Without a recorded pose the defaults in targets_ would be written over the scene's layout,
    // for instance when the entrance never ran or was already undone.
    if (!targets_.set) return;
    targets_.set = false;
    SetAnchoredY(_CoinsButton.Get(), targets_.coinsButtonY);
    SetAnchoredY(_HangingSign.Get(), targets_.signY);
    SetRotation(_HangingSign.Get(), 0.f);
    if (GameObject* floatie = _Floatie.Get()) floatie->transform().SetLocalScale(targets_.floatieScale);
    SetRotation(_LeftFlag.Get(), targets_.leftFlagRotation);
    SetRotation(_RightFlag.Get(), targets_.rightFlagRotation);
    if (engine::VisualGroup* group = _BackgroundGroup.Get()) group->alpha = 1.f;
}

engine::Routine LoseWindow::Entrance() {
    // 1.
    if (engine::VisualGroup* group = _BackgroundGroup.Get()) group->alpha = 0.f;
    // The resting values must be read before the elements are moved below, or 90 and 350 would be
    // recorded as the places to return to.
    targets_.set = true;
    targets_.coinsButtonY = AnchoredY(_CoinsButton.Get());
    targets_.signY = AnchoredY(_HangingSign.Get());
    if (GameObject* floatie = _Floatie.Get()) targets_.floatieScale = floatie->transform().localScale();
    targets_.leftFlagRotation = Rotation(_LeftFlag.Get());
    targets_.rightFlagRotation = Rotation(_RightFlag.Get());
    SetAnchoredY(_CoinsButton.Get(), COINS_BUTTON_START_Y);
    SetAnchoredY(_HangingSign.Get(), SIGN_START_Y);
    SetRotation(_HangingSign.Get(), SIGN_START_ROTATION);
    co_await engine::Seconds(0.5f);

    // 2.
    if (engine::VisualGroup* group = _BackgroundGroup.Get()) Tween::Fade(group, 1.f, 1.6f);
    if (GameObject* floatie = _Floatie.Get())
        Tween::Scale(floatie, 1.015f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    if (GameObject* flag = _LeftFlag.Get()) Tween::Rotate(flag, 12.f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    if (GameObject* flag = _RightFlag.Get()) Tween::Rotate(flag, -12.f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    co_await engine::Seconds(0.7f);

    // 3.
    if (GameObject* sign = _HangingSign.Get()) {
        Tween::AnchorPosY(sign, targets_.signY, 1.7f).SetEase(_bounceAnimationCurve);
        Tween::Rotate(sign, 0.f, 1.7f).SetEase(_bounceRotationAnimationCurve);
    }
    // Shorter than the sign's 1.7 s, so the coins button sets off at 2.7 s, while the sign settles
    // until 2.9 s.
    co_await engine::Seconds(1.5f);

    // 4.
    if (GameObject* button = _CoinsButton.Get()) Tween::AnchorPosY(button, targets_.coinsButtonY, 0.8f);
}

}  // namespace Kelvast
