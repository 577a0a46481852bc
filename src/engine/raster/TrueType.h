#pragma once
// A reader of TrueType font files (the 'glyf' outline flavour): the metrics, the character map, the
// horizontal metrics, pair kerning and the quadratic outlines of simple and composite glyphs.
//
// A font file is outside input: every offset and count is checked against the bytes there are before
// it is followed, composite glyphs nest only kMaxComponentDepth deep, one glyph reads at most kMaxComponents
// components and holds at most kMaxGlyphPoints points, so a broken file costs a bounded amount of work and memory. A file whose
// tables are missing or do not fit fails to open with the reason; a glyph whose own data is broken
// comes out empty.
//
// The font reads from bytes it does not own (a file mapped once by the caller); they must outlive it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/raster/Rasteriser.h"

namespace engine::raster {

// One point of a glyph outline in font units (y up).
struct OutlinePoint {
    float x = 0, y = 0;
    bool onCurve = true;
};

// The contours of a glyph: points[ends[i-1]+1 .. ends[i]] form contour i.
struct GlyphOutline {
    std::vector<OutlinePoint> points;
    std::vector<uint32_t> ends;  // index of each contour's last point
    bool empty() const { return points.empty(); }
};

class TrueTypeFont {
public:
    static constexpr int kMaxComponentDepth = 8;
    static constexpr size_t kMaxGlyphPoints = 1u << 16;
    static constexpr size_t kMaxComponents = 1024;  // components read for one glyph, all levels

    // Null, with the reason in `error`, when the bytes are not a TrueType font this reader can use.
    static std::unique_ptr<TrueTypeFont> Open(const uint8_t* data, size_t size, std::string* error = nullptr);

    int unitsPerEm() const { return unitsPerEm_; }
    int ascender() const { return ascender_; }  // hhea, font units
    int descender() const { return descender_; }
    int lineGap() const { return lineGap_; }
    int numGlyphs() const { return numGlyphs_; }

    // The glyph of a character; 0 (the missing-glyph shape) when the font has none.
    uint16_t GlyphIndex(uint32_t codepoint) const;

    struct HMetrics {
        int advance = 0;  // font units
        int leftSideBearing = 0;
    };
    HMetrics HorizontalMetrics(uint16_t glyph) const;

    // The pair adjustment between two glyphs from the 'kern' table, in font units (0 without one).
    int Kerning(uint16_t left, uint16_t right) const;
    bool hasKerning() const { return kernPairs_ != 0; }

    // The outline of a glyph, composites resolved; empty for a blank glyph or one whose data is broken.
    GlyphOutline Outline(uint16_t glyph) const;

private:
    TrueTypeFont() = default;
    bool LoadGlyph(uint16_t glyph, int depth, size_t& budget, GlyphOutline& out) const;
    bool LoadSimple(size_t at, size_t end, int contours, GlyphOutline& out) const;
    bool LoadComposite(size_t at, size_t end, int depth, size_t& budget, GlyphOutline& out) const;
    bool GlyphRange(uint16_t glyph, size_t* begin, size_t* end) const;
    uint16_t Format4(uint32_t c) const;
    uint16_t Format12(uint32_t c) const;

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int unitsPerEm_ = 0, ascender_ = 0, descender_ = 0, lineGap_ = 0;
    int numGlyphs_ = 0, numHMetrics_ = 0;
    bool longLoca_ = false;
    size_t loca_ = 0, locaLen_ = 0, glyf_ = 0, glyfLen_ = 0, hmtx_ = 0, hmtxLen_ = 0;
    size_t cmap_ = 0, cmapLen_ = 0;  // the chosen subtable
    int cmapFormat_ = 0;
    size_t kernPairsAt_ = 0, kernPairs_ = 0;
};

// Turns an outline into a path: font units through `m` (which should flip y for a y-down grid), with
// the implied on-curve point between two off-curve ones.
void AppendOutline(const GlyphOutline& outline, const Affine& m, Path& path);

}  // namespace engine::raster
