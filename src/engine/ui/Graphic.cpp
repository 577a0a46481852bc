/*
 * Builds the draw item for a graphic: Populate appends the one from BaseItem, which combines the
 * graphic's corners and colour with the alpha, grey and clip of the context.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

Vec2 DrawContext::ToScreen(Vec3 world) const {
    if (worldSpace) {
        // Without an enabled camera, world x and y pass through unchanged; ScreenCorners falls
        // back likewise.
        if (Camera* cam = Camera::main()) return cam->WorldToScreenPoint(world);
    }
    return world.xy();
}

void Graphic::ScreenCorners(const DrawContext& ctx, Vec2 out[4]) const {
    Vec3 wc[4];
    transform().GetWorldCorners(wc);
    Camera* cam = ctx.worldSpace ? Camera::main() : nullptr;
    for (int i = 0; i < 4; ++i) out[i] = cam ? cam->WorldToScreenPoint(wc[i]) : wc[i].xy();
}

DrawItem Graphic::BaseItem(const DrawContext& ctx) const {
    DrawItem item;
    ScreenCorners(ctx, item.corners);
    item.color = color_ * tint_;
    // A colour alpha of 0.8 in a context of 0.5 ends up as 0.4.
    item.color.a *= ctx.alpha;
    item.grey = ctx.grey;
    item.clip = ctx.clip;
    item.source = gameObject();
    item.raycastTarget = raycastTarget_;
    return item;
}

void Graphic::Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const { out.push_back(BaseItem(ctx)); }

}  // namespace engine
