/*
 * Checks the coverage that CoverageGrid computes for a path against areas worked out
 * independently. A test builds a Path, passes it with a grid size and fill rule, and gets a
 * row-major vector in which cell j * width + i holds the covered share of pixel (i, j). Rectangles
 * are compared pixel by pixel, slanted and round shapes by total area, nested squares by sample
 * pixels, and a large arc by distance from its curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "engine/raster/Rasteriser.h"

using namespace engine::raster;

namespace {

// Appends one closed contour to the path, so repeated calls build nested shapes. The flag only
// reverses the order of the corners, which leaves the area alone but flips the winding that
// FillRule::NonZero counts.
void AddRect(Path& p, float x0, float y0, float x1, float y1, bool clockwise = true) {
    p.MoveTo({x0, y0});
    if (clockwise) {
        p.LineTo({x1, y0});
        p.LineTo({x1, y1});
        p.LineTo({x0, y1});
    } else {
        p.LineTo({x0, y1});
        p.LineTo({x1, y1});
        p.LineTo({x1, y0});
    }
    p.Close();
}

Path Rect(float x0, float y0, float x1, float y1, bool clockwise = true) {
    Path p;
    AddRect(p, x0, y0, x1, y1, clockwise);
    return p;
}

// Exact share of pixel (i, j) inside an axis-aligned rectangle.
float Overlap(int i, int j, float x0, float y0, float x1, float y1) {
    // Clamping each side at zero matters: for a pixel outside on both axes, two negative lengths
    // would multiply to a positive area. With x0 = 1.25 and x1 = 6.75, pixel 1 gets 2 - 1.25 =
    // 0.75 of its width.
    const float w = std::max(0.f, std::min(x1, float(i + 1)) - std::max(x0, float(i)));
    const float h = std::max(0.f, std::min(y1, float(j + 1)) - std::max(y0, float(j)));
    return w * h;
}

// Adds up to the shape's area in pixels. The start value 0.0 makes the running total a double; an
// int 0 would cut off the fraction at each step.
double Sum(const std::vector<float>& cells) { return std::accumulate(cells.begin(), cells.end(), 0.0); }

struct RectCase {
    const char* name;
    float x0, y0, x1, y1;
    bool clockwise;
};

TEST(Rasteriser, RectanglesCoverTheirExactAreaPerPixel) {
    const RectCase cases[] = {
        {"on pixel edges", 2, 3, 7, 6, true},
        {"fractional", 1.25f, 0.5f, 6.75f, 4.2f, true},
        {"inside one pixel", 3.2f, 3.3f, 3.7f, 3.9f, true},
        {"counter-clockwise", 1.5f, 1.5f, 5.5f, 2.5f, false},
        {"cut by the left and top", -3.5f, -2.25f, 2.5f, 1.75f, true},
        {"cut by the right and bottom", 6.5f, 5.5f, 20, 30, true},
        {"beyond the left edge", -9, 1, -2, 5, true},
        {"beyond the right edge", 12, 1, 15, 5, true},
        {"reaching far past both sides", -1e30f, 1, 1e30f, 5, true},
        {"reaching far past the right and bottom", 2.5f, -1e20f, 1e25f, 1e25f, false},
    };
    // Width and height differ, so mixing up rows and columns would show in the comparison.
    constexpr int W = 10, H = 8;
    for (const auto& c : cases) {
        const auto grid = CoverageGrid(Rect(c.x0, c.y0, c.x1, c.y1, c.clockwise), W, H, FillRule::NonZero);
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                ASSERT_NEAR(grid[size_t(j * W + i)], Overlap(i, j, c.x0, c.y0, c.x1, c.y1), 1e-4f)
                    << c.name << " at " << i << "," << j;
    }
}

TEST(Rasteriser, SlantedAndCurvedOutlinesKeepTheirArea) {
    // A triangle, a square turned 45 degrees about its centre, a circle of cubic quarters.
    Path triangle;
    // This outline is never closed, so the filler has to join the last point to the first to reach
    // the expected area.
    triangle.MoveTo({2, 2});
    triangle.LineTo({30, 5});
    triangle.LineTo({9, 28});
    // Half the cross product of two edges from (2, 2): (28 * 26 - 7 * 3) / 2 = 353.5.
    const double triangleArea = 0.5 * std::fabs((30 - 2) * (28 - 2) - (9 - 2) * (5 - 2));

    Path turned;
    // Applied from right to left: the centre of the 16 by 16 square moves to the origin, the
    // square turns there, then moves to (16, 16). Its corners end about 11.3 from the centre,
    // inside the 32 by 32 grid, so none of the 256 is cut off.
    turned.SetTransform(Affine::Translate(16, 16) * Affine::Rotate(45) * Affine::Translate(-8, -8));
    turned.MoveTo({0, 0});
    turned.LineTo({16, 0});
    turned.LineTo({16, 16});
    turned.LineTo({0, 16});
    turned.Close();

    Path circle;
    // k is the distance from a quarter's end point to its control point that makes a cubic follow
    // a circle closely, here about 6.63.
    const float r = 12, k = 0.5522847f * r, cx = 16, cy = 16;
    circle.MoveTo({cx + r, cy});
    circle.CubicTo({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    circle.CubicTo({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    circle.CubicTo({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    circle.CubicTo({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});

    EXPECT_NEAR(Sum(CoverageGrid(triangle, 32, 32, FillRule::NonZero)), triangleArea, 1e-2);
    EXPECT_NEAR(Sum(CoverageGrid(turned, 32, 32, FillRule::NonZero)), 256.0, 1e-2);
    // Straight pieces cut inside the curve by at most the tolerance, all along its length.
    EXPECT_NEAR(Sum(CoverageGrid(circle, 32, 32, FillRule::NonZero)), std::numbers::pi * r * r,
                2 * std::numbers::pi * r * Path::kTolerance);
    // Every pixel's coverage stays within 0..1, and the centre is whole.
    for (float v : CoverageGrid(circle, 32, 32, FillRule::NonZero)) ASSERT_TRUE(v >= 0.f && v <= 1.f + 1e-5f);
    EXPECT_FLOAT_EQ(CoverageGrid(circle, 32, 32, FillRule::NonZero)[16 * 32 + 16], 1.f);
}

TEST(Rasteriser, FillRulesDecideNestedContours) {
    // An outer and an inner square, the inner one running either way round.
    struct Case {
        // Squares running the same way wind twice round the inner area: non-zero fills it,
        // even-odd does not. Running opposite ways they cancel to zero, and both rules leave a
        // hole.
        bool innerSameWay;
        FillRule rule;
        float inner;
    } cases[] = {
        {true, FillRule::NonZero, 1.f},
        {true, FillRule::EvenOdd, 0.f},
        {false, FillRule::NonZero, 0.f},
        {false, FillRule::EvenOdd, 0.f},
    };
    for (const auto& c : cases) {
        Path p = Rect(0, 0, 12, 12);
        AddRect(p, 4, 4, 8, 8, c.innerSameWay);
        const auto grid = CoverageGrid(p, 12, 12, c.rule);
        // Pixel (6, 6) lies in the inner square and pixel (1, 1) in the ring between the two,
        // which stays filled in each case.
        EXPECT_FLOAT_EQ(grid[6 * 12 + 6], c.inner) << c.innerSameWay << " " << int(c.rule);
        EXPECT_FLOAT_EQ(grid[1 * 12 + 1], 1.f);
    }
}

TEST(Rasteriser, CurvesStayWithinTheTolerance) {
    // A large quadratic arc: every pixel centre far from the curve is wholly in or out.
    Path p;
    p.MoveTo({0, 100});
    // The control point lies far above the grid, yet the curve only reaches y = 25 - 50 + 25 = 0
    // at its middle.
    p.QuadTo({100, -100}, {200, 100});
    p.Close();
    const auto grid = CoverageGrid(p, 200, 100, FillRule::NonZero);
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 200; ++i) {
            // The control point's x is midway between the ends, so x = 200t exactly and t follows
            // directly from the pixel centre.
            const float t = (i + 0.5f) / 200.f;
            const float curveY = (1 - t) * (1 - t) * 100 + 2 * (1 - t) * t * -100 + t * t * 100;
            const float v = grid[size_t(j * 200 + i)];
            // Rows grow downwards and the fill lies between the curve and the chord at y = 100, so
            // smaller y means outside. The curve's slope is at most 2, so half a pixel across
            // shifts it by 1 and half a pixel down adds 0.5; beyond 2 no pixel is partly covered.
            // Pixels nearer than that are not checked.
            if (j + 0.5f < curveY - 2) {
                ASSERT_NEAR(v, 0.f, 1e-5f) << i << "," << j;
            } else if (j + 0.5f > curveY + 2) {
                ASSERT_NEAR(v, 1.f, 1e-4f) << i << "," << j;
            }
        }
}

}  // namespace
