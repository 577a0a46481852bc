/*
 * Turns an image's settings into one draw item and sizes its rectangle from the sprite. Populate
 * starts from the base item, adds sprite and fill state, and replaces the corners only when the
 * aspect ratio is kept.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/UISpace.h"

namespace engine {

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.f : Clamp01(amount); }

Vec2 Image::NativeSize() const { return sprite_ ? sprite_->size : Vec2{}; }

void Image::SetNativeSize() {
    if (!sprite_) return;
    Transform& t = transform();
    // Size is the anchors' share plus sizeDelta. With size 280 and delta -20 the anchors give 300,
    // so a 64-wide sprite needs a delta of -236.
    Vec2 stretch = t.size() - t.sizeDelta();  // the part the anchors give
    t.SetSizeDelta(sprite_->size - stretch);
}

void Image::Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const {
    DrawItem item = BaseItem(ctx);
    item.sprite = sprite_;
    item.fill = fillMethod_;
    item.fillAmount = fillMethod_ == FillMethod::None ? 1.f : fillAmount_;
    item.fillOrigin = fillOrigin_;
    item.fillClockwise = fillClockwise_;
    if (!sprite_ && cornerRadius_ > 0) item.cornerRadius = cornerRadius_ * ScreenScale(transform());
    if (preserveAspect_ && sprite_ && sprite_->size.x > 0 && sprite_->size.y > 0) {
        Rect r = transform().rect();
        float aspect = sprite_->size.x / sprite_->size.y;
        Vec2 drawn{r.width, r.height};
        // A rectangle wider than the sprite's aspect limits the width, otherwise the height
        // shrinks. A square sprite in 200x100 is drawn 100x100, and pivot 0.5 leaves 50 on either
        // side.
        if (r.height > 0 && r.width / r.height > aspect) {
            drawn.x = r.height * aspect;
        } else if (aspect > 0) {
            drawn.y = r.width / aspect;
        }
        Vec2 pivot = transform().pivot();
        Vec2 lo{r.x + (r.width - drawn.x) * pivot.x, r.y + (r.height - drawn.y) * pivot.y};
        const Transform& t = transform();
        Vec3 local[4] = {{lo.x, lo.y, 0}, {lo.x, lo.y + drawn.y, 0}, {lo.x + drawn.x, lo.y + drawn.y, 0}, {lo.x + drawn.x, lo.y, 0}};
        for (int i = 0; i < 4; ++i) item.corners[i] = ctx.ToScreen(t.TransformPoint(local[i]));
    }
    out.push_back(std::move(item));
}

}  // namespace engine
