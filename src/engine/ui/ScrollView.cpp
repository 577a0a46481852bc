/*
 * Scrolls by changing the content's anchored position. Dragging and the wheel place it directly,
 * and LateUpdate carries on with inertia or the spring back. These paths rely on Offset, which
 * compares the content's bounds with the view's in view space and returns the correction needed.
 * LateUpdate ends in NotifyIfMoved, which raises the change event and stores the position from
 * which the next frame measures drag speed.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISpace.h"

namespace engine {

namespace {

// Lets the code below handle both axes in one loop: 0 is x, anything else y.
float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far content pulled past its end by `over` is drawn: less and less the farther it goes.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    float s = over < 0 ? -1.f : 1.f;
    // The result stays below viewSize however far the pull goes. In a view of 400, a pull of 400
    // gives (1 - 1 / 1.55) * 400, about 142.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * s;
}

// A critically damped spring towards target (the usual game smoothing), never overshooting.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division below from failing when the time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the result has reached or crossed the target from the side it started on; it then
    // rests there.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

}  // namespace

GameObject* ScrollView::View() const {
    GameObject* v = viewport.Get();
    return v ? v : gameObject();
}

ScrollView::Bounds ScrollView::ViewBounds() const {
    Rect r = View()->transform().rect();
    return {r.Min(), r.Max()};
}

ScrollView::Bounds ScrollView::ContentBounds() const {
    GameObject* c = content.Get();
    // With no content the bounds equal the view, so nothing appears out of place.
    if (!c) return ViewBounds();
    Vec3 wc[4];
    c->transform().GetWorldCorners(wc);
    const Transform& vt = View()->transform();
    Affine toView = vt.LocalToWorld().Inverse();
    // Starts inside out, so the first corner replaces both ends. Taking the extremes of all four
    // corners also covers rotated or scaled content.
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (auto& w : wc) {
        Vec2 p = toView.Apply(w).xy();
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view sits where its pivot puts it (a short list stays at the top).
    Bounds view = ViewBounds();
    Vec2 pivot = c->transform().pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = At(view.size(), axis) - At(b.size(), axis);
        if (excess <= 0) continue;
        // Widens the bounds around the pivot. With a view from -400 to 0 and content from -100 to
        // 0 with pivot 1, the excess is 300, the centre -50 - 150 = -200, and the bounds become
        // -400 to 0: no correction is needed.
        float center = (At(b.min, axis) + At(b.max, axis)) / 2 - excess * (At(pivot, axis) - 0.5f);
        float half = At(view.size(), axis) / 2;
        At(b.min, axis) = center - half;
        At(b.max, axis) = center + half;
    }
    return b;
}

// Returns zero on a disabled axis, and on both when movement is unrestricted. The delta is
// relative to the content's present position.
Vec2 ScrollView::Offset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view = ViewBounds(), c = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float lo = At(c.min, axis) + At(delta, axis), hi = At(c.max, axis) + At(delta, axis);
        // A positive maxOffset is a gap at the right or top, a negative minOffset one at the left
        // or bottom. With a view from 0 to 400 and content from 30 to 830, minOffset is -30. The
        // tolerance ignores rounding noise.
        float maxOffset = At(view.max, axis) - hi, minOffset = At(view.min, axis) - lo;
        // The gap at the starting end is tested first, left for horizontal and top for vertical,
        // so that end wins.
        if (axis == 0) {
            if (minOffset < -0.001f) {
                At(offset, axis) = minOffset;
            } else if (maxOffset > 0.001f) {
                At(offset, axis) = maxOffset;
            }
        } else {
            if (maxOffset > 0.001f) {
                At(offset, axis) = maxOffset;
            } else if (minOffset < -0.001f) {
                At(offset, axis) = minOffset;
            }
        }
    }
    return offset;
}

float ScrollView::NormalizedOnAxis(int axis) const {
    Bounds view = ViewBounds(), c = ContentBounds();
    float hidden = At(c.size(), axis) - At(view.size(), axis);
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 0.001f) return At(view.min, axis) > At(c.min, axis) + 0.001f ? 1.f : 0.f;
    // With a view from 0 to 400 and content from -600 to 400, 600 units are hidden and the result
    // is 600 / 600 = 1, the top end.
    return (At(view.min, axis) - At(c.min, axis)) / hidden;
}

void ScrollView::SetNormalizedOnAxis(int axis, float value) {
    GameObject* c = content.Get();
    // A NaN would otherwise end up in the content's position.
    if (!c || std::isnan(value)) return;
    Bounds view = ViewBounds(), b = ContentBounds();
    float hidden = At(b.size(), axis) - At(view.size(), axis);
    // The inverse of NormalizedOnAxis: value 1 with 600 hidden puts the content's lower edge 600
    // below the view's. Values outside 0 to 1 are not clamped.
    float wantMin = At(view.min, axis) - value * hidden;
    Vec2 pos = c->transform().anchoredPosition();
    At(pos, axis) += wantMin - At(b.min, axis);
    // Tiny differences are ignored and leave the velocity alone; a real jump ends the glide on
    // this axis.
    if (std::fabs(At(pos, axis) - At(c->transform().anchoredPosition(), axis)) > 0.01f) {
        c->transform().SetAnchoredPosition(pos);
        At(velocity_, axis) = 0;
    }
}

void ScrollView::SetNormalizedPosition(Vec2 p) {
    SetNormalizedOnAxis(0, p.x);
    SetNormalizedOnAxis(1, p.y);
}

void ScrollView::SetContentPosition(Vec2 p) {
    GameObject* c = content.Get();
    if (!c) return;
    Vec2 now = c->transform().anchoredPosition();
    // A disabled axis keeps its present coordinate, whatever the caller computed.
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (!(p == now)) c->transform().SetAnchoredPosition(p);
}

// A press stops a gliding list even if no drag follows.
void ScrollView::OnPointerDown(PointerEventData&) { velocity_ = {}; }

void ScrollView::OnBeginDrag(PointerEventData& e) {
    GameObject* c = content.Get();
    if (!c) return;
    dragging_ = true;
    velocity_ = {};
    // Measured in the view's space, which stays put while the content moves under the pointer.
    pointerStart_ = ScreenToLocal(View()->transform(), e.position);
    contentStart_ = c->transform().anchoredPosition();
}

void ScrollView::OnDrag(PointerEventData& e) {
    GameObject* c = content.Get();
    if (!dragging_ || !c) return;
    Vec2 cursor = ScreenToLocal(View()->transform(), e.position);
    // Uses the whole distance since the drag began, so event steps do not add up rounding errors
    // and the content returns with the pointer after a stretch.
    Vec2 pos = contentStart_ + (cursor - pointerStart_);
    Vec2 offset = Offset(pos - c->transform().anchoredPosition());
    // Brings the content fully back inside first. Clamped movement stops there, while Elastic then
    // lets a damped part of the pull out again.
    pos += offset;
    if (movementType == MovementType::Elastic) {
        Bounds view = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (At(offset, axis) != 0) At(pos, axis) -= RubberDelta(At(offset, axis), At(view.size(), axis));
    }
    SetContentPosition(pos);
}

// The velocity is kept, so LateUpdate continues the movement.
void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollView::OnScroll(PointerEventData& e) {
    GameObject* c = content.Get();
    if (!c) return;
    Vec2 d = e.scrollDelta;
    // A single-axis view takes the wheel on whichever axis moved more.
    if (vertical && !horizontal) {
        // Moving right along a list corresponds to moving down, which is negative y, hence the
        // sign change.
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = -d.x;
        d.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = -d.y;
        d.y = 0;
    }
    // Wheel up (positive y) shows what is above: the content moves down. Positive x shows what is right.
    Vec2 pos = c->transform().anchoredPosition() + Vec2{-d.x, -d.y} * scrollSensitivity;
    // The wheel stops at the ends rather than stretching past them.
    if (movementType != MovementType::Unrestricted) pos += Offset(pos - c->transform().anchoredPosition());
    // The wheel sets a position outright, so any earlier glide is dropped.
    velocity_ = {};
    SetContentPosition(pos);
}

// Clears the drag too, so a view disabled in mid-drag does not come back still dragging.
void ScrollView::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollView::LateUpdate() {
    GameObject* c = content.Get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    // The drag speed below divides by dt.
    if (dt <= 0) return;
    Vec2 offset = Offset({});
    if (!dragging_ && (!(offset == Vec2{}) || !(velocity_ == Vec2{}))) {
        Vec2 pos = c->transform().anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = At(velocity_, axis);
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                float now = At(pos, axis);
                // The target is the nearest position inside, recomputed every frame, so the spring
                // follows content that changes size.
                At(pos, axis) = SmoothDamp(now, now + At(offset, axis), v, elasticity, dt);
                // Below one unit per second the movement counts as finished; the decay alone would
                // only approach zero.
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // The power makes the decay independent of frame rate: at 0.135, half a second
                // keeps about 0.367, and two halves keep 0.135 again.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                At(pos, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        // Applied after the glide, so inertia cannot carry clamped content past an end.
        if (movementType == MovementType::Clamped) pos += Offset(pos - c->transform().anchoredPosition());
        SetContentPosition(pos);
    }
    if (dragging_ && inertia) {
        // prevPosition_ still holds last frame's position here, so this must come before
        // NotifyIfMoved.
        Vec2 moved = (c->transform().anchoredPosition() - prevPosition_) / dt;
        // Smooths uneven pointer input: a frame of 0.016 seconds moves the velocity 16% towards
        // the measured one, and from 0.1 seconds on it is taken whole.
        velocity_ = Vec2::Lerp(velocity_, moved, std::min(1.f, dt * 10));
    }
    NotifyIfMoved();
}

// Needs a content object, which LateUpdate has checked. A resized view or content counts as a
// change too, while the first call only records the state.
void ScrollView::NotifyIfMoved() {
    GameObject* c = content.Get();
    Vec2 pos = c->transform().anchoredPosition();
    Bounds view = ViewBounds(), b = ContentBounds();
    bool changed = !hasPrev_ || !(pos == prevPosition_) || !(view == prevView_) || !(b == prevContent_);
    bool first = !hasPrev_;
    // Stored before the event, so if a listener moves the content, the next frame sees and reports
    // that as well.
    prevPosition_ = pos;
    prevView_ = view;
    prevContent_ = b;
    hasPrev_ = true;
    if (changed && !first) onValueChanged.Invoke(normalizedPosition());
}

ScrollView* ScrollView::Create(World& world, GameObject* parent, std::string name, bool verticalScroll) {
    World::BuildScope scope(world);
    GameObject* root = world.CreateUI(std::move(name), parent);
    auto* sv = root->AddComponent<ScrollView>();
    sv->vertical = verticalScroll;
    sv->horizontal = !verticalScroll;
    GameObject* vp = world.CreateUI("Viewport", root);
    vp->transform().Stretch();
    auto* touch = vp->AddComponent<Image>();
    touch->SetColor(Color::Clear());  // takes the drags on gaps between items
    vp->AddComponent<RectMask>();
    GameObject* ct = world.CreateUI("Content", vp);
    Transform& t = ct->transform();
    if (verticalScroll) {
        // Anchored across the whole top edge with the pivot there, so a growing list extends
        // downwards and its start stays in place.
        t.SetAnchors({0, 1}, {1, 1});
        t.SetPivot({0.5f, 1});
    } else {
        t.SetAnchors({0, 0}, {0, 1});
        t.SetPivot({0, 0.5f});
    }
    t.SetSizeDelta({0, 0});
    t.SetAnchoredPosition({0, 0});
    sv->viewport = vp;
    sv->content = ct;
    return sv;
}

}  // namespace engine
