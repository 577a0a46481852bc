/*
 * Turns TrueType outlines into coverage pictures at one pixel size and places them along a run of
 * text. Layout decodes the UTF-8, asks Glyph for each picture and adds up the pen position in 1/64
 * px; Glyph calls Make on the first request and keeps the result in cache_. The scale, bold
 * strength, metrics and cache belong to one size, so SetPixelSize renews them together. Layout
 * empties a cache grown past its limit before it places anything, because the placed glyphs point
 * into that cache.
 */
#include "engine/raster/ScaledFont.h"

#include <algorithm>
#include <cmath>

namespace engine::raster {

namespace {

// 16.16 fixed-point product and quotient, rounded to nearest with the sign applied afterwards: the
// rounding the game's text metrics always had, so that widths and line heights stay to the pixel.
int64_t MulFix(int64_t a, int64_t b) {
    const bool negative = (a < 0) != (b < 0);
    // Rounding on absolute values keeps both signs alike: 3 times one half (0x8000) gives 2, and
    // -3 times one half gives -2.
    const int64_t m = (std::llabs(a) * std::llabs(b) + 0x8000) >> 16;
    return negative ? -m : m;
}

// Adding b / 2 rounds to nearest for a non-negative a and a positive b; b must not be zero.
int64_t DivFix(int64_t a, int64_t b) { return ((a << 16) + b / 2) / b; }

// Masking leaves a multiple of 64, so the division is exact for negative values too: 70 gives 2
// and -70 gives -1.
int Ceil26(int64_t v) { return static_cast<int>(((v + 63) & ~int64_t{63}) / 64); }
int FloorPx(double v) { return static_cast<int>(std::floor(v / 64.0)); }
int CeilPx(double v) { return static_cast<int>(std::ceil(v / 64.0)); }

// Widens a glyph picture by `extra` columns to the right: each pixel adds the coverage of the `extra`
// pixels to its left, up to full. Stems grow by that much and keep their soft edges, and the left side
// stays where it was.
void Embolden(GlyphPicture& pic, int extra) {
    const int w = pic.width + extra;
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(pic.height));
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* src = pic.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(pic.width);
        uint8_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        int sum = 0;  // of src[x - extra .. x], a window sliding right
        for (int x = 0; x < w; ++x) {
            if (x < pic.width) sum += src[x];
            // The column leaving the window is taken off, so with extra = 1 the row 0 255 128
            // becomes 0 255 255 128.
            if (x - extra - 1 >= 0) sum -= src[x - extra - 1];
            dst[x] = static_cast<uint8_t>(std::min(sum, 255));
        }
    }
    pic.width = w;
    pic.coverage = std::move(out);
}

class CoverageSink final : public RowSink {
public:
    CoverageSink(std::vector<uint8_t>& out, int width) : out_(out), width_(width) {}
    void Row(int y, int x0, int x1, const float* coverage) override {
        uint8_t* row = out_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        for (int x = x0; x < x1; ++x) {
            const float c = std::clamp(coverage[x - x0], 0.f, 1.f);
            row[x] = static_cast<uint8_t>(c * 255.f + 0.5f);
        }
    }

private:
    std::vector<uint8_t>& out_;
    int width_;
};

}  // namespace

void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0, min = 0;
        if (lead < 0x80) n = 1, cp = lead;
        else if ((lead & 0xE0) == 0xC0) n = 2, cp = lead & 0x1Fu, min = 0x80;
        else if ((lead & 0xF0) == 0xE0) n = 3, cp = lead & 0x0Fu, min = 0x800;
        else if ((lead & 0xF8) == 0xF0) n = 4, cp = lead & 0x07u, min = 0x10000;
        // A stray continuation byte leaves n at 0 and a sequence cut off by the end of the text
        // fails the length test.
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 would decode
        // to 0, below its minimum of 0x80, and yields two U+FFFD, one per byte.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? n : 1;
    }
}

LineMetrics LineMetrics::Of(const TrueTypeFont& font, int pixelSize) {
    const int64_t scale = DivFix(int64_t{std::clamp(pixelSize, 1, 2048)} * 64, font.unitsPerEm());
    const int64_t ascender = font.ascender(), descender = font.descender();
    LineMetrics m;
    m.ascent = Ceil26(MulFix(ascender, scale));
    m.descent = Ceil26(MulFix(descender, scale));
    // Scaled from the difference, not taken from the two rounded values. At 16 px with 2048 units
    // per em, 1900 and -500 give an ascent of 15, a descent of -3 and a height of 19, not 18.
    m.height = Ceil26(MulFix(ascender - descender, scale));
    m.lineSkip = Ceil26(MulFix(ascender - descender + font.lineGap(), scale));
    return m;
}

ScaledFont::ScaledFont(const TrueTypeFont& font, int pixelSize, bool emboldened, bool kerning)
    : font_(font), kerning_(kerning) {
    embolden_ = emboldened ? 1 : 0;  // set to its real strength with the size
    SetPixelSize(pixelSize);
}

void ScaledFont::SetPixelSize(int pixelSize) {
    pixelSize_ = std::clamp(pixelSize, 1, 2048);
    scale_ = DivFix(int64_t{pixelSize_} * 64, font_.unitsPerEm());
    // Staying at 1 or more matters, as a positive value also marks the font as emboldened for the
    // next size change.
    if (embolden_ > 0) embolden_ = std::max(1, pixelSize_ / 10);
    metrics_ = LineMetrics::Of(font_, pixelSize_);
    cache_.clear();
    cacheBytes_ = 0;
}

const GlyphPicture& ScaledFont::Glyph(uint16_t glyph) {
    auto it = cache_.find(glyph);
    if (it != cache_.end()) return it->second;
    GlyphPicture made = Make(glyph);
    cacheBytes_ += made.coverage.size() + sizeof(GlyphPicture) + 16;
    // References into an unordered_map survive later insertions, so pictures handed out earlier in
    // a run stay valid until the cache is cleared.
    return cache_.emplace(glyph, std::move(made)).first->second;
}

GlyphPicture ScaledFont::Make(uint16_t glyph) const {
    GlyphPicture pic;
    // The unhinted advance, to 1/64 px: scaled to 16.16 first, then rounded.
    const int64_t advance = font_.HorizontalMetrics(glyph).advance;
    // The product counts 1/64 px in 16.16. With a scale of one half, an advance of 1001 units is
    // 500.5 and becomes 501.
    pic.advance26 = static_cast<int>(((advance * scale_ + 32) / 64 + 512) >> 10);

    GlyphOutline o = font_.Outline(glyph);
    if (o.empty()) return pic;
    for (OutlinePoint& p : o.points) {
        p.x = static_cast<float>(MulFix(std::lround(p.x), scale_));
        p.y = static_cast<float>(MulFix(std::lround(p.y), scale_));
    }
    float xMin = o.points[0].x, xMax = xMin, yMin = o.points[0].y, yMax = yMin;
    for (const OutlinePoint& p : o.points) {
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    }
    const int left = FloorPx(xMin), right = CeilPx(xMax), bottom = FloorPx(yMin), top = CeilPx(yMax);
    // A glyph far larger than its em is broken data: it keeps its advance but draws nothing.
    const int64_t bound = int64_t{pixelSize_} * 4 + 16;
    if (right - left > bound || top - bottom > bound || right <= left || top <= bottom) return pic;
    pic.left = left;
    pic.top = top;
    pic.width = right - left;
    pic.height = top - bottom;
    pic.coverage.assign(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height), 0);
    Path path;
    const float k = 1.f / 64.f;
    // Scales 1/64 px to pixels, flips y to run downwards and moves the picture's top left corner
    // to the origin.
    AppendOutline(o, Affine{k, 0, 0, -k, static_cast<float>(-left), static_cast<float>(top)}, path);
    CoverageSink sink(pic.coverage, pic.width);
    Rasterise(path, pic.width, pic.height, FillRule::NonZero, sink);
    if (embolden_ > 0) Embolden(pic, embolden_);
    return pic;
}

int ScaledFont::Layout(std::string_view utf8, std::vector<Placed>* placed) {
    if (cacheBytes_ > kMaxCacheBytes) {  // only here, so that a run's pictures stay while it is drawn
        cache_.clear();
        cacheBytes_ = 0;
    }
    if (placed) placed->clear();
    std::vector<uint32_t> codes;
    DecodeUtf8(utf8, codes);
    int64_t pen = 0;
    int minX = 0, maxX = 0;
    uint16_t previous = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        const uint16_t g = font_.GlyphIndex(codes[i]);
        if (kerning_ && i > 0) pen += MulFix(font_.Kerning(previous, g), scale_);
        previous = g;
        const GlyphPicture& pic = Glyph(g);
        if (pic.width > 0) {
            // The shift rounds down for a negative pen as well; a pen of 100 (1.56 px) stands at
            // pixel 1.
            const int x = static_cast<int>(pen >> 6) + pic.left;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + pic.width);
            if (placed) placed->push_back({&pic, x, metrics_.ascent - pic.top});
        }
        pen += pic.advance26;
    }
    maxX = std::max(maxX, static_cast<int>(pen >> 6));
    if (placed && minX < 0)
        for (Placed& p : *placed) p.x -= minX;
    return maxX - minX;
}

}  // namespace engine::raster
