#pragma once
// Base of the widgets the player presses (buttons, toggles, text fields): the interactable flag, which
// also honours the visual groups above, and press feedback on a target graphic (a colour tint, and an
// optional press-in scale of the widget's own object).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Graphic;

class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable here and in every visual group above, active and enabled.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    // Tinted by state; the object's own graphic when not set.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Scale of the object while pressed, relative to its scale at the press (1: no press-in).
    float pressedScale = 1;

    unsigned HandledPointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Puts the tint of the current state on the target graphic.
    void RefreshVisual();
    void Release();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    Vec3 releasedScale_;
};

}  // namespace engine
