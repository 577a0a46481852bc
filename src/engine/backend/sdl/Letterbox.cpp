/*
 * Fit derives one scale and offset from the window size; the conversions apply or undo them,
 * flipping y about the canvas height.
 */
#include "engine/backend/sdl/Letterbox.h"

#include <cmath>

#include "engine/Render.h"

namespace engine::sdl {

Letterbox Letterbox::Fit(int windowWidth, int windowHeight) {
    Letterbox box;
    box.windowWidth = windowWidth;
    box.windowHeight = windowHeight;
    // Scale stays 1 here, so ToLogical still divides by a nonzero number.
    if (windowWidth <= 0 || windowHeight <= 0) return box;  // a minimised window: nothing to see
    // The smaller ratio lets both sides fit: a 540 x 1000 window gives min(0.5, 0.52) = 0.5, with
    // offsets 0 and 20.
    box.scale = std::min(windowWidth / kCanvasWidth, windowHeight / kCanvasHeight);
    // Whole-pixel offsets keep the canvas edges crisp and the conversions exact.
    box.offsetX = std::floor((windowWidth - kCanvasWidth * box.scale) / 2);
    box.offsetY = std::floor((windowHeight - kCanvasHeight * box.scale) / 2);
    return box;
}

Vec2 Letterbox::ToWindow(Vec2 logical) const {
    return {offsetX + logical.x * scale, offsetY + (kCanvasHeight - logical.y) * scale};
}

// Nothing is clamped: a point on a bar maps outside the canvas.
Vec2 Letterbox::ToLogical(Vec2 window) const {
    return {(window.x - offsetX) / scale, kCanvasHeight - (window.y - offsetY) / scale};
}

Rect Letterbox::CanvasInWindow() const { return {offsetX, offsetY, kCanvasWidth * scale, kCanvasHeight * scale}; }

Rect Letterbox::ToWindow(const Rect& logical) const {
    // After the flip, the logical top edge (y + height) has the smaller window y.
    Vec2 topLeft = ToWindow(Vec2{logical.x, logical.y + logical.height});
    return {topLeft.x, topLeft.y, logical.width * scale, logical.height * scale};
}

}  // namespace engine::sdl
