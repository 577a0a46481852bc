/*
 * Copies and blends rectangles of 32-bit pixels in memory, four at a time where SSE2 exists, and
 * checks the results against SDL's blits. Blit picks one of three row loops by the kind BlitKindOf
 * returns, and each loop finishes its rows with a scalar form that has to agree with the vector
 * form. BlitTurned gathers a turned picture's pixels into short runs and hands each run to Blit,
 * so both share one arithmetic. SameAsSdl runs Blit beside SDL on test pixels and returns the
 * kinds whose colours matched exactly. Pitches are in bytes, and no state is kept between calls.
 */
#include "engine/backend/sdl/Blend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {

namespace {

// Blue, green and red; the top byte is alpha in a source pixel and is ignored when results are
// compared.
constexpr uint32_t kColourBytes = 0x00FFFFFFu;

#if defined(__SSE2__)

// One pixel of each blit, the way the four-pixel forms compute it (for the ends of rows).
inline uint32_t BlendOne(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // Both ends return early because the shift by 8 below divides by 256, not 255: an opaque byte
    // of 255 would come out as 255 * 255 >> 8 = 254.
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        // Colour is weighted by alpha, alpha itself by 255. With a = 128, a source byte of 200
        // over 100 gives (25600 >> 8) + (12700 >> 8) = 100 + 49 = 149.
        const uint32_t sc = (s >> k) & 255, dc = (d >> k) & 255, m = k == 24 ? 255 : a;
        out |= (((sc * m) >> 8) + ((dc * (255 - a)) >> 8)) << k;
    }
    return out;
}

// Divides by 255 and truncates after every product, in the same order as TintHalf; merging the
// divisions would change the last bit. With a = 128 and a modulation of 100, a source byte of 200
// over 100 gives 200 * 100 / 255 = 78, then 78 * 128 / 255 = 39, plus 127 * 100 / 255 = 49, so 88.
// The top byte stays 0.
inline uint32_t TintOne(uint32_t s, uint32_t d, BlitColor c) {
    const uint32_t a = (s >> 24) * c.a / 255;
    const uint32_t mods[3] = {c.b, c.g, c.r};
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const uint32_t sc = ((s >> (8 * k)) & 255) * mods[k] / 255 * a / 255, dc = (d >> (8 * k)) & 255;
        out |= (sc + (255 - a) * dc / 255) << (8 * k);
    }
    return out;
}

// x / 255 for every x of 0 ... 255 * 255, in each 16-bit lane.
inline __m128i Div255(__m128i x) {
    // Equals the truncating integer division, so it agrees with the scalar code: 254 gives 255 >>
    // 8 = 0, 255 gives 256 >> 8 = 1, and 65025 gives (65025 + 1 + 254) >> 8 = 255. The largest
    // sum, 65280, still fits an unsigned lane.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha in every lane of its four.
inline __m128i SpreadAlpha(__m128i words) {
    // 0xFF selects lane 3 four times, which is alpha because the lanes run blue, green, red,
    // alpha.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xFF), 0xFF);
}

// Blends two pixels widened to 16 bits a channel, as BlendOne does for a middling alpha. Products
// reach at most 255 * 255 = 65025, so the low half that mullo keeps is the whole product.
inline __m128i BlendHalf(__m128i s, __m128i d) {
    const __m128i a = SpreadAlpha(s);
    const __m128i sm = _mm_or_si128(a, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));  // alpha itself times 255
    // For values of 0 to 255, xor with 255 is 255 - a.
    const __m128i dm = _mm_xor_si128(a, _mm_set1_epi16(255));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sm), 8), _mm_srli_epi16(_mm_mullo_epi16(d, dm), 8));
}

void BlendRows(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) {
        const auto* s = reinterpret_cast<const uint32_t*>(src);
        auto* d = reinterpret_cast<uint32_t*>(dst);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i alpha = _mm_srli_epi32(sp, 24);
            // Each mask is all ones in the pixels it holds for, so movemask gives 0xFFFF when all
            // four agree and the blend can be skipped.
            const __m128i none = _mm_cmpeq_epi32(alpha, zero), solid = _mm_cmpeq_epi32(alpha, full);
            const int noneBits = _mm_movemask_epi8(none), solidBits = _mm_movemask_epi8(solid);
            if (noneBits == 0xFFFF) continue;  // four clear pixels
            if (solidBits == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
                continue;
            }
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = BlendHalf(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
            const __m128i hi = BlendHalf(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
            __m128i mixed = _mm_packus_epi16(lo, hi);
            // In a mixed group, clear pixels take the destination and solid ones the source
            // unchanged, matching BlendOne's early returns; the blend formula would darken them
            // slightly.
            mixed = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(none, solid), mixed),
                                 _mm_or_si128(_mm_and_si128(none, dp), _mm_and_si128(solid, sp)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), mixed);
        }
        for (; x < w; ++x) d[x] = BlendOne(s[x], d[x]);
    }
}

// Tints first, so lane 3 of t is already the source alpha times c.a, and that faded alpha then
// weights both source and destination.
inline __m128i TintHalf(__m128i s, __m128i d, __m128i mod) {
    const __m128i t = Div255(_mm_mullo_epi16(s, mod));  // tinted colour, faded alpha
    const __m128i a = SpreadAlpha(t);
    const __m128i c = Div255(_mm_mullo_epi16(t, a));  // premultiplied (the alpha lane is dropped)
    return _mm_add_epi16(c, Div255(_mm_mullo_epi16(d, _mm_xor_si128(a, _mm_set1_epi16(255)))));
}

void TintRows(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h, BlitColor c) {
    const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(static_cast<int>(kColourBytes));
    // set_epi16 lists the highest lane first, so blue lands in lane 0, where unpacking puts a
    // pixel's lowest byte.
    const __m128i mod = _mm_set_epi16(c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b);
    for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) {
        const auto* s = reinterpret_cast<const uint32_t*>(src);
        auto* d = reinterpret_cast<uint32_t*>(dst);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = TintHalf(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), mod);
            const __m128i hi = TintHalf(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), mod);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
        }
        for (; x < w; ++x) d[x] = TintOne(s[x], d[x], c);
    }
}

// Ignores the source's alpha and writes the top byte as 0, in the vector part and the row ends
// alike.
void OpaqueRows(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int w, int h) {
    const __m128i colour = _mm_set1_epi32(static_cast<int>(kColourBytes));
    for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) {
        const auto* s = reinterpret_cast<const uint32_t*>(src);
        auto* d = reinterpret_cast<uint32_t*>(dst);
        int x = 0;
        for (; x + 4 <= w; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), colour));
        for (; x < w; ++x) d[x] = s[x] & kColourBytes;
    }
}

#endif

}  // namespace

// Returns false with dst untouched when the kind is 0 or SSE2 is absent, so the caller has to draw
// another way. An empty rectangle counts as done.
bool Blit(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, BlitColor color, bool blend) {
#if defined(__SSE2__)
    const unsigned kind = BlitKindOf(color, blend);
    if (!kind) return false;
    if (w <= 0 || h <= 0) return true;
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    auto* d = reinterpret_cast<uint8_t*>(dst);
    if (kind == kBlitBlend) BlendRows(s, srcPitch, d, dstPitch, w, h);
    else if (kind == kBlitTinted) TintRows(s, srcPitch, d, dstPitch, w, h, color);
    else OpaqueRows(s, srcPitch, d, dstPitch, w, h);
    return true;
#else
    (void)src, (void)srcPitch, (void)dst, (void)dstPitch, (void)w, (void)h, (void)color, (void)blend;
    return false;
#endif
}

// Walks the window's pixels and looks up the nearest picture pixel for each, so the turned picture
// has no holes. The centre (cx, cy) is in window coordinates, and positive degrees turn clockwise
// with y growing downward. The clip is the only bound on writes, so it must lie inside dst.
bool BlitTurned(const uint32_t* src, int srcPitch, int w, int h, uint32_t* dst, int dstPitch, BlitRect clip, double cx,
                double cy, double degrees, bool mirrored, BlitColor color, bool blend) {
    if (!BlitKindOf(color, blend)) return false;
    if (w <= 0 || h <= 0 || clip.w <= 0 || clip.h <= 0) return true;
    // A quarter turn is exact: the picture's pixels only move.
    double turns = degrees / 90.0;
    double c = 0, s = 0;
    if (turns == std::floor(turns) && std::fabs(turns) < 1e9) {
        // The + 4 lifts negative turns into range: -90 degrees is -1 turn, giving q = 3, cosine 0
        // and sine -1. The table gives true zeros, which std::cos would not at 90 degrees.
        const int q = static_cast<int>(std::fmod(turns, 4.0) + 4) % 4;
        constexpr int cosines[4] = {1, 0, -1, 0}, sines[4] = {0, 1, 0, -1};
        c = cosines[q], s = sines[q];
    } else {
        const double a = degrees * (3.14159265358979323846 / 180.0);
        c = std::cos(a), s = std::sin(a);
    }
    // The window pixel (x + 1/2, y + 1/2) lies on the picture at u = du_dx x + du_dy y + u0 (and v alike):
    // the turn undone about the centre, then the picture's top-left corner as the origin.
    const double hw = w / 2.0, hh = h / 2.0;
    const double uStep = c, vStep = -s;  // per pixel along a window row
    const double uRow = s, vRow = c;     // per window row
    // For a 4 x 2 picture centred on (10, 10) and turned by 90 degrees, u = y - 7.5 and v = 10.5 -
    // x, so it covers rows 8 to 11 and columns 9 and 10.
    const double u0 = hw - (cx - 0.5) * c - (cy - 0.5) * s, v0 = hh + (cx - 0.5) * s - (cy - 0.5) * c;
    // Only the rows and columns the turned picture can reach.
    const double reach = std::sqrt(hw * hw + hh * hh) + 1;
    const int top = std::max(clip.y, static_cast<int>(std::floor(cy - reach)));
    const int bottom = std::min(clip.y + clip.h, static_cast<int>(std::ceil(cy + reach)));
    const int left = std::max(clip.x, static_cast<int>(std::floor(cx - reach)));
    const int right = std::min(clip.x + clip.w, static_cast<int>(std::ceil(cx + reach)));
    constexpr int kRun = 256;
    uint32_t run[kRun];
    const auto* pixels = reinterpret_cast<const uint8_t*>(src);
    // Positions on the picture in fixed point: integers, so a pixel's is the same whichever column a
    // run starts from.
    constexpr int kShift = 20;
    constexpr double kOne = double(int64_t(1) << kShift);
    // Rounding a step errs by at most half a unit of 1 / 2^20, so 1000 columns drift by less than
    // 0.0005 of a pixel.
    const int64_t du = std::llround(uStep * kOne), dv = std::llround(vStep * kOne);
    const int64_t uEnd = int64_t(w) << kShift, vEnd = int64_t(h) << kShift;
    for (int y = top; y < bottom; ++y) {
        const double ur = u0 + uRow * y, vr = v0 + vRow * y;
        const int64_t uy = std::llround(ur * kOne), vy = std::llround(vr * kOne);
        // The columns whose centres fall inside the picture: 0 <= u < w and 0 <= v < h, each a range of x
        // (widened by a pixel, then every pixel checked).
        double lo = left, hi = right;
        // Solves 0 <= start + step * x <= limit for x and tightens lo and hi. They begin at the
        // clipped columns and only close in, so even a tiny step with huge quotients cannot push
        // them outside. A zero step leaves the row as it is or empties it.
        auto narrow = [&lo, &hi](double start, double step, double limit) {
            if (step == 0) {
                if (start < -1 || start > limit + 1) hi = lo - 1;
                return;
            }
            double a = (0 - start) / step, b = (limit - start) / step;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, std::floor(a) - 1), hi = std::min(hi, std::ceil(b) + 1);
        };
        narrow(ur, uStep, w);
        narrow(vr, vStep, h);
        if (hi <= lo) continue;
        int x = static_cast<int>(lo);
        const int end = static_cast<int>(hi);
        int64_t u = uy + du * x, v = vy + dv * x;
        while (x < end) {
            // The next run of covered pixels, at most kRun long.
            int n = 0, first = x;
            for (; x < end && n < kRun; ++x, u += du, v += dv) {
                if (u < 0 || u >= uEnd || v < 0 || v >= vEnd) {
                    // Stops without advancing x, u or v, so the next pass looks at this same pixel
                    // again and skips it.
                    if (n > 0) break;
                    first = x + 1;
                    continue;
                }
                int iu = static_cast<int>(u >> kShift);
                const int iv = static_cast<int>(v >> kShift);
                // Flips the picture left to right before the turn: with w = 4, column 0 reads
                // column 3.
                if (mirrored) iu = w - 1 - iu;
                run[n++] = reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(iv) * srcPitch)[iu];
            }
            if (n > 0)
                Blit(run, kRun * 4, reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(y) * dstPitch) + first,
                     dstPitch, n, 1, color, blend);
        }
    }
    return true;
}

// The pitch may exceed w * 4; the bytes between rows are left alone.
void Fill(uint32_t* dst, int dstPitch, int w, int h, uint32_t pixel) {
    auto* row = reinterpret_cast<uint8_t*>(dst);
    for (int y = 0; y < h; ++y, row += dstPitch) std::fill_n(reinterpret_cast<uint32_t*>(row), w, pixel);
}

// Returns a mask of the kinds whose colour bytes equal SDL's in every trial, or 0 for another
// destination format or when a surface cannot be made. Without SSE2, Blit returns false and no
// kind passes.
unsigned SameAsSdl(uint32_t dstFormat) {
    if (dstFormat != SDL_PIXELFORMAT_RGB888) return 0;
    // Every alpha of 0 ... 255 in each of 4 rows of 67 pixels (the ends of rows too), over colours of
    // every byte.
    constexpr int w = 67, h = 16;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* under = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, dstFormat);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, dstFormat);
    unsigned same = 0;
    if (src && under && dst && !SDL_MUSTLOCK(src) && !SDL_MUSTLOCK(dst) && !SDL_MUSTLOCK(under)) {
        // A fixed nonzero seed gives the same pixels on every run; this xorshift would stay at 0
        // if started there.
        uint32_t seed = 0x2545F491u;
        auto next = [&seed] {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            return seed;
        };
        for (int y = 0; y < h; ++y) {
            auto* s = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(src->pixels) + y * src->pitch);
            auto* u = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(under->pixels) + y * under->pitch);
            for (int x = 0; x < w; ++x) {
                const uint32_t alpha = static_cast<uint32_t>(y * w + x) & 255;
                s[x] = (next() & kColourBytes) | alpha << 24;
                u[x] = next();
            }
        }
        const BlitColor colours[] = {{255, 255, 255, 255}, {255, 255, 255, 128}, {200, 100, 50, 255},
                                     {17, 255, 90, 201},   {0, 0, 0, 1},         {255, 255, 255, 0}};
        std::vector<uint32_t> ours(static_cast<size_t>(w) * h);
        unsigned tried = 0;
        for (bool blend : {true, false})
            for (const BlitColor& c : colours) {
                const unsigned kind = BlitKindOf(c, blend);
                if (!kind) continue;
                tried |= kind;
                // Both sides start each trial from the same background, since the previous trial
                // drew over it.
                for (int y = 0; y < h; ++y)
                    std::memcpy(&ours[static_cast<size_t>(y) * w], static_cast<uint8_t*>(under->pixels) + y * under->pitch, w * 4u);
                bool ok = Blit(static_cast<const uint32_t*>(src->pixels), src->pitch, ours.data(), w * 4, w, h, c, blend);
                SDL_BlitSurface(under, nullptr, dst, nullptr);
                SDL_SetSurfaceBlendMode(src, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetSurfaceColorMod(src, c.r, c.g, c.b);
                SDL_SetSurfaceAlphaMod(src, c.a);
                ok = ok && SDL_BlitSurface(src, nullptr, dst, nullptr) == 0;
                for (int y = 0; ok && y < h; ++y) {
                    const auto* theirs = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch);
                    for (int x = 0; ok && x < w; ++x)
                        ok = ((ours[static_cast<size_t>(y) * w + x] ^ theirs[x]) & kColourBytes) == 0;
                }
                if (!ok) tried |= kind << 8;  // failed once: not used
            }
        // Keeps a kind only if its failure bit, eight places higher, is clear: 0x203 has kinds 1
        // and 2 tried and 2 failed, leaving 1. Kinds therefore have to be separate bits below
        // 0x100.
        same = tried & ~(tried >> 8) & 0xFF;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(under);
    SDL_FreeSurface(dst);
    return same;
}

}  // namespace engine::sdl
