/*
 * Runs the win window's entrance as a routine that starts tweens between waits, and settles the
 * elements when the window is hidden. Showing the window starts Entrance, which stores the resting
 * positions in targets_ before it moves the elements away. Hiding it stops the routine, and
 * StopAnimations then writes those positions back. The next showing reads its targets from the
 * elements again, so hiding has to leave them at rest.
 */
#include "data/WinWindow.h"

#include "engine/GameObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Kelvast {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tween;

namespace {
engine::Vec2 Anchored(GameObject* g) { return g ? g->transform().anchoredPosition() : engine::Vec2(); }
void SetAnchoredY(GameObject* g, float y) {
    if (g) g->transform().SetAnchoredPosition({g->transform().anchoredPosition().x, y});
}
void SetAnchoredX(GameObject* g, float x) {
    if (g) g->transform().SetAnchoredPosition({x, g->transform().anchoredPosition().y});
}
}  // namespace

void WinWindow::OnEnable() {
    EndWindow::OnEnable();
    Setup();
    if (confettiPrefab) CreateConfetti();
    StopRoutine(_animationRoutine);
    _animationRoutine = StartRoutine(Entrance());
}

void WinWindow::OnDisable() {
    DestroyConfetti();
    // Stopped before the elements are settled, so the routine cannot start further tweens on them
    // afterwards.
    StopRoutine(_animationRoutine);
    StopAnimations();
    EndWindow::OnDisable();
}

// Kills the tweens before writing the end values, so that none still running overwrites them. The
// panel's x, the text's scale and the background's alpha are not stored, because Entrance ends
// them at the fixed values 0, 1 and 1.
void WinWindow::StopAnimations() {
    for (const engine::Ref<GameObject>* e :
         {&_Wings, &_CoinsButton, &_WinText, &_CoinsEarnedPanel, &_BottomButtons, &_BottomBackground})
        if (GameObject* g = e->Get()) Tween::Kill(g, true);
    if (engine::Graphic* bg = _BackgroundImage.Get()) Tween::Kill(bg, true);
    // Without stored targets there is nothing to put back, and the zeros in targets_ would
    // misplace the elements.
    if (!targets_.set) return;
    targets_.set = false;
    SetAnchoredY(_Wings.Get(), targets_.wingsY);
    if (GameObject* wings = _Wings.Get()) wings->transform().SetLocalScale(targets_.wingsScale);
    SetAnchoredY(_CoinsButton.Get(), targets_.coinsButtonY);
    SetAnchoredY(_BottomButtons.Get(), targets_.bottomButtonsY);
    SetAnchoredY(_BottomBackground.Get(), targets_.bottomBackgroundY);
    SetAnchoredX(_CoinsEarnedPanel.Get(), 0.f);
    if (GameObject* text = _WinText.Get()) text->transform().SetLocalScale(1.f);
    if (engine::Graphic* bg = _BackgroundImage.Get()) bg->SetAlpha(1.f);
}

engine::Routine WinWindow::Entrance() {
    // 1. Everything to its starting place; the targets are where the elements stand now.
    if (engine::Graphic* bg = _BackgroundImage.Get()) bg->SetAlpha(0.f);
    targets_.set = true;
    // Read before the moves below: read after them, the wings' target would be START_Y, and they
    // would stay at 500.
    targets_.wingsY = Anchored(_Wings.Get()).y;
    targets_.coinsButtonY = Anchored(_CoinsButton.Get()).y;
    targets_.bottomButtonsY = Anchored(_BottomButtons.Get()).y;
    targets_.bottomBackgroundY = Anchored(_BottomBackground.Get()).y;
    if (GameObject* wings = _Wings.Get()) targets_.wingsScale = wings->transform().localScale();
    SetAnchoredY(_Wings.Get(), START_Y);
    SetAnchoredY(_CoinsButton.Get(), START_Y);
    if (GameObject* text = _WinText.Get()) text->transform().SetLocalScale(0.f);
    SetAnchoredX(_CoinsEarnedPanel.Get(), PANEL_START_X);
    SetAnchoredY(_BottomButtons.Get(), BOTTOM_START_Y);
    SetAnchoredY(_BottomBackground.Get(), BOTTOM_START_Y);
    co_await engine::Seconds(0.5f);

    // 2.
    if (engine::Graphic* bg = _BackgroundImage.Get()) Tween::Fade(bg, 1.f, 1.5f);
    co_await engine::Seconds(0.7f);

    // 3.
    if (GameObject* wings = _Wings.Get()) Tween::AnchorPosY(wings, targets_.wingsY, 1.4f);
    co_await engine::Seconds(0.8f);
    // The two waits make 1.41, just longer than the wings' descent of 1.4, so the wings are at
    // rest before the breathing takes their y as its base.
    co_await engine::Seconds(0.61f);

    // 4.
    if (GameObject* text = _WinText.Get()) Tween::Scale(text, 1.f, 0.7f).SetEase(Ease::OutBack);
    if (GameObject* wings = _Wings.Get()) {
        const engine::Vec3 scale = wings->transform().localScale();
        Tween::Scale(wings, engine::Vec3(1.01f, 1.01f, scale.z), 0.55f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
        // Swings between the resting y and 3 above it, 2.2 for a full cycle, until StopAnimations
        // kills it.
        Tween::AnchorPosY(wings, Anchored(wings).y + 3.f, 1.1f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    }
    co_await engine::Seconds(0.25f);

    // 5.
    if (GameObject* button = _CoinsButton.Get()) Tween::AnchorPosY(button, targets_.coinsButtonY, 1.f);
    if (GameObject* panel = _CoinsEarnedPanel.Get()) Tween::AnchorPosX(panel, 0.f, 1.f).SetEase(Ease::OutBack, 1.35f);
    co_await engine::Seconds(0.25f);

    // 6.
    if (GameObject* back = _BottomBackground.Get()) Tween::AnchorPosY(back, targets_.bottomBackgroundY, 1.7f);
    co_await engine::Seconds(0.3f);

    // 7.
    if (GameObject* buttons = _BottomButtons.Get())
        Tween::AnchorPosY(buttons, targets_.bottomButtonsY, 1.4f).SetEase(Ease::OutBack, 0.4f);
}

}  // namespace Kelvast
