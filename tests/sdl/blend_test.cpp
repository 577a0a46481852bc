// The painter's own copies onto the window give the bytes SDL's software blits give for the same copy.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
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
