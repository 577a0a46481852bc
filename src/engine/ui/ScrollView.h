#pragma once
// A scrolling area: a viewport (clipped by a RectMask) shows part of a larger content object, which is
// a child of the viewport. Dragging moves the content with inertia; pulled past its ends it stretches
// elastically and springs back; the scroll wheel scrolls too. Normalised positions run 0..1 per axis:
// horizontal 0 = left end shown, vertical 0 = bottom end shown, 1 = top end shown.
// Movement runs on real time, so a paused game still scrolls.
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Component.h"

namespace engine {

class ScrollView : public Component {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<GameObject> viewport;  // the scroll view's own object when not set
    Ref<GameObject> content;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;         // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 60;     // content units per notch of the wheel
    Event<Vec2> onValueChanged;       // the normalised position, when the content moved

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return NormalizedOnAxis(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedOnAxis(0, v); }
    float verticalNormalizedPosition() const { return NormalizedOnAxis(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedOnAxis(1, v); }

    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    // A scroll view with a viewport (transparent, touchable, clipping) and a content object anchored to
    // the viewport's top edge (vertical) or left edge (horizontal), ready for a layout group.
    static ScrollView* Create(World& world, GameObject* parent, std::string name, bool vertical = true);

    unsigned HandledPointerEvents() const override {
        return kPointerDown | kPointerBeginDrag | kPointerDrag | kPointerEndDrag | kPointerScroll;
    }
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    GameObject* View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;  // in viewport space, widened to the view when smaller
    Vec2 Offset(Vec2 delta) const;  // what brings the content moved by delta back inside
    float NormalizedOnAxis(int axis) const;
    void SetNormalizedOnAxis(int axis, float value);
    void SetContentPosition(Vec2 p);
    void NotifyIfMoved();

    Vec2 velocity_;
    bool dragging_ = false;
    Vec2 pointerStart_, contentStart_;
    Vec2 prevPosition_;
    Bounds prevView_, prevContent_;
    bool hasPrev_ = false;
};

}  // namespace engine
