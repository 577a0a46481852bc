/*
 * Parses a label's markup into coloured runs, measures them, hands them to drawing and finds the
 * link under a screen point. Parsing and measuring compare their inputs with a cached copy on each
 * call, so the setters just store values and need not invalidate anything. Populate emits one draw
 * item from the parsed runs, while LinkAt repeats the line breaking and alignment with the text
 * measurer to turn a point into a code point index.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/UISpace.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// Rows and columns of an alignment: 0 top/left, 1 middle/centre, 2 bottom/right.
int AlignRow(TextAlign a) { return static_cast<int>(a) / 3; }
int AlignColumn(TextAlign a) { return static_cast<int>(a) % 3; }

// Code points [begin, end) of the runs, split back into runs.
std::vector<TextRun> SliceRuns(const std::vector<TextRun>& runs, size_t begin, size_t end) {
    // Here at counts the code points before the current run. For runs abc and def with begin 2 and
    // end 5, the first gives code points 2 to 3, c, and the second 3 to 5, de.
    std::vector<TextRun> out;
    size_t at = 0;
    for (const TextRun& r : runs) {
        size_t n = utf8::Length(r.text);
        size_t a = std::max(begin, at), b = std::min(end, at + n);
        if (a < b) {
            size_t from = utf8::OffsetOf(r.text, a - at), to = utf8::OffsetOf(r.text, b - at);
            out.push_back({r.text.substr(from, to - from), r.color, r.bold});
        }
        at += n;
        if (at >= end) break;
    }
    return out;
}

}  // namespace

const RichText& Text::parsed() const {
    ParseCache& c = parse_;
    // The result is rewritten in place, so a reference kept from an earlier call sees the new
    // parse.
    if (!c.valid || c.text != text_ || !(c.color == color_) || c.bold != bold_ || c.rich != richText_) {
        c.result = richText_ ? ParseRichText(text_, color_, bold_) : PlainRichText(text_, color_, bold_);
        c.text = text_;
        c.color = color_;
        c.bold = bold_;
        c.rich = richText_;
        c.valid = true;
    }
    return c.result;
}

size_t Text::characterCount() const { return utf8::Length(parsed().plain); }

Vec2 Text::Measure(float maxWidth, bool wrap) const {
    // With a slot for each mode, asking for the width and the wrapped height in turn does not
    // measure again each time. Colour is not compared, as it does not change the size.
    MeasureCache& c = measured_[wrap ? 1 : 0];
    TextMeasurer& m = TextMeasurer::Current();
    if (c.measurer != &m || c.text != text_ || c.rich != richText_ || c.bold != bold_ || c.wrap != wrap ||
        c.fontSize != fontSize_ || c.maxWidth != maxWidth || c.lineSpacing != lineSpacing_ || c.font != font_) {
        c.measurer = &m;
        c.text = text_;
        c.rich = richText_;
        c.bold = bold_;
        c.wrap = wrap;
        c.fontSize = fontSize_;
        c.maxWidth = maxWidth;
        c.lineSpacing = lineSpacing_;
        c.font = font_;
        c.size = m.Measure(parsed().runs, fontSize_, maxWidth, wrap, lineSpacing_, font_);
    }
    return c.size;
}

float Text::preferredWidth() const { return Measure(0, false).x; }

float Text::preferredHeight() const {
    float width = transform().size().x;
    return Measure(width, wrap_ && width > 0).y;
}

std::string Text::LinkAt(Vec2 screen) const {
    const RichText& rt = parsed();
    if (rt.links.empty()) return {};
    Vec2 p = ScreenToLocal(transform(), screen);
    Rect r = transform().rect();
    if (!r.Contains(p)) return {};

    TextMeasurer& m = TextMeasurer::Current();
    auto width = [&](size_t a, size_t b) {
        return a >= b ? 0.f : m.Measure(SliceRuns(rt.runs, a, b), fontSize_, 0, false, lineSpacing_, font_).x;
    };
    std::vector<std::string_view> glyphs;
    for (size_t i = 0; i < rt.plain.size();) {
        size_t n = utf8::OffsetOf(std::string_view(rt.plain).substr(i), 1);
        glyphs.push_back(std::string_view(rt.plain).substr(i, n));
        i += n;
    }
    // Greedy word wrap, the way labels are broken into lines.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0, lastSpace = std::string::npos;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] == "\n") {
            lines.push_back({start, i});
            start = i + 1;
            lastSpace = std::string::npos;
            continue;
        }
        // The test i > start keeps at least one glyph on a line, even one wider than the rect.
        // With room for four equal glyphs, "ab cde" overflows at d: the line is [0, 2), the space
        // belongs to no line and the next line starts at 3.
        if (wrap_ && r.width > 0 && i > start && width(start, i + 1) > r.width) {
            if (lastSpace != std::string::npos && lastSpace > start) {
                lines.push_back({start, lastSpace});
                start = lastSpace + 1;
            } else {
                lines.push_back({start, i});
                start = i;
            }
            lastSpace = std::string::npos;
        }
        if (glyphs[i] == " ") lastSpace = i;
    }
    lines.push_back({start, glyphs.size()});

    float lineHeight = m.Measure({{"A", color_, bold_}}, fontSize_, 0, false, lineSpacing_, font_).y;
    if (lineHeight <= 0) return {};
    float total = lineHeight * static_cast<float>(lines.size());
    // The y axis points up, so rows count down from top. In a rect from y 0 to 100, two
    // middle-aligned lines of 20 give top = (100 + 40) / 2 = 70, and a point at y 45 lies in row
    // floor(25 / 20) = 1, the second line.
    float top = r.y + r.height;
    if (AlignRow(alignment_) == 1) top = r.y + (r.height + total) / 2;
    if (AlignRow(alignment_) == 2) top = r.y + total;
    float row = std::floor((top - p.y) / lineHeight);
    // Checked as a float, because converting a negative row to size_t would be undefined.
    if (row < 0 || row >= static_cast<float>(lines.size())) return {};
    auto [a, b] = lines[static_cast<size_t>(row)];
    float w = width(a, b);
    float x0 = r.x;
    if (AlignColumn(alignment_) == 1) x0 = r.x + (r.width - w) / 2;
    if (AlignColumn(alignment_) == 2) x0 = r.x + r.width - w;
    if (p.x < x0) return {};
    for (size_t k = a; k < b; ++k) {
        if (p.x <= x0 + width(a, k + 1)) {
            for (const TextLink& link : rt.links)
                if (k >= link.begin && k < link.end) return link.id;
            return {};
        }
    }
    return {};
}

void Text::Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const {
    const RichText& rt = parsed();
    if (rt.runs.empty() || maxVisible_ == 0) return;
    DrawItem item = BaseItem(ctx);
    item.kind = DrawItem::Kind::Text;
    item.runs = maxVisible_ > 0 ? TruncateRuns(rt.runs, static_cast<size_t>(maxVisible_)) : rt.runs;
    Color mul = tint_;
    // A tint alpha of 0.5 under a context alpha of 0.5 gives 0.25. The colours are multiplied in
    // the item's own copy of the runs, so the cached parse keeps its untinted ones.
    mul.a *= ctx.alpha;
    for (TextRun& run : item.runs) run.color = run.color * mul;
    item.fontSize = fontSize_ * ScreenScale(transform());
    item.align = alignment_;
    item.wrap = wrap_;
    item.lineSpacing = lineSpacing_;
    item.font = font_;
    out.push_back(std::move(item));
}

}  // namespace engine
