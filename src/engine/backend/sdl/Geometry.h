#pragma once
// The visible shape of a drawn rectangle in its own unit square (u to the right, v up, both 0..1):
// the whole square, a rounded rectangle, or what a fill amount leaves of either. A shape is a fan of
// triangles around its first point (the centre of an outline, or of a radial sweep).
#include <vector>

#include "engine/Render.h"

namespace engine::sdl {

struct UV {
    float u = 0, v = 0;
};

struct ShapeRequest {
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Corner radius as a fraction of the width (u) and of the height (v); 0: square corners.
    float radiusU = 0, radiusV = 0;
    int cornerSegments = 6;
};

// The fan's points (empty when nothing is visible).
std::vector<UV> BuildShape(const ShapeRequest& request);

// A point of the unit square mapped onto a quad given by its corners (bottom-left, top-left, top-right,
// bottom-right), in any coordinate system.
Vec2 MapToQuad(const Vec2 corners[4], UV p);

}  // namespace engine::sdl
