// Our PNG writer, read back by SDL_image: every pixel as written, for both layouts.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/raster/Png.h"

using engine::raster::PngLayout;

namespace {

// Checks the two checksums on their own, then the whole encoder by a round trip, then its
// refusals. The round trip fills a buffer from Pattern, encodes it, decodes it with SDL_image and
// compares each pixel with Pattern called again, so Pattern must depend on nothing but x and y.
TEST(Png, ChecksumsMatchTheirKnownValues) {
    const std::string digits = "123456789";
    const auto* d = reinterpret_cast<const unsigned char*>(digits.data());
    EXPECT_EQ(engine::raster::Crc32(d, digits.size()), 0xCBF43926u);
    // The third argument is the finished CRC of the bytes before: "1234" and then "56789" must
    // give the same value as all nine digits at once.
    EXPECT_EQ(engine::raster::Crc32(d + 4, 5, engine::raster::Crc32(d, 4)), 0xCBF43926u);  // continued
    const std::string word = "Wikipedia";
    EXPECT_EQ(engine::raster::Adler32(reinterpret_cast<const unsigned char*>(word.data()), word.size()), 0x11E60398u);
    // Long runs of 0xFF: the sums must be reduced before they overflow.
    std::vector<unsigned char> ff(100000, 0xFF);
    // This reference reduces after every byte, so it cannot overflow. Unreduced, the second sum
    // would reach about 255 * 100000 * 100000 / 2, far beyond 32 bits.
    uint32_t a = 1, b = 0;
    for (unsigned char c : ff) a = (a + c) % 65521, b = (b + a) % 65521;
    EXPECT_EQ(engine::raster::Adler32(ff.data(), ff.size()), b << 16 | a);
}

// Pixels with flat runs (long matches), a gradient, noise (literals) and every alpha.
uint32_t Pattern(int x, int y) {
    uint32_t noise = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    noise ^= noise >> 13;
    noise *= 0x5bd1e995u;
    // 7 is odd, so 256 neighbouring columns run through all 256 alpha values.
    const uint32_t a = uint32_t((x * 7 + y * 3) & 255);
    if (y % 40 < 12) return 0xFF204060u;                                             // flat
    if (y % 40 < 24) return a << 24 | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x80u;  // smooth
    return noise;                                                                    // noise
}

TEST(Png, WrittenPicturesReadBackPixelForPixel) {
    struct Case {
        const char* what;
        int width, height;
        PngLayout layout;
    };
    const Case cases[] = {
        {"RGBA, odd size", 37, 23, PngLayout::Argb8888},
        {"RGB, odd size", 37, 23, PngLayout::Rgb24},
        {"RGBA, one pixel", 1, 1, PngLayout::Argb8888},
        {"RGBA, wider than the match window", 300, 200, PngLayout::Argb8888},
        {"RGB, a screenshot's width", 1080, 64, PngLayout::Rgb24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int bpp = c.layout == PngLayout::Rgb24 ? 3 : 4;
        // Five extra bytes, filled with 0xEE below, would show up as wrong pixels if the encoder
        // took width * bpp for the pitch.
        const int pitch = c.width * bpp + 5;  // rows with padding after them
        std::vector<unsigned char> pixels(size_t(pitch) * size_t(c.height), 0xEE);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t p = Pattern(x, y);
                unsigned char* at = pixels.data() + size_t(y) * size_t(pitch) + size_t(x) * size_t(bpp);
                // Copied bytewise because rows need not be aligned: at width 37 the pitch is 37 *
                // 4 + 5 = 153, so the second row starts at an odd offset.
                if (bpp == 4) std::memcpy(at, &p, 4);
                else at[0] = uint8_t(p >> 16), at[1] = uint8_t(p >> 8), at[2] = uint8_t(p);
            }
        std::vector<unsigned char> png;
        std::string error;
        ASSERT_TRUE(engine::raster::EncodePng(pixels.data(), c.width, c.height, pitch, c.layout, png, &error)) << error;
        // SDL reads straight from png's memory without copying it, so png must stay unchanged
        // until the close. The loader leaves closing rw to the caller.
        SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
        SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_TRUE(loaded) << IMG_GetError();
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_TRUE(argb);
        ASSERT_EQ(argb->w, c.width);
        ASSERT_EQ(argb->h, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint32_t got;
                std::memcpy(&got, static_cast<const unsigned char*>(argb->pixels) + size_t(y) * size_t(argb->pitch) + size_t(x) * 4, 4);
                const uint32_t want = bpp == 4 ? Pattern(x, y) : (Pattern(x, y) | 0xFF000000u);
                // Counts every mismatch but prints only the first three.
                if (got != want && wrong++ < 3) {
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " != " << want;
                }
            }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(argb);
        if (c.width == 300) {
            // Of each 40 rows 16 are noise, so about 96,000 of the 240,000 bytes hardly shrink;
            // the limit of 160,000 requires real compression of the rest.
            EXPECT_LT(png.size(), size_t(300 * 200 * 4) * 2 / 3);  // the flat and smooth bands compress
        }
    }
}

TEST(Png, SizesThatCannotBeWrittenAreRefused) {
    unsigned char px[16] = {};
    // Starts non-empty so that the check below proves a refused call clears the output.
    std::vector<unsigned char> out{1, 2, 3};
    EXPECT_FALSE(engine::raster::EncodePng(px, 0, 1, 4, PngLayout::Argb8888, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(engine::raster::EncodePng(px, 2, 1, 4, PngLayout::Argb8888, out));  // pitch shorter than a row
    EXPECT_FALSE(engine::raster::EncodePng(nullptr, 1, 1, 4, PngLayout::Argb8888, out));
}

}  // namespace
