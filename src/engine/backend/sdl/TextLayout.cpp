/*
 * Breaks coloured text runs into lines at the logical font size, measures them, and paints those
 * same lines onto a surface at the window's scale. A request is turned into a byte key; Layout
 * answers from the cache or has Build split the text and fit it, and measuring reads the size from
 * that one result. Render takes the finished lines and measures only their widths anew, at pixel
 * size, before DrawRun writes the glyph coverage. Segments refer to runs by index, so Render must
 * get the same runs the layout was built from.
 */
#include "engine/backend/sdl/TextLayout.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/backend/sdl/Textures.h"

namespace engine::sdl {

namespace {

// Both limits go to the layout cache: a number of entries, and the sum of the cost estimates that
// Layout hands over with each one.
constexpr size_t kMaxLayouts = 4096;
constexpr size_t kMaxLayoutBytes = 8u << 20;

// Copies the value's raw bytes, zero bytes included, so floats in a key match only when their bits
// are equal. T must be trivially copyable.
template <class T>
void AppendBytes(std::string& out, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Quarter-pixel steps: a rectangle that only moves must not look like a new width to the caches
// (corner arithmetic is not exact in floating point).
float QuantiseWidth(const TextParams& p) {
    // Without a limit the width does not affect the result, so it enters the key as 0 and such
    // requests share one entry.
    if (!p.wrap || p.maxWidth <= 0) return 0;
    // For example 100.1 becomes 400.4, then 400, then 100.0, while 100.13 becomes 100.25.
    return std::round(p.maxWidth * 4.f) / 4.f;
}

// Straight-alpha "over" of one pixel onto another (both ARGB8888).
uint32_t Over(uint32_t s, uint32_t d) {
    // Example: white at alpha 128 over opaque black gives keep 127, oa 255 and a channel of (255 *
    // 128 + 127) / 255 = 128.
    const int sa = static_cast<int>(s >> 24), da = static_cast<int>(d >> 24);
    const int keep = da * (255 - sa) / 255;  // how much of the destination shows through
    const int oa = sa + keep;
    // Both pixels are transparent; returning here also avoids the division by zero below.
    if (oa == 0) return 0;
    auto channel = [&](int shift) {
        const int sc = static_cast<int>((s >> shift) & 0xFF), dc = static_cast<int>((d >> shift) & 0xFF);
        // The average is weighted by alpha, since the colours are not premultiplied; oa / 2 rounds
        // to nearest and cannot push the result above 255.
        return static_cast<uint32_t>((sc * sa + dc * keep + oa / 2) / oa) << shift;
    };
    return (static_cast<uint32_t>(oa) << 24) | channel(16) | channel(8) | channel(0);
}

// A run's glyph pictures in one colour onto the text surface (ARGB8888) with the run's top-left at
// (x0, y0). Where two glyphs of the run touch, the darker coverage shows; over anything else drawn
// (another line that comes close) the run goes "over" it.
void DrawRun(const std::vector<raster::ScaledFont::Placed>& glyphs, SDL_Surface* dst, int x0, int y0, Color color) {
    const int a255 = static_cast<int>(std::lround(Clamp01(color.a) * 255.f));
    if (a255 == 0) return;
    const uint32_t rgb = (uint32_t{ToByte(color.r)} << 16) | (uint32_t{ToByte(color.g)} << 8) | ToByte(color.b);
    uint32_t pixel[256];  // coverage -> the run's pixel
    pixel[0] = 0;
    // Coverage scales the run's alpha: at a255 = 128 a coverage of 100 gives 12800 / 255 = 50. The
    // table saves doing this for each pixel.
    for (int c = 1; c < 256; ++c) pixel[c] = (static_cast<uint32_t>(c * a255 / 255) << 24) | rgb;
    for (const raster::ScaledFont::Placed& g : glyphs) {
        const int gx = x0 + g.x, gy = y0 + g.y, w = g.glyph->width;
        // Glyph columns and rows that fall inside the surface; at gx = -3 drawing starts with the
        // glyph's column 3. Overhanging parts are cut off.
        const int xa = std::max(0, -gx), xb = std::min(w, dst->w - gx);
        const int ya = std::max(0, -gy), yb = std::min(g.glyph->height, dst->h - gy);
        for (int y = ya; y < yb; ++y) {
            const uint8_t* src = g.glyph->coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + (gy + y) * dst->pitch) + gx;
            for (int x = xa; x < xb; ++x) {
                const uint32_t s = pixel[src[x]], d = row[x];
                // Untouched (0) or this run's colour: the higher alpha is the larger word.
                if (d == 0 || (d & 0xFFFFFFu) == rgb) row[x] = std::max(s, d);
                else if (s != 0) row[x] = Over(s, d);
            }
        }
    }
}

// The length comes from the lead byte alone (0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4). The bytes
// that follow are not checked, so the caller must clamp to the text that is left.
int Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;  // a stray continuation byte stands alone
}

}  // namespace

// Top, Bottom and whatever else is not listed fall to Center.
HAlign HorizontalOf(TextAlign a) {
    switch (a) {
        case TextAlign::TopLeft:
        case TextAlign::Left:
        case TextAlign::BottomLeft: return HAlign::Left;
        case TextAlign::TopRight:
        case TextAlign::Right:
        case TextAlign::BottomRight: return HAlign::Right;
        default: return HAlign::Center;
    }
}

// Left, Right and whatever else is not listed fall to Middle.
VAlign VerticalOf(TextAlign a) {
    switch (a) {
        case TextAlign::TopLeft:
        case TextAlign::Top:
        case TextAlign::TopRight: return VAlign::Top;
        case TextAlign::BottomLeft:
        case TextAlign::Bottom:
        case TextAlign::BottomRight: return VAlign::Bottom;
        default: return VAlign::Middle;
    }
}

TextLayouter::TextLayouter(std::shared_ptr<FontLibrary> fonts)
    : fonts_(std::move(fonts)), cache_(kMaxLayouts, kMaxLayoutBytes) {}

// Colours do not change the line breaks, but they are in the key because texture keys are built on
// it. They enter as bytes, so shades that round to the same byte match. The font name has no fixed
// length and goes last.
std::string TextLayouter::Key(const std::vector<TextRun>& runs, const TextParams& p) {
    std::string key;
    for (const TextRun& run : runs) {
        key += run.text;
        key += '\x1f';
        for (float c : {run.color.r, run.color.g, run.color.b, run.color.a}) key += static_cast<char>(ToByte(c));
        key += run.bold ? 'b' : 'r';
    }
    key += '\x1e';
    AppendBytes(key, p.fontSize);
    AppendBytes(key, QuantiseWidth(p));
    AppendBytes(key, p.lineSpacing);
    key += p.wrap ? 'w' : 'n';
    key += p.font;
    return key;
}

// The returned reference points into the cache, so do not hold it across further Layout calls,
// which may insert and evict.
const TextLayout& TextLayouter::Layout(const std::vector<TextRun>& runs, const TextParams& params) {
    std::string key = Key(runs, params);
    if (const TextLayout* hit = cache_.Find(key)) return *hit;
    TextLayout layout = Build(runs, params);
    // An estimate of the memory held: the key, the struct, and each segment with its text.
    size_t cost = key.size() + sizeof(TextLayout);
    for (auto& line : layout.lines)
        for (auto& seg : line) cost += seg.text.size() + sizeof(seg);
    return cache_.Insert(key, std::move(layout), cost);
}

// Works in three passes: the text becomes tokens, the tokens are placed greedily on lines, and the
// finished lines are measured again for the size.
TextLayout TextLayouter::Build(const std::vector<TextRun>& runs, const TextParams& p) {
    TextLayout out;
    const int pt = std::max(1, static_cast<int>(std::lround(p.fontSize)));
    // Fonts come in whole sizes: 20.4 uses size 20 with k = 1.02, so a text 100 wide there counts
    // as 102.
    const float k = p.fontSize > 0 ? p.fontSize / static_cast<float>(pt) : 1.f;  // fractional sizes
    auto fontOf = [&](int run) { return fonts_->Get(p.font, runs[static_cast<size_t>(run)].bold, pt); };
    auto width = [&](const std::string& text, int run) -> float {
        raster::ScaledFont* f = fontOf(run);
        if (text.empty() || !f) return 0;
        return static_cast<float>(f->Width(text)) * k;
    };

    // Words (which may span runs), spaces and line breaks.
    struct Token {
        // Word and Space tokens gather neighbouring characters; a Break stands for one newline, so
        // two in a row leave an empty line.
        enum Kind { Word, Space, Break } kind;
        TextLayout::Line parts;
        float width = 0;
    };
    std::vector<Token> tokens;
    // A label lays out at most kMaxLaidOutBytes of its text (cut between characters): an outside text
    // of any length (a stored name, a remote value) costs no more than that to measure and draw.
    size_t budget = kMaxLaidOutBytes;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (char c : runs[r].text) {
            // A character already begun is finished: its continuation bytes (10xxxxxx) pass at
            // budget 0, and the next lead byte stops. Later runs stop at their first character in
            // the same way.
            if (budget == 0 && (static_cast<unsigned char>(c) & 0xC0) != 0x80) break;
            if (budget > 0) --budget;
            // Dropping it makes "\r\n" a single break.
            if (c == '\r') continue;
            if (c == '\n') {
                tokens.push_back({Token::Break, {}, 0});
                continue;
            }
            Token::Kind kind = (c == ' ' || c == '\t') ? Token::Space : Token::Word;
            // Only a change of kind starts a new token, so a word that turns bold halfway stays
            // one word and is not broken there.
            if (tokens.empty() || tokens.back().kind != kind) tokens.push_back({kind, {}, 0});
            auto& parts = tokens.back().parts;
            if (parts.empty() || parts.back().run != static_cast<int>(r)) parts.push_back({"", static_cast<int>(r)});
            parts.back().text += c == '\t' ? ' ' : c;
        }
    }
    for (Token& t : tokens)
        for (auto& part : t.parts) t.width += width(part.text, part.run);

    // The slack keeps rounding from wrapping a text laid out at its own measured width: 200 allows
    // 200.7. With an infinite limit nothing is wrapped or split.
    const float limit = p.wrap && p.maxWidth > 0 ? QuantiseWidth(p) * 1.001f + 0.5f : std::numeric_limits<float>::infinity();
    out.lines.emplace_back();
    float lineWidth = 0, pendingWidth = 0;
    bool hasWord = false, paragraphStart = true;
    TextLayout::Line pending;  // spaces waiting for the next word on this line
    // Neighbouring pieces of one run are joined, so they are later measured and drawn as one
    // string.
    auto append = [&](const TextLayout::Segment& s) {
        auto& line = out.lines.back();
        if (!line.empty() && line.back().run == s.run) line.back().text += s.text;
        else line.push_back(s);
    };
    // Leaves paragraphStart to the caller: true after a newline in the text, false after a wrap.
    auto newLine = [&] {
        out.lines.emplace_back();
        lineWidth = pendingWidth = 0;
        hasWord = false;
        pending.clear();
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Break) {
            newLine();
            paragraphStart = true;
        } else if (t.kind == Token::Space) {
            // Spaces that open a paragraph are kept; at a wrapped line's start they are dropped.
            if (hasWord || paragraphStart) {
                // Spaces count only once a word follows on the same line, so trailing ones add
                // neither text nor width.
                pending.insert(pending.end(), t.parts.begin(), t.parts.end());
                pendingWidth += t.width;
            }
        } else {
            // With a maxWidth of 100 the limit is 100.6: a line of 60, spaces of 5 and a word of
            // 40 make 105, so the word moves down and newLine drops the spaces. A line without a
            // word is never left this way.
            if (hasWord && lineWidth + pendingWidth + t.width > limit) {
                newLine();
                paragraphStart = false;
            }
            for (auto& s : pending) append(s);
            lineWidth += pendingWidth;
            pending.clear();
            pendingWidth = 0;
            if (lineWidth + t.width <= limit) {
                for (auto& s : t.parts) append(s);
                lineWidth += t.width;
                hasWord = true;
                continue;
            }
            // A word wider than a whole line is split between characters.
            for (const auto& part : t.parts) {
                // The hasWord test puts at least one character on each line, even one wider than
                // the limit, so the split always advances. Later words may follow the last piece
                // on its line.
                for (size_t i = 0; i < part.text.size();) {
                    size_t n = std::min<size_t>(static_cast<size_t>(Utf8Length(static_cast<unsigned char>(part.text[i]))),
                                                part.text.size() - i);
                    std::string ch = part.text.substr(i, n);
                    i += n;
                    float w = width(ch, part.run);
                    if (hasWord && lineWidth + w > limit) {
                        newLine();
                        paragraphStart = false;
                    }
                    append({ch, part.run});
                    lineWidth += w;
                    hasWord = true;
                }
            }
        }
    }

    raster::LineMetrics regular;
    // Without a font the layout has no lines, which Render answers with null.
    if (!fonts_->Metrics(p.font, pt, &regular)) {
        out.lines.clear();
        return out;
    }
    float widest = 0;
    // Measured again because joined segments can differ in width from the sum of their tokens.
    for (auto& line : out.lines) {
        float w = 0;
        for (auto& s : line) w += width(s.text, s.run);
        widest = std::max(widest, w);
    }
    // Three lines with a skip of 40, spacing 1.5, height 38 and k = 1 give 60 * 2 + 38 = 158. An
    // empty text still has one line's height.
    float step = static_cast<float>(regular.lineSkip) * p.lineSpacing * k;
    float height = static_cast<float>(regular.height) * k;
    out.size = {widest, step * static_cast<float>(out.lines.size() - 1) + height};
    return out;
}

// The caller owns the surface and must free it. The size comes from pixelSize; p.fontSize is not
// read here.
SDL_Surface* TextLayouter::Render(const TextLayout& layout, const std::vector<TextRun>& runs, const TextParams& p,
                                  int pixelSize, HAlign align, bool grey) {
    pixelSize = std::clamp(pixelSize, 1, 2048);
    raster::LineMetrics regular;
    if (layout.lines.empty() || !fonts_->Metrics(p.font, pixelSize, &regular)) return nullptr;
    const float step = static_cast<float>(regular.lineSkip) * p.lineSpacing;
    const int fontHeight = regular.height;

    // Glyph widths do not scale exactly with the font size, so they are taken at pixelSize and
    // kept for placing the segments below.
    std::vector<std::vector<int>> widths(layout.lines.size());
    std::vector<int> lineWidths(layout.lines.size(), 0);
    int widest = 0;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        for (auto& s : layout.lines[i]) {
            raster::ScaledFont* f = fonts_->Get(p.font, runs[static_cast<size_t>(s.run)].bold, pixelSize);
            const int w = f && !s.text.empty() ? f->Width(s.text) : 0;
            widths[i].push_back(w);
            lineWidths[i] += w;
        }
        widest = std::max(widest, lineWidths[i]);
    }
    if (widest <= 0) return nullptr;
    int height = static_cast<int>(std::lround(step * static_cast<float>(layout.lines.size() - 1))) + fontHeight;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, widest, std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    // SDL hands out a new surface cleared (transparent): no second clearing pass.
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        // In a surface 200 wide, a line of 150 starts at 0, 25 or 50 for left, centre and right.
        int x = align == HAlign::Left ? 0 : align == HAlign::Right ? widest - lineWidths[i] : (widest - lineWidths[i]) / 2;
        // Rounding the product instead of adding a rounded step keeps errors from piling up: a
        // step of 37.5 gives 0, 38, 75.
        int y = static_cast<int>(std::lround(step * static_cast<float>(i)));
        for (size_t j = 0; j < layout.lines[i].size(); ++j) {
            const auto& seg = layout.lines[i][j];
            const TextRun& run = runs[static_cast<size_t>(seg.run)];
            Color c = grey ? Greyed(run.color) : run.color;
            raster::ScaledFont* f = fonts_->Get(p.font, run.bold, pixelSize);
            const int w = widths[i][j], h = f ? f->height() : 0;
            if (f && w > 0 && h > 0) {
                // placed_ is reused between calls to save allocations, so one layouter must not
                // render on two threads at once.
                f->Layout(seg.text, &placed_);
                DrawRun(placed_, surface, x, y, c);
            }
            x += widths[i][j];
        }
    }
    return surface;
}

Vec2 FontTextMeasurer::Measure(const std::vector<TextRun>& runs, float fontSize, float maxWidth, bool wrap,
                               float lineSpacing, const std::string& font) {
    return layouter_->Measure(runs, TextParams{fontSize, maxWidth, wrap, lineSpacing, font});
}

}  // namespace engine::sdl
