// Shapes of fills and rounded corners in a rectangle's unit square.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/sdl/Geometry.h"

using namespace engine;
using namespace engine::sdl;

namespace {

// Area of a fan around its first point.
float FanArea(const std::vector<UV>& fan) {
    float area = 0;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const UV &a = fan[0], &b = fan[i], &c = fan[i + 1];
        area += std::fabs((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v)) / 2;
    }
    return area;
}

bool Covers(const std::vector<UV>& fan, UV p) {
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const UV &a = fan[0], &b = fan[i], &c = fan[i + 1];
        auto side = [&](const UV& x, const UV& y) { return (y.u - x.u) * (p.v - x.v) - (y.v - x.v) * (p.u - x.u); };
        float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

ShapeRequest Fill(FillMethod m, float amount, int origin = 0, bool clockwise = true) {
    ShapeRequest r;
    r.fill = m;
    r.fillAmount = amount;
    r.fillOrigin = origin;
    r.fillClockwise = clockwise;
    return r;
}

TEST(Geometry, FillAmountsCoverTheirShareOfTheRectangle) {
    const struct {
        FillMethod method;
        float amount;
    } cases[] = {
        {FillMethod::None, 1},        {FillMethod::Horizontal, 0.3f}, {FillMethod::Vertical, 0.7f},
        {FillMethod::Radial360, 0.125f}, {FillMethod::Radial360, 0.25f}, {FillMethod::Radial360, 0.5f},
        {FillMethod::Radial360, 0.875f}, {FillMethod::Radial360, 1},  {FillMethod::Horizontal, 1.5f},
    };
    for (const auto& c : cases) {
        for (int origin = 0; origin < 4; ++origin) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + " " + std::to_string(c.amount) + " origin " + std::to_string(origin));
            // Radial sweeps cover their share exactly at eighths (the square's corners and edge midpoints).
            EXPECT_NEAR(FanArea(BuildShape(Fill(c.method, c.amount, origin))), std::min(c.amount, 1.f), 1e-4f);
        }
    }
    EXPECT_TRUE(BuildShape(Fill(FillMethod::Radial360, 0)).empty());
    EXPECT_TRUE(BuildShape(Fill(FillMethod::Horizontal, -1)).empty());
}

TEST(Geometry, FillsGrowFromTheirOriginInTheirDirection) {
    // Horizontal from the right, vertical from the top.
    auto right = BuildShape(Fill(FillMethod::Horizontal, 0.25f, 1));
    EXPECT_TRUE(Covers(right, {0.9f, 0.5f}));
    EXPECT_FALSE(Covers(right, {0.6f, 0.5f}));
    auto top = BuildShape(Fill(FillMethod::Vertical, 0.25f, 1));
    EXPECT_TRUE(Covers(top, {0.5f, 0.9f}));
    EXPECT_FALSE(Covers(top, {0.5f, 0.6f}));
    // A quarter from the bottom: clockwise takes the lower-left, anticlockwise the lower-right quadrant.
    auto cw = BuildShape(Fill(FillMethod::Radial360, 0.25f, 0, true));
    EXPECT_TRUE(Covers(cw, {0.25f, 0.25f}));
    EXPECT_FALSE(Covers(cw, {0.75f, 0.25f}));
    auto ccw = BuildShape(Fill(FillMethod::Radial360, 0.25f, 0, false));
    EXPECT_TRUE(Covers(ccw, {0.75f, 0.25f}));
    EXPECT_FALSE(Covers(ccw, {0.25f, 0.25f}));
    // From the left, clockwise, a quarter is the upper-left quadrant.
    auto left = BuildShape(Fill(FillMethod::Radial360, 0.25f, 3, true));
    EXPECT_TRUE(Covers(left, {0.25f, 0.75f}));
    EXPECT_FALSE(Covers(left, {0.25f, 0.25f}));
    // Three quarters from the top, clockwise, leave only the upper-left quadrant empty.
    auto most = BuildShape(Fill(FillMethod::Radial360, 0.75f, 2, true));
    EXPECT_FALSE(Covers(most, {0.25f, 0.75f}));
    EXPECT_TRUE(Covers(most, {0.75f, 0.75f}));
    EXPECT_TRUE(Covers(most, {0.25f, 0.25f}));
}

TEST(Geometry, RoundedCornersCutTheCornersOnly) {
    ShapeRequest r;
    r.radiusU = r.radiusV = 0.25f;
    r.cornerSegments = 32;
    auto shape = BuildShape(r);
    EXPECT_NEAR(FanArea(shape), 1 - (4 - PI) * 0.25f * 0.25f, 1e-3f);
    EXPECT_FALSE(Covers(shape, {0.02f, 0.02f}));
    EXPECT_TRUE(Covers(shape, {0.02f, 0.5f}));
    // A radius larger than half a side is held to it; a half-filled rounded bar keeps its rounded end.
    r.radiusU = r.radiusV = 2;
    EXPECT_NEAR(FanArea(BuildShape(r)), PI / 4, 1e-2f);
    ShapeRequest bar;
    bar.radiusU = 0.05f, bar.radiusV = 0.5f, bar.cornerSegments = 16;
    bar.fill = FillMethod::Horizontal;
    bar.fillAmount = 0.5f;
    auto half = BuildShape(bar);
    EXPECT_FALSE(Covers(half, {0.005f, 0.02f}));
    EXPECT_TRUE(Covers(half, {0.45f, 0.02f}));
    EXPECT_FALSE(Covers(half, {0.55f, 0.5f}));
}

TEST(Geometry, MapsTheUnitSquareOntoAnyQuad) {
    const Vec2 corners[4] = {{10, 10}, {0, 20}, {10, 30}, {20, 20}};  // a diamond
    Vec2 centre = MapToQuad(corners, {0.5f, 0.5f});
    EXPECT_NEAR(centre.x, 10, 1e-5f);
    EXPECT_NEAR(centre.y, 20, 1e-5f);
    Vec2 topRight = MapToQuad(corners, {1, 1});
    EXPECT_EQ(topRight, Vec2(10, 30));
}

}  // namespace
