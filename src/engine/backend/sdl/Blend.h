#pragma once
// Unscaled copies of 32-bit pictures (ARGB: alpha in the top byte) onto 32-bit pixels without alpha
// (XRGB), four pixels at a time, with the very bytes SDL's software blits give for the same copy:
//   - blended, untinted: SDL's per-pixel alpha blit (a pixel of alpha 0 leaves the pixel under it, one
//     of alpha 255 replaces it, any other mixes each channel as (s * a >> 8) + (d * (255 - a) >> 8));
//   - blended, tinted or faded: SDL's general blit (channels and alpha scaled by the tint and divided
//     by 255 exactly, premultiplied, then s + d * (255 - a) / 255);
//   - unblended, untinted: the picture's colour bytes.
// Which blits SDL picks depends on its version and the processor, so `SameAsSdl` checks the three
// against SDL itself once, and a copy uses only what gave SDL's bytes.
#include <cstdint>

namespace engine::sdl {

struct BlitColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool plain() const { return (r & g & b & a) == 255; }
};

// The kinds of copy, as bits (BlitKind).
constexpr unsigned kBlitBlend = 1;   // blended, untinted
constexpr unsigned kBlitTinted = 2;  // blended, tinted or faded
constexpr unsigned kBlitOpaque = 4;  // unblended, untinted

// The kind of a copy (0: one these blits do not make, such as an unblended tinted copy).
inline unsigned BlitKindOf(BlitColor color, bool blend) {
    if (!blend) return color.plain() ? kBlitOpaque : 0;
    return color.plain() ? kBlitBlend : kBlitTinted;
}

// Copies w x h pixels from src to dst (pitches in bytes). False, and nothing drawn, for a kind of copy
// it does not make, or where this build has no such blit.
bool Blit(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, BlitColor color, bool blend);

// A rectangle of pixels (x, y, w, h).
struct BlitRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The w x h pixels of a picture (src, rows srcPitch bytes apart) turned by `degrees` (clockwise on the
// screen) about their centre, which lands on the point (cx, cy) of dst, and mirrored left to right
// before they turn when asked: each pixel of dst inside `clip` (which must lie within dst) whose
// centre the turned picture covers takes the picture's pixel under that centre (no filtering), copied
// as Blit copies one of that kind. A pixel depends on nothing but where it is, so a turned picture
// drawn in pieces (clip by clip) has the pixels of one drawn whole. False, and nothing drawn, for a
// kind of copy Blit does not make. Nothing is allocated: the software renderer makes a turned copy of
// the whole picture for every copy it turns.
bool BlitTurned(const uint32_t* src, int srcPitch, int w, int h, uint32_t* dst, int dstPitch, BlitRect clip, double cx,
                double cy, double degrees, bool mirrored, BlitColor color, bool blend);

// Fills w x h pixels with one pixel value, with ordinary stores (SDL's fill streams past the cache,
// and the copies blended on top of a fill then read it back from memory).
void Fill(uint32_t* dst, int dstPitch, int w, int h, uint32_t pixel);

// The kinds (bits of BlitKind) that give SDL's own bytes onto a surface of SDL's `dstFormat` (an
// SDL_PIXELFORMAT_*), tried once on a pattern of every alpha over varied colours; 0 when the format
// is not one the blits write.
unsigned SameAsSdl(uint32_t dstFormat);

}  // namespace engine::sdl
