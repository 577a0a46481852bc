#pragma once
// Text layout with the real fonts: runs broken into lines (at newlines, and at spaces to fit the width
// when wrapping; a word longer than the width is split between characters), measured, and rendered
// into a surface with each run in its own colour.
//
// Lines are broken at the logical font size, the size the engine's layout measured with, and kept when
// the text is drawn at the window's scale, so a label never wraps differently from what was measured.
#include <memory>
#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/backend/sdl/Fonts.h"
#include "engine/backend/sdl/LruCache.h"

struct SDL_Surface;

namespace engine::sdl {

// The most text, in bytes, that one label lays out; the rest is not shown.
inline constexpr size_t kMaxLaidOutBytes = 4096;

struct TextParams {
    float fontSize = 32;  // logical pixels
    float maxWidth = 0;   // logical pixels; <= 0: no limit
    bool wrap = true;
    float lineSpacing = 1;
    std::string font;
};

struct TextLayout {
    struct Segment {
        std::string text;
        int run = 0;  // index of the run it belongs to (colour, bold)
    };
    using Line = std::vector<Segment>;
    std::vector<Line> lines;
    Vec2 size;  // logical pixels
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
HAlign HorizontalOf(TextAlign align);
VAlign VerticalOf(TextAlign align);

class TextLayouter {
public:
    explicit TextLayouter(std::shared_ptr<FontLibrary> fonts);

    // The layout of runs (cached by content and parameters).
    const TextLayout& Layout(const std::vector<TextRun>& runs, const TextParams& params);
    Vec2 Measure(const std::vector<TextRun>& runs, const TextParams& params) { return Layout(runs, params).size; }

    // The laid-out text at pixelSize (the logical font size times the window's scale), lines aligned
    // within the widest one; straight alpha, ARGB8888. Null when nothing would show.
    SDL_Surface* Render(const TextLayout& layout, const std::vector<TextRun>& runs, const TextParams& params,
                        int pixelSize, HAlign align, bool grey);

    // The cache key of a layout request (also the base of the texture cache's keys).
    static std::string Key(const std::vector<TextRun>& runs, const TextParams& params);

    FontLibrary& fonts() { return *fonts_; }
    size_t cachedLayouts() const { return cache_.size(); }

private:
    TextLayout Build(const std::vector<TextRun>& runs, const TextParams& params);
    std::shared_ptr<FontLibrary> fonts_;
    LruCache<std::string, TextLayout> cache_;
    std::vector<raster::ScaledFont::Placed> placed_;  // scratch of Render
};

// The measurer the engine's layout uses while the SDL backend runs.
class FontTextMeasurer final : public TextMeasurer {
public:
    explicit FontTextMeasurer(std::shared_ptr<TextLayouter> layouter) : layouter_(std::move(layouter)) {}
    Vec2 Measure(const std::vector<TextRun>& runs, float fontSize, float maxWidth, bool wrap, float lineSpacing,
                 const std::string& font) override;

private:
    std::shared_ptr<TextLayouter> layouter_;
};

}  // namespace engine::sdl
