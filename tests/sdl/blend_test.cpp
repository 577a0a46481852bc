// The painter's own copies onto the window give the bytes SDL's software blits give for the same copy.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "engine/backend/sdl/Blend.h"

using namespace engine::sdl;

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

uint32_t* Row(SDL_Surface* s, int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch); }

}  // namespace

// Every kind of copy is checked against SDL at start-up; here, that check must find all three on the
// window's layout (else the window would fall back to SDL's copies without a word), and find none on
// a layout the blits do not write.
TEST(BlendTest, TheCheckAgainstSdlFindsEveryKindOnTheWindowLayout) {
    EXPECT_EQ(SameAsSdl(SDL_PIXELFORMAT_RGB888), kBlitBlend | kBlitTinted | kBlitOpaque);
    EXPECT_EQ(SameAsSdl(SDL_PIXELFORMAT_ARGB8888), 0u);
    EXPECT_EQ(SameAsSdl(SDL_PIXELFORMAT_RGB565), 0u);
}

// Random pictures (every alpha, with many clear and solid runs) copied at odd offsets and sizes of a
// larger surface onto a window of random pixels, blended or not, tinted or faded.
TEST(BlendTest, CopiesGiveSdlsBytes) {
    std::mt19937 rng(7);
    const struct {
        const char* what;
        BlitColor color;
        bool blend;
    } cases[] = {
        {"blended", {255, 255, 255, 255}, true},
        {"faded", {255, 255, 255, 77}, true},
        {"tinted", {90, 200, 255, 255}, true},
        {"tinted and faded", {255, 10, 128, 250}, true},
        {"faded out", {255, 255, 255, 0}, true},
        {"opaque", {255, 255, 255, 255}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 20; ++round) {
            const int w = 1 + static_cast<int>(rng() % 45), h = 1 + static_cast<int>(rng() % 9);
            Surface src(SDL_CreateRGBSurfaceWithFormat(0, w + 5, h + 3, 32, SDL_PIXELFORMAT_ARGB8888));
            Surface theirs(SDL_CreateRGBSurfaceWithFormat(0, w + 7, h + 4, 32, SDL_PIXELFORMAT_RGB888));
            ASSERT_TRUE(src && theirs);
            for (int y = 0; y < src->h; ++y)
                for (int x = 0; x < src->w; ++x) {
                    uint32_t a = rng() & 255;
                    if (rng() % 3 == 0) a = (rng() % 2) ? 255 : 0;  // runs of clear and solid pixels
                    Row(src.get(), y)[x] = (rng() & 0x00FFFFFF) | a << 24;
                }
            for (int y = 0; y < theirs->h; ++y)
                for (int x = 0; x < theirs->w; ++x) Row(theirs.get(), y)[x] = rng() & 0x00FFFFFF;
            std::vector<uint32_t> ours(static_cast<size_t>(theirs->w) * theirs->h);
            for (int y = 0; y < theirs->h; ++y) std::memcpy(&ours[static_cast<size_t>(y) * theirs->w], Row(theirs.get(), y), theirs->w * 4u);

            const int sx = 2, sy = 1, dx = 3, dy = 2;
            ASSERT_TRUE(Blit(Row(src.get(), sy) + sx, src->pitch, &ours[static_cast<size_t>(dy) * theirs->w + dx], theirs->w * 4, w, h, c.color, c.blend));
            SDL_SetSurfaceBlendMode(src.get(), c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetSurfaceColorMod(src.get(), c.color.r, c.color.g, c.color.b);
            SDL_SetSurfaceAlphaMod(src.get(), c.color.a);
            SDL_Rect from{sx, sy, w, h}, to{dx, dy, w, h};
            ASSERT_EQ(SDL_BlitSurface(src.get(), &from, theirs.get(), &to), 0);
            size_t differ = 0;
            for (int y = 0; y < theirs->h; ++y)
                for (int x = 0; x < theirs->w; ++x)
                    differ += ((ours[static_cast<size_t>(y) * theirs->w + x] ^ Row(theirs.get(), y)[x]) & 0x00FFFFFF) != 0;
            ASSERT_EQ(differ, 0u) << w << " x " << h;
        }
    }
}

TEST(BlendTest, ATintedUnblendedCopyIsLeftToSdl) {
    uint32_t s = 0x80FF0000, d = 0x00123456;
    EXPECT_FALSE(Blit(&s, 4, &d, 4, 1, 1, BlitColor{255, 0, 0, 255}, false));
    EXPECT_EQ(d, 0x00123456u);
}

namespace {

// A w x h picture of solid pixels, each its own (column, row), on a window of `W` x `H` clear pixels.
struct TurnFixture {
    int w, h;
    std::vector<uint32_t> picture;
    static constexpr int W = 40, H = 30;
    TurnFixture(int pw, int ph) : w(pw), h(ph), picture(static_cast<size_t>(pw) * ph) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) picture[static_cast<size_t>(y) * w + x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
    }
    static uint32_t At(int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); }
    std::vector<uint32_t> Turn(double cx, double cy, double degrees, bool mirrored, BlitRect clip = {0, 0, W, H},
                               std::vector<uint32_t> window = std::vector<uint32_t>(size_t(W) * H, 0)) const {
        EXPECT_TRUE(BlitTurned(picture.data(), w * 4, w, h, window.data(), W * 4, clip, cx, cy, degrees, mirrored,
                               BlitColor{}, true));
        return window;
    }
};

}  // namespace

// Turned copies move each pixel of the picture to the pixel of the window whose centre it covers: a
// quarter turn or a mirror exactly, any turn the same whole as in pieces, nothing outside the clip.
TEST(BlendTest, TurnedCopiesPlaceEveryPixelWhereItsCentreLands) {
    const TurnFixture f(5, 3);
    const int W = TurnFixture::W;
    struct Case {
        const char* what;
        double degrees;
        bool mirrored;
        // The picture's pixel that the window pixel (left + i, top + j) of the turned box shows.
        int boxW, boxH;
        std::function<std::pair<int, int>(int i, int j)> source;
    };
    const Case cases[] = {
        {"upright", 0, false, 5, 3, [](int i, int j) { return std::pair{i, j}; }},
        {"mirrored", 0, true, 5, 3, [](int i, int j) { return std::pair{4 - i, j}; }},
        {"a quarter turn clockwise", 90, false, 3, 5, [](int i, int j) { return std::pair{j, 2 - i}; }},
        {"half a turn", 180, false, 5, 3, [](int i, int j) { return std::pair{4 - i, 2 - j}; }},
        {"a quarter turn back", -90, false, 3, 5, [](int i, int j) { return std::pair{4 - j, i}; }},
        {"mirrored, then a quarter turn", 450, true, 3, 5, [](int i, int j) { return std::pair{4 - j, 2 - i}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double cx = 20.5, cy = 12.5;  // the centre of the window pixel (20, 12)
        const std::vector<uint32_t> window = f.Turn(cx, cy, c.degrees, c.mirrored);
        const int left = 20 - c.boxW / 2, top = 12 - c.boxH / 2;
        size_t wrong = 0, drawn = 0;
        for (int y = 0; y < TurnFixture::H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t got = window[static_cast<size_t>(y) * W + x];
                const int i = x - left, j = y - top;
                if (i >= 0 && j >= 0 && i < c.boxW && j < c.boxH) {
                    const auto [u, v] = c.source(i, j);
                    wrong += got != TurnFixture::At(u, v);
                    ++drawn;
                } else {
                    wrong += got != 0;
                }
            }
        EXPECT_EQ(drawn, 15u);
        EXPECT_EQ(wrong, 0u);
    }

    // Any angle: drawn tile by tile it has the pixels of the copy drawn whole, and a clip keeps out.
    const TurnFixture big(23, 11);
    for (double degrees : {37.5, -101.25, 3.0, 200.0}) {
        SCOPED_TRACE(degrees);
        const std::vector<uint32_t> whole = big.Turn(19.3, 14.8, degrees, true);
        std::vector<uint32_t> pieces(size_t(W) * TurnFixture::H, 0);
        for (int y = 0; y < TurnFixture::H; y += 7)
            for (int x = 0; x < W; x += 6)
                pieces = big.Turn(19.3, 14.8, degrees, true,
                                  {x, y, std::min(6, W - x), std::min(7, TurnFixture::H - y)}, std::move(pieces));
        EXPECT_EQ(pieces, whole);
        const std::vector<uint32_t> clipped = big.Turn(19.3, 14.8, degrees, true, {10, 10, 8, 5});
        for (int y = 0; y < TurnFixture::H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= 10 && x < 18 && y >= 10 && y < 15;
                ASSERT_EQ(clipped[static_cast<size_t>(y) * W + x], inside ? whole[static_cast<size_t>(y) * W + x] : 0u)
                    << x << ", " << y;
            }
    }
}
