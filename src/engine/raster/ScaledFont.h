#pragma once
// A TrueType font at one pixel size: line metrics, the width of a run of text and its glyph pictures,
// laid out the way the game's text has always been laid out (so that no screen's layout moves):
//
// - metrics in 26.6 fixed point from the font's units: ascent, descent, height and line skip are the
//   scaled hhea values rounded up to whole pixels;
// - each glyph advances the pen by its scaled advance width, kept to 1/64 px; a glyph's picture sits
//   at the pen's whole pixel (rounded down) plus its own left edge, the pen itself never rounded;
// - a run's width spans every glyph picture and the pen's end (a run that starts with a glyph reaching
//   left of the pen, such as 'j', is shifted right so nothing is cut);
// - pair kerning only where asked for (the game's texts were always drawn without it);
// - a glyph the font lacks is the font's missing-glyph shape; bytes that are not UTF-8 show U+FFFD.
//
// A synthetic bold (for a family without a bold file) widens each glyph picture by a tenth of the em
// (at least one pixel) towards the right, without changing advances.
//
// Glyph pictures are made on first use and cached per glyph; the cache holds at most kMaxCacheBytes
// of coverage and starts over when a run begins past that bound.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/raster/TrueType.h"

namespace engine::raster {

struct GlyphPicture {
    int left = 0, top = 0;       // the picture's top-left from the pen on the baseline: (pen + left, base - top)
    int width = 0, height = 0;
    int advance26 = 0;           // 1/64 px
    std::vector<uint8_t> coverage;  // width x height, 0..255
};

// A font's line metrics at a pixel size, in whole pixels.
struct LineMetrics {
    int ascent = 0;   // above the baseline
    int descent = 0;  // negative: below the baseline
    int height = 0;
    int lineSkip = 0;
    static LineMetrics Of(const TrueTypeFont& font, int pixelSize);
};

class ScaledFont {
public:
    static constexpr size_t kMaxCacheBytes = 256u << 10;

    // The font must outlive this.
    ScaledFont(const TrueTypeFont& font, int pixelSize, bool emboldened = false, bool kerning = false);

    void SetPixelSize(int pixelSize);  // drops the cached pictures
    int pixelSize() const { return pixelSize_; }
    bool emboldened() const { return embolden_ > 0; }

    const LineMetrics& metrics() const { return metrics_; }
    int ascent() const { return metrics_.ascent; }
    int descent() const { return metrics_.descent; }
    int height() const { return metrics_.height; }
    int lineSkip() const { return metrics_.lineSkip; }

    // One glyph placed in a run's picture: its top-left pixel.
    struct Placed {
        const GlyphPicture* glyph;
        int x, y;
    };
    // Lays out a UTF-8 run: its width in pixels (the picture is width x height()) and, when `placed` is
    // given, where every glyph picture goes. The pointers stay valid until the next call.
    int Layout(std::string_view utf8, std::vector<Placed>* placed = nullptr);
    int Width(std::string_view utf8) { return Layout(utf8); }

    const GlyphPicture& Glyph(uint16_t glyph);
    size_t cachedGlyphs() const { return cache_.size(); }
    size_t cachedBytes() const { return cacheBytes_; }

private:
    GlyphPicture Make(uint16_t glyph) const;

    const TrueTypeFont& font_;
    int pixelSize_ = 0;
    int64_t scale_ = 0;  // 16.16: font units to 1/64 px
    int embolden_ = 0;   // extra columns of a synthetic bold
    bool kerning_ = false;
    LineMetrics metrics_;
    std::unordered_map<uint16_t, GlyphPicture> cache_;
    size_t cacheBytes_ = 0;
};

// The code points of UTF-8 text; a malformed sequence gives U+FFFD and the decoder moves on by a byte.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

}  // namespace engine::raster
