#pragma once
// A picture, or a solid (optionally rounded) rectangle when it has none, filling its rectangle.
// A fill method shows only part of it: a timer bar that empties, a progress bar that fills, a radial
// cooldown. Fill origins: Horizontal 0 left / 1 right; Vertical 0 bottom / 1 top; Radial360 0 bottom,
// 1 right, 2 top, 3 left.
#include "engine/Resources.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    const SpritePtr& sprite() const { return sprite_; }
    void SetSprite(SpritePtr sprite) { sprite_ = std::move(sprite); }

    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to [0, 1]; NaN reads as 0
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool cw) { fillClockwise_ = cw; }

    // Draws the picture at its own aspect ratio inside the rectangle (placed by the pivot).
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }
    // Corner radius of a solid rectangle, in local units (ignored when there is a picture).
    float cornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float r) { cornerRadius_ = r < 0 ? 0 : r; }

    // Resizes the rectangle to the picture's natural size (anchors kept).
    void SetNativeSize();
    // The picture's natural size, or (0, 0) without one.
    Vec2 NativeSize() const;

    void Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const override;

private:
    SpritePtr sprite_;
    FillMethod fillMethod_ = FillMethod::None;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    float cornerRadius_ = 0;
};

}  // namespace engine
