/*
 * Works out where objects and user-interface rectangles lie, locally and in the world. A rect's
 * size and anchor point come from its parent's rectangle, localPosition adds the anchored offset,
 * LocalToParent turns that into a matrix, and LocalToWorld chains the matrices up to the root.
 * Sizes and world matrices are cached per transform and hold only while the shared generation
 * counter stands still, so a change to one transform makes them all stale.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"

namespace engine {

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    // The other map's translation passes through this linear part first: scale 2 with tx 10,
    // applied after tx 3, gives 2 * 3 + 10 = 16.
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.tz = o.tz + tz;
    return r;
}

Affine Affine::Inverse() const {
    float det = a * d - b * c;
    Affine r;
    if (det == 0) return r;  // degenerate (scale 0): identity keeps callers finite
    float inv = 1.f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The translation is undone through the inverted linear part: scale 2 with tx 10 gives a = 0.5
    // and tx = -5.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.tz = -tz;
    return r;
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

Vec2 Transform::size() const {
    if (!isRect_) return {};
    if (sizeAt_ == generation_) return size_;
    Transform* p = parent();
    if (p && p->isRect_) {
        Vec2 ps = p->size();
        // Under a parent 800 wide, anchors 0 and 1 with a size delta of -20 give 780; equal
        // anchors leave just the size delta.
        size_ = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    } else {
        size_ = sizeDelta_;
    }
    sizeAt_ = generation_;
    return size_;
}

Rect Transform::rect() const {
    Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 Transform::AnchorReference() const {
    Transform* p = parent();
    if (!p || !p->isRect_) return {};
    Rect pr = p->rect();
    Vec2 anchor{Lerp(anchorMin_.x, anchorMax_.x, pivot_.x), Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
    // For a centred parent 800 wide, pr.x is -400; anchors 0 and 1 with pivot 0.25 give -400 + 800
    // * 0.25 = -200.
    return {pr.x + pr.width * anchor.x, pr.y + pr.height * anchor.y};
}

Vec3 Transform::localPosition() const {
    if (!isRect_) return position_;
    Vec2 ref = AnchorReference();
    return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, position_.z};
}

void Transform::SetLocalPosition(Vec3 p) {
    // Bumping the generation before the write works because nothing below caches this object's
    // matrix; AnchorReference reads only the parent's rectangle and this object's anchors and
    // pivot.
    Changed();
    if (!isRect_) {
        position_ = p;
        return;
    }
    Vec2 ref = AnchorReference();
    anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
    position_.z = p.z;
}

void Transform::Stretch() {
    Changed();
    isRect_ = true;
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    anchoredPosition_ = {0, 0};
    pivot_ = {0.5f, 0.5f};
}

Affine Transform::LocalToParent() const {
    Vec3 lp = localPosition();
    float rad = rotation_ * DEG2RAD;
    float cs = std::cos(rad), sn = std::sin(rad);
    Affine m;
    // Scale applies before rotation: at 90 degrees with scale (2, 1), local x (1, 0) maps to about
    // (0, 2).
    m.a = cs * scale_.x;
    m.b = sn * scale_.x;
    m.c = -sn * scale_.y;
    m.d = cs * scale_.y;
    m.tx = lp.x;
    m.ty = lp.y;
    m.tz = lp.z;
    return m;
}

Affine Transform::LocalToWorld() const {
    if (worldAt_ == generation_) return world_;
    const Transform* p = parent();
    world_ = p ? p->LocalToWorld() * LocalToParent() : LocalToParent();
    worldAt_ = generation_;
    return world_;
}

Vec3 Transform::position() const {
    Transform* p = parent();
    Vec3 lp = localPosition();
    return p ? p->TransformPoint(lp) : lp;
}

void Transform::SetPosition(Vec3 world) {
    Transform* p = parent();
    // The world point becomes parent-local first, so for a rect object the anchored position is
    // what ends up changing.
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

float Transform::rotation() const {
    float r = rotation_;
    for (Transform* p = parent(); p; p = p->parent()) r += p->rotation_;
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = scale_;
    for (Transform* p = parent(); p; p = p->parent()) s = Vec3::Scale(s, p->scale_);
    return s;
}

void Transform::GetWorldCorners(Vec3 out[4]) const {
    // A non-rect object has size (0,0), so its four corners all fall on its own position.
    Rect r = rect();
    Affine m = LocalToWorld();
    out[0] = m.Apply({r.x, r.y, 0});
    out[1] = m.Apply({r.x, r.y + r.height, 0});
    out[2] = m.Apply({r.x + r.width, r.y + r.height, 0});
    out[3] = m.Apply({r.x + r.width, r.y, 0});
}

}  // namespace engine
