// The texture caches of the software window: what no frame draws any more is let go, what a frame
// keeps drawing stays, and the peak of their bytes is kept for the report at exit.
#include "SdlTestUtil.h"

#include "engine/backend/sdl/Painter.h"
#include "engine/backend/sdl/Textures.h"

#include <cmath>
#include <functional>

using namespace engine;
using namespace sdltest;

namespace {

const char* kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
    "<rect width='100' height='100' fill='#ffff00'/><circle cx='50' cy='50' r='25' fill='#ff00ff'/></svg>";

SpritePtr SvgPicture(const TempDir& dir, const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->path = dir.Write(name + ".svg", kSvg);
    s->name = name;
    s->size = {100, 100};
    s->isSvg = true;
    return s;
}

DrawItem At(const SpritePtr& sprite, float x, float y, float size) {
    DrawItem d = Quad(x, y, size, size, Color::White());
    d.sprite = sprite;
    return d;
}

// Moves the list's first item by a pixel to and fro, so that each frame draws it again.
void Wobble(DrawList& list, uint64_t frame) {
    for (Vec2& c : list.items[0].corners) c.x += frame % 2 ? 1.f : -1.f;
}

}  // namespace

TEST(TextureCacheTest, WhatNoFrameDrawsIsLetGoAndWhatStaysIsKept) {
    TempDir dir;
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    SpritePtr menu = SvgPicture(dir, "menu"), match = SvgPicture(dir, "match");
    // A "menu" screen: a picture, a stretched one and a label.
    DrawList menuScreen;
    menuScreen.items.push_back(At(menu, 100, 100, 333));
    menuScreen.items.push_back(sdltest::Text(100, 1500, 800, 120, "Menu", 60));
    for (uint64_t f = 0; f < 5; ++f) {
        Wobble(menuScreen, f);
        backend->Render(menuScreen);
    }
    const SdlBackend::CacheStats shown = backend->cacheStats();
    EXPECT_GT(shown.stretchedBytes, 0u);
    EXPECT_GT(shown.textBytes, 0u);

    // Another screen for longer than any cache keeps what it no longer draws.
    DrawList matchScreen;
    matchScreen.items.push_back(At(match, 500, 500, 250));
    const uint64_t frames = std::max(sdl::SpriteCache::kPictureIdleFrames, sdl::Painter::kTextIdleFrames) + 61;
    for (uint64_t f = 0; f < frames; ++f) {
        Wobble(matchScreen, f);
        backend->Render(matchScreen);
    }
    const SdlBackend::CacheStats later = backend->cacheStats();
    EXPECT_EQ(later.textTextures, 0u);
    const size_t loads = later.spriteLoads;
    // Only the smaller match picture is left (its picture and, drawn the same size every frame, its
    // stretched copy): less than the menu's alone.
    EXPECT_GT(later.stretchedBytes, 0u);
    EXPECT_LT(later.spriteBytes, shown.spriteBytes);
    for (uint64_t f = 0; f < 30; ++f) {
        Wobble(matchScreen, f);
        backend->Render(matchScreen);
    }
    EXPECT_EQ(backend->cacheStats().spriteLoads, loads) << "what is still drawn is not made again";
    // The peak is the largest total seen, whatever was let go since.
    EXPECT_GE(backend->cacheStats().peakBytes, shown.spriteBytes + shown.textBytes);
    EXPECT_EQ(backend->cacheStats().peakBytes,
              backend->cacheStats().peakPictureBytes + backend->cacheStats().peakStretchedBytes + backend->cacheStats().peakTextBytes);
    // Back to the menu: its picture is rasterised again.
    backend->Render(menuScreen);
    EXPECT_GT(backend->cacheStats().spriteLoads, loads);
}

// What the window keeps on screen without drawing it again (no damage touches it) is still shown: its
// textures stay cached however long that lasts, and drawing it again later makes nothing anew.
TEST(TextureCacheTest, WhatTheWindowStillShowsStaysWithoutBeingDrawnAgain) {
    TempDir dir;
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    SpritePtr big = SvgPicture(dir, "big");
    DrawList screen;
    screen.items.push_back(Quad(900, 1700, 40, 40, Color::Hex(0xFF0000)));  // the one thing that moves
    screen.items.push_back(At(big, 100, 300, 800));
    screen.items.push_back(sdltest::Text(100, 1500, 800, 120, "Still here", 60));
    backend->Render(screen);
    const SdlBackend::CacheStats first = backend->cacheStats();
    ASSERT_EQ(first.textTextures, 1u);
    const uint64_t frames = sdl::SpriteCache::kSmallPictureIdleFrames + 60;
    for (uint64_t f = 0; f < frames; ++f) {
        Wobble(screen, f);
        backend->Render(screen);
    }
    const SdlBackend::CacheStats later = backend->cacheStats();
    EXPECT_GT(later.keptItems, 0u) << "the picture and the label were kept on screen, not drawn again";
    EXPECT_EQ(later.textTextures, 1u);
    EXPECT_GT(later.spriteBytes, 0u);
    // The moving square passes over the picture and the label: they are drawn again from the caches.
    for (Vec2& c : screen.items[0].corners) c += Vec2{-500, -250};
    backend->Render(screen);
    for (Vec2& c : screen.items[0].corners) c += Vec2{0, -1200};
    backend->Render(screen);
    EXPECT_EQ(backend->cacheStats().spriteLoads, first.spriteLoads);
    EXPECT_EQ(backend->cacheStats().textTextures, 1u);
}

// A large picture drawn through its stretched copy, upright or turned, is not kept beside it, nor
// rasterised again.
TEST(TextureCacheTest, ALargePictureGoesOnceItsStretchedCopyIsMade) {
    for (const float degrees : {0.f, 30.f}) {
        SCOPED_TRACE(degrees);
        TempDir dir;
        auto backend = MakeBackend();
        ASSERT_TRUE(backend);
        DrawList screen;
        DrawItem large = At(SvgPicture(dir, "large"), 100, 300, 700);  // 350 px in the window: 490 KB
        const float a = degrees * DEG2RAD, c = std::cos(a), s = std::sin(a);
        for (Vec2& p : large.corners) {
            const Vec2 r{p.x - 450, p.y - 650};
            p = {450 + r.x * c - r.y * s, 650 + r.x * s + r.y * c};
        }
        screen.items.push_back(large);
        for (uint64_t f = 0; f < 4; ++f) {
            Wobble(screen, f);
            backend->Render(screen);
        }
        const SdlBackend::CacheStats st = backend->cacheStats();
        EXPECT_GE(st.stretchedBytes, sdl::SpriteCache::kCoveredPictureBytes);
        EXPECT_EQ(st.pictureBytes, 0u);
        EXPECT_EQ(st.spriteLoads, 1u);
    }
}

// What a frame no longer shows goes within a few frames: the sizes a shrinking picture passed through,
// the values a changing label showed.
TEST(TextureCacheTest, WhatAFrameNoLongerShowsGoesWithinAFewFrames) {
    struct Case {
        const char* name;
        std::function<DrawItem(const SpritePtr&, int)> item;  // the item at step i of 80
    };
    const Case cases[] = {
        {"a picture shrinking", [](const SpritePtr& s, int i) { return At(s, 100, 300, 940 - 8.f * i); }},
        {"a label counting", [](const SpritePtr&, int i) { return sdltest::Text(100, 1500, 800, 120, std::to_string(1000 + i), 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto backend = MakeBackend();
        ASSERT_TRUE(backend);
        SpritePtr sprite = SvgPicture(dir, "grows");
        DrawList screen;
        screen.items.push_back(c.item(sprite, 0));
        size_t most = 0;
        for (int i = 0; i < 80; ++i) {
            screen.items[0] = c.item(sprite, i);
            backend->Render(screen);
            const SdlBackend::CacheStats s = backend->cacheStats();
            most = std::max(most, s.spriteBytes + s.textBytes);
        }
        const uint64_t settle = std::max(sdl::SpriteCache::kPictureIdleFrames, sdl::Painter::kTextIdleFrames) +
                                sdl::SpriteCache::kSweepFrames + 1;
        for (uint64_t f = 0; f < settle; ++f) backend->Render(screen);
        const SdlBackend::CacheStats s = backend->cacheStats();
        EXPECT_LE(s.spriteTextures + s.textTextures, 2u) << "only what the last frame shows";
        EXPECT_LT(s.spriteBytes + s.textBytes, most / 4);
    }
}

// The pictures of one screen are let go as those of the next are made, so that the budget is kept; what
// the window keeps showing is not let go for what a frame makes, whatever else comes and goes.
TEST(TextureCacheTest, AScreenChangeAndAStreamOfNewPicturesKeepTheBudget) {
    TempDir dir;
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    int files = 0;
    auto fresh = [&] { return SvgPicture(dir, "p" + std::to_string(files++)); };
    // A band as wide as the window, of a square picture: rasterised 576 x 576 (1.3 MB).
    auto band = [&](float y, float h) {
        DrawItem d = Quad(0, y, 1080, h, Color::White());
        d.sprite = fresh();
        return d;
    };
    auto screen = [&] {
        DrawList list;
        list.items = {band(0, 800), band(800, 800)};
        return list;
    };
    DrawList first = screen(), second = screen();
    for (int f = 0; f < 5; ++f) backend->Render(first);
    const size_t budget = backend->cacheStats().spriteBudget;
    ASSERT_GT(budget, 0u);
    ASSERT_GT(2 * backend->cacheStats().spriteBytes, budget) << "the two screens together must not fit";
    for (int f = 0; f < 5; ++f) {
        backend->Render(second);
        EXPECT_LE(backend->cacheStats().spriteBytes, budget) << "the second screen, frame " << f;
    }
    // The second screen stays while the strip below it shows a new picture every frame: the strip's
    // old pictures go, the screen's stay although no frame draws them again.
    const size_t loads = backend->cacheStats().spriteLoads;
    DrawList shown = second;
    shown.items.push_back(band(1600, 320));
    backend->Render(shown);
    const size_t most = backend->cacheStats().spriteBytes;
    for (int f = 0; f < 20; ++f) {
        shown.items.back() = band(1600, 320);
        backend->Render(shown);
        EXPECT_LE(backend->cacheStats().spriteBytes, most) << "a new picture each frame, frame " << f;
    }
    EXPECT_GT(backend->cacheStats().keptItems, 0u) << "the frames drew only the strip";
    EXPECT_EQ(backend->cacheStats().spriteLoads, loads + 21);
    // Drawn again whole (another background): the screen's pictures are still there, nothing is made anew.
    second.background = Color::Hex(0x102030);
    backend->Render(second);
    EXPECT_EQ(backend->cacheStats().spriteLoads, loads + 21) << "what the window showed was let go";
}

// With no picture cache of its own (--picture-cache 0) the window holds the pictures it shows and
// nothing else: a screen change lets the last screen's pictures go in the frame that draws the next.
TEST(TextureCacheTest, NoPictureCacheHoldsOnlyWhatTheWindowShows) {
    TempDir dir;
    engine::SdlBackendOptions o = sdltest::TestBackendOptions();
    o.pictureCacheBytes = 0;
    auto backend = MakeBackend(o);
    ASSERT_TRUE(backend);
    int files = 0;
    auto screen = [&] {
        DrawList list;
        for (float y : {0.f, 800.f}) {
            DrawItem d = Quad(0, y, 1080, 800, Color::White());
            d.sprite = SvgPicture(dir, "p" + std::to_string(files++));
            list.items.push_back(d);
        }
        return list;
    };
    DrawList first = screen(), second = screen();
    backend->Render(first);
    const size_t oneScreen = backend->cacheStats().spriteBytes;
    ASSERT_GT(oneScreen, 0u);
    EXPECT_EQ(backend->cacheStats().spriteBudget, 0u);
    for (int f = 0; f < 3; ++f) {
        backend->Render(second);
        EXPECT_LE(backend->cacheStats().spriteBytes, oneScreen) << "frame " << f << " of the second screen";
    }
    // What the window shows stays: drawn again whole, nothing is made anew.
    const size_t loads = backend->cacheStats().spriteLoads;
    second.background = Color::Hex(0x102030);
    backend->Render(second);
    EXPECT_EQ(backend->cacheStats().spriteLoads, loads);
}
