#pragma once
// Where the logical 1080 x 1920 canvas sits inside a window: scaled to fit while keeping its aspect and
// centred, with bars on the two sides that are too long. Window pixels have their origin at the top-left
// with y down; logical canvas pixels have it at the bottom-left with y up.
#include "engine/Math.h"

namespace engine::sdl {

struct Letterbox {
    int windowWidth = 0, windowHeight = 0;
    float scale = 1;              // window pixels per logical pixel
    float offsetX = 0, offsetY = 0;  // top-left of the canvas in the window, whole pixels

    static Letterbox Fit(int windowWidth, int windowHeight);

    Vec2 ToWindow(Vec2 logical) const;
    Vec2 ToLogical(Vec2 window) const;
    // The canvas in window pixels (x, y of its top-left corner, y down).
    Rect CanvasInWindow() const;
    // A logical rectangle (lower-left corner, y up) in window pixels (top-left corner, y down).
    Rect ToWindow(const Rect& logical) const;
};

}  // namespace engine::sdl
