#pragma once
// Position, scale and rotation of a game object relative to its parent, and for user-interface objects
// the rectangle with anchors and pivot. Rotation is about the axis facing the viewer, in degrees,
// counter-clockwise positive. World space is y up.
//
// Rect objects (UI): the pivot's position in the parent is derived from the parent's rectangle:
//   size          = parentSize * (anchorMax - anchorMin) + sizeDelta
//   pivotPosition = parentRectMin + parentSize * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
// Setting the local or world position of a rect object moves its anchoredPosition to match.
#include <cstdint>

#include "engine/Math.h"

namespace engine {

class GameObject;

// A 2D affine map (rotation, scale, translation) with z carried along.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;  // [a c; b d] linear part
    float tx = 0, ty = 0, tz = 0;
    Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    Vec3 ApplyVector(Vec3 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y, v.z}; }
    Affine operator*(const Affine& o) const;  // this after o
    Affine Inverse() const;
};

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    // Local space.
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 localScale() const { return scale_; }
    void SetLocalScale(Vec3 s) { scale_ = s, Changed(); }
    void SetLocalScale(float s) { scale_ = {s, s, s}, Changed(); }
    float localRotation() const { return rotation_; }  // degrees
    void SetLocalRotation(float degrees) { rotation_ = degrees, Changed(); }

    // World space.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    float rotation() const;
    Vec3 lossyScale() const;
    Affine LocalToWorld() const;
    Affine LocalToParent() const;
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().Apply(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return LocalToWorld().Inverse().Apply(world); }

    // Rect (UI) part.
    bool isRect() const { return isRect_; }
    void SetIsRect(bool r) { isRect_ = r, Changed(); }
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v) { anchorMin_ = v, Changed(); }
    void SetAnchorMax(Vec2 v) { anchorMax_ = v, Changed(); }
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max, Changed(); }
    void SetPivot(Vec2 v) { pivot_ = v, Changed(); }
    void SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v, Changed(); }
    void SetSizeDelta(Vec2 v) { sizeDelta_ = v, Changed(); }
    // Fills the parent: anchors 0..1, no size delta, centred.
    void Stretch();
    // Size of the rectangle in local units; (0,0) for a non-rect object.
    Vec2 size() const;
    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;

    // Any change of a transform or of the tree of objects: world matrices and sizes worked out before
    // are worked out again when next asked for (a frame's drawing asks for each many times).
    static void Changed() { ++generation_; }

private:
    friend class GameObject;
    Vec2 AnchorReference() const;  // where anchoredPosition (0,0) puts the pivot, in parent space

    inline static uint64_t generation_ = 1;
    mutable uint64_t worldAt_ = 0, sizeAt_ = 0;  // the generation the cached values belong to
    mutable Affine world_;
    mutable Vec2 size_;

    GameObject* owner_;
    Vec3 position_;  // for non-rect objects; z for rect objects
    Vec3 scale_{1, 1, 1};
    float rotation_ = 0;
    bool isRect_ = false;
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_, sizeDelta_{100, 100};
};

}  // namespace engine
