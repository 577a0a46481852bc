/*
 * Maps pointer presses and the interactable state to one of three tints on the target graphic, and
 * holds a press-in scale while pressed. A press stores the object's scale, and pressed_ is cleared
 * in one place, Release, which puts that scale back. LateUpdate works the tint out afresh, so
 * edited colours show without a call.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (!on) Release();
    RefreshVisual();
}

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && VisualGroup::EffectiveInteractable(gameObject());
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { RefreshVisual(); }

void Selectable::OnDisable() {
    Release();
    if (Graphic* g = targetGraphic.Get()) g->SetTint(normalColor);
}

void Selectable::LateUpdate() {
    // A visual group above may have changed its interactable flag without telling anyone.
    if (pressed_ && !IsInteractable()) Release();
    RefreshVisual();
}

void Selectable::RefreshVisual() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color c = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
    if (!(g->tint() == c)) g->SetTint(c);
}

void Selectable::OnPointerDown(PointerEventData&) {
    // A second press is ignored, since it would store the pressed scale as the released one. At
    // scale 2 and pressedScale 0.9 the object goes to 1.8, and Release restores the stored 2.
    if (!IsInteractable() || pressed_) return;
    pressed_ = true;
    releasedScale_ = transform().localScale();
    if (pressedScale != 1) transform().SetLocalScale(releasedScale_ * pressedScale);
    RefreshVisual();
}

void Selectable::OnPointerUp(PointerEventData&) {
    Release();
    RefreshVisual();
}

void Selectable::Release() {
    if (!pressed_) return;
    pressed_ = false;
    if (pressedScale != 1) transform().SetLocalScale(releasedScale_);
}

}  // namespace engine
