/*
 * Holds back Popup::Open until the popup stack is empty, and replaces the plain show and hide with
 * tweens. _inOpenRoutine stands for a waiting request, which Update tests again on each call.
 * isOpen_ and inTransition_ follow the animation, not the stack: a closing popup leaves the stack
 * before its tween starts, so a waiting one can begin to open while this one still shrinks.
 */
#include "popups/AnimatedPopUp.h"

#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "popups/PopupManager.h"

namespace Orvanta {

namespace {
bool NoPopupOpen() {
    PopupManager* manager = PopupManager::Instance();
    // A missing manager counts as an empty stack, so the request reaches Popup::Open and its
    // warning and does not wait for ever.
    return !manager || manager->openPopupCount() == 0;
}
}  // namespace

void AnimatedPopUp::Awake() {
    // Read before OpenAnimation first sets the alpha to 0; the scene's value is the target of the
    // fade.
    if (engine::Image* bg = _bgColor.Get()) _targetBgAlpha = bg->color().a;
    if (engine::GameObject* c = _canvas.Get()) c->SetActive(false);
}

void AnimatedPopUp::Open() {
    if (isOpen_ || inTransition_ || _inOpenRoutine) return;
    _inOpenRoutine = true;
    if (NoPopupOpen()) {  // nothing to wait for
        _inOpenRoutine = false;
        Popup::Open();
    }
}

void AnimatedPopUp::Update() {
    if (!_inOpenRoutine || !NoPopupOpen()) return;
    // Cleared before the call, so the request is used up even if Popup::Open refuses it.
    _inOpenRoutine = false;
    Popup::Open();
}

// The wait belongs to the object: a popup switched off gives it up, like a routine that stops.
void AnimatedPopUp::OnDisable() { _inOpenRoutine = false; }

void AnimatedPopUp::Close() {
    if (!isOpen_ || inTransition_) return;
    Popup::Close();
    _inOpenRoutine = false;
}

void AnimatedPopUp::OpenAnimation() {
    inTransition_ = true;
    if (engine::GameObject* c = _canvas.Get()) c->SetActive(true);
    if (engine::Image* bg = _bgColor.Get()) {
        engine::Color color = bg->color();
        color.a = 0;
        bg->SetColor(color);
        engine::Tween::Fade(bg, _targetBgAlpha, 0.7f * _showDuration);
    }
    // The tween may end after the popup is gone, so the callback holds a Ref and tests it.
    engine::Ref<AnimatedPopUp> self(this);
    auto opened = [self] {
        if (AnimatedPopUp* p = self.Get()) {
            p->isOpen_ = true;
            p->inTransition_ = false;
        }
    };
    engine::GameObject* panel = _popUp.Get();
    // Without a panel no tween would report the end, and a popup left in transition would refuse
    // both Open and Close.
    if (!panel) return opened();
    engine::Tween::Kill(panel);
    panel->transform().SetLocalScale({0, 0, 1});
    engine::Tween::Scale(panel, 1.f, _showDuration).SetEase(engine::Ease::OutBack, 1.5f).OnComplete(opened);
}

void AnimatedPopUp::CloseAnimation() {
    inTransition_ = true;
    // With _hideDuration 0.3 the fade waits 0.075 and runs 0.21, so it ends at 0.285, just before
    // the panel is gone.
    if (engine::Image* bg = _bgColor.Get())
        engine::Tween::Fade(bg, 0.f, 0.7f * _hideDuration).SetDelay(0.25f * _hideDuration);
    engine::Ref<AnimatedPopUp> self(this);
    auto closed = [self] {
        if (AnimatedPopUp* p = self.Get()) {
            p->isOpen_ = false;
            p->inTransition_ = false;
            if (engine::GameObject* c = p->_canvas.Get()) c->SetActive(false);
        }
    };
    engine::GameObject* panel = _popUp.Get();
    if (!panel) return closed();
    engine::Tween::Kill(panel);
    engine::Tween::Scale(panel, 0.f, _hideDuration).SetEase(engine::Ease::InBack, 1.5f).OnComplete(closed);
}

}  // namespace Orvanta
