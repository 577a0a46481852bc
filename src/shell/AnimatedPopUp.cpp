/*
 * Drives the popup through waiting, opening, open and closing with three flags. Open starts a
 * routine that waits for the other popups to go, and the two animation overrides run the tweens
 * and settle the flags when the panel's scaling ends.
 */
#include "shell/AnimatedPopUp.h"

#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "popups/PopupManager.h"

namespace Kelvast {

void AnimatedPopUp::Awake() {
    // The background's alpha is read before the first fade sets it to 0, and is the value each
    // opening fades to.
    if (engine::Image* bg = _bgColor.Get()) _targetBgAlpha = bg->color().a;
    if (engine::GameObject* c = _canvas.Get()) c->SetActive(false);
}

void AnimatedPopUp::Open() {
    if (isOpen_ || inTransition_ || _inOpenRoutine) return;
    // Set before the routine starts: were it set afterwards, a routine that ran straight through
    // would leave it stuck at true.
    _inOpenRoutine = true;
    StartRoutine(OpenWhenAlone());
}

engine::Routine AnimatedPopUp::OpenWhenAlone() {
    auto alone = [] {
        Orvanta::PopupManager* popups = Orvanta::PopupManager::Instance();
        return !popups || popups->openPopupCount() == 0;
    };
    // Without a popup manager the popup counts as alone, and when it is already alone it opens
    // without waiting.
    if (!alone()) co_await engine::WaitUntil(alone);
    Popup::Open();
    _inOpenRoutine = false;
}

void AnimatedPopUp::OpenAnimation() {
    inTransition_ = true;
    if (engine::GameObject* c = _canvas.Get()) c->SetActive(true);
    if (popupObject) popupObject->SetActive(true);
    if (engine::Image* bg = _bgColor.Get()) {
        engine::Color color = bg->color();
        color.a = 0;
        bg->SetColor(color);
        // The fade is shorter than the scaling: 0.7 * 0.5 = 0.35 s against 0.5 s.
        engine::Tween::Fade(bg, _targetBgAlpha, 0.7f * _showDuration).SetUpdate(true);
    }
    // The callback holds a reference and not a bare pointer, as the popup may be destroyed while
    // the tween runs.
    engine::Ref<AnimatedPopUp> self(this);
    auto done = [self] {
        if (AnimatedPopUp* p = self.Get()) {
            p->isOpen_ = true;
            p->inTransition_ = false;
        }
    };
    engine::GameObject* panel = _popUp.Get();
    // Without a panel the state must still settle, or inTransition_ would stay true and block both
    // Open and Close.
    if (!panel) return done();
    panel->transform().SetLocalScale({0, 0, 0});
    engine::Tween::Scale(panel, 1.f, _showDuration).SetEase(engine::Ease::OutBack, 1.5f).SetUpdate(true).OnComplete(done);
}

void AnimatedPopUp::Close() {
    // Only a fully open popup closes; a call while it waits or animates is dropped, not queued.
    if (!isOpen_ || inTransition_) return;
    Popup::Close();
    _inOpenRoutine = false;
}

void AnimatedPopUp::CloseAnimation() {
    inTransition_ = true;
    // The fade starts at 0.075 s and lasts 0.21 s, so with the default 0.3 s the background is
    // clear at 0.285 s, just before the canvas is switched off.
    if (engine::Image* bg = _bgColor.Get())
        engine::Tween::Fade(bg, 0.f, 0.7f * _hideDuration).SetDelay(0.25f * _hideDuration).SetUpdate(true);
    engine::Ref<AnimatedPopUp> self(this);
    auto done = [self] {
        AnimatedPopUp* p = self.Get();
        if (!p) return;
        p->isOpen_ = false;
        p->inTransition_ = false;
        if (engine::GameObject* c = p->_canvas.Get()) c->SetActive(false);
        // The popup object may be the canvas itself, which the line above has already switched
        // off.
        if (p->popupObject && p->popupObject.Get() != p->_canvas.Get()) p->popupObject->SetActive(false);
    };
    engine::GameObject* panel = _popUp.Get();
    if (!panel) return done();
    engine::Tween::Scale(panel, 0.f, _hideDuration).SetEase(engine::Ease::InBack, 1.5f).SetUpdate(true).OnComplete(done);
}

}  // namespace Kelvast
