// Logical canvas <-> window pixels through the letterbox, in window shapes that need bars or none.
#include <gtest/gtest.h>

#include "engine/backend/sdl/Letterbox.h"

using engine::Rect;
using engine::Vec2;
using engine::sdl::Letterbox;

namespace {

struct FitCase {
    int w, h;
    float scale, offsetX, offsetY;
};

TEST(Letterbox, FitsTheCanvasKeepingItsAspect) {
    const FitCase cases[] = {
        {540, 960, 0.5f, 0, 0},        // the default window: exact, no bars
        {1080, 1920, 1, 0, 0},
        {800, 960, 0.5f, 130, 0},      // too wide: bars left and right
        {540, 1200, 0.5f, 0, 120},     // too tall: bars top and bottom
        {1280, 1024, 0.5333333f, 352, 0},
        {541, 960, 0.5f, 0, 0},        // the odd pixel goes to the right-hand bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Letterbox box = Letterbox::Fit(c.w, c.h);
        EXPECT_NEAR(box.scale, c.scale, 1e-5f);
        EXPECT_EQ(box.offsetX, c.offsetX);
        EXPECT_EQ(box.offsetY, c.offsetY);
    }
}

TEST(Letterbox, ConvertsBothWaysWithYFlipped) {
    Letterbox box = Letterbox::Fit(800, 960);  // scale 0.5, canvas from x = 130
    const struct {
        Vec2 logical, window;
    } points[] = {
        {{0, 0}, {130, 960}},          // bottom-left of the canvas
        {{0, 1920}, {130, 0}},         // top-left
        {{1080, 1920}, {670, 0}},      // top-right
        {{540, 960}, {400, 480}},      // centre
        {{-100, 2000}, {80, -40}},     // outside the canvas: in the bar, unclamped
    };
    for (const auto& p : points) {
        Vec2 w = box.ToWindow(p.logical);
        EXPECT_NEAR(w.x, p.window.x, 1e-4f);
        EXPECT_NEAR(w.y, p.window.y, 1e-4f);
        Vec2 back = box.ToLogical(p.window);
        EXPECT_NEAR(back.x, p.logical.x, 1e-3f);
        EXPECT_NEAR(back.y, p.logical.y, 1e-3f);
    }
    Rect r = box.ToWindow(Rect{100, 200, 300, 400});  // lower-left (100, 200), y up
    EXPECT_NEAR(r.x, 180, 1e-4f);
    EXPECT_NEAR(r.y, 960 - 300, 1e-4f);
    EXPECT_NEAR(r.width, 150, 1e-4f);
    EXPECT_NEAR(r.height, 200, 1e-4f);
    Rect canvas = box.CanvasInWindow();
    EXPECT_EQ(canvas.x, 130);
    EXPECT_EQ(canvas.width, 540);
    EXPECT_EQ(canvas.height, 960);
}

TEST(Letterbox, AMinimisedWindowIsEmptyNotBroken) {
    Letterbox box = Letterbox::Fit(0, 0);
    EXPECT_EQ(box.windowWidth, 0);
    EXPECT_GT(box.scale, 0);  // no division by zero for a stray event
}

}  // namespace
