/*
 * Reads character maps, metrics, kerning and outlines straight from the bytes of a TrueType file.
 * Open checks the header, the directory and the tables once and keeps offsets and lengths into the
 * caller's bytes, which the lookups then rely on instead of checking everything again. Outline
 * goes through LoadGlyph, which finds the glyph's bytes with GlyphRange and passes them to
 * LoadSimple or LoadComposite; the latter calls LoadGlyph for its components, with one budget
 * shared by all levels. AppendOutline finally turns the collected points and contour ends into
 * moves, lines and quadratic curves on a path.
 */
#include "engine/raster/TrueType.h"

#include <algorithm>
#include <cstring>

namespace engine::raster {

namespace {

// Big-endian reads; callers have checked the range.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// The cast reads the same 16 bits as two's complement, so 0xFFFF becomes -1.
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
uint32_t U32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// A 2.14 fixed-point number.
float F2Dot14(const uint8_t* p) { return static_cast<float>(S16(p)) / 16384.f; }

// True when `len` bytes from `at` lie within `size`. The test subtracts instead of adding at +
// len, because that sum could wrap for large values from the file and pass by mistake.
bool Fits(size_t at, size_t len, size_t size) { return at <= size && len <= size - at; }

// Stores the reason if the caller wants one. Open uses it on the left of a comma operator, where
// the false is dropped and nullptr is returned.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// `at` counts from the start of the file. `found` tells a table that is absent from one that is
// present with length 0.
struct Table {
    size_t at = 0, len = 0;
    bool found = false;
};

}  // namespace

// The constructor is private, so the object is made with new here rather than make_unique. It is
// filled in as the tables are checked, and an early return destroys the half-filled font through
// the unique_ptr.
std::unique_ptr<TrueTypeFont> TrueTypeFont::Open(const uint8_t* data, size_t size, std::string* error) {
    std::unique_ptr<TrueTypeFont> font(new TrueTypeFont());
    font->data_ = data;
    font->size_ = size;
    const uint8_t* d = data;
    // The fixed header is 12 bytes long; this test has to come before the first read from `d`.
    if (!data || size < 12) return Fail(error, "too short for a font file"), nullptr;
    const uint32_t version = U32(d);
    if (version != 0x00010000u && version != 0x74727565u /* 'true' */)
        return Fail(error, version == 0x4F54544Fu ? "a CFF font ('OTTO'), not TrueType outlines" : "not a TrueType file"),
               nullptr;
    const size_t numTables = U16(d + 4);
    if (!Fits(12, numTables * 16, size)) return Fail(error, "table directory runs past the end of the file"), nullptr;

    Table head, hhea, maxp, hmtx, loca, glyf, cmap, kern;
    const struct {
        const char* tag;
        Table* table;
    } wanted[] = {{"head", &head}, {"hhea", &hhea}, {"maxp", &maxp}, {"hmtx", &hmtx},
                  {"loca", &loca}, {"glyf", &glyf}, {"cmap", &cmap}, {"kern", &kern}};
    // Each directory record has 16 bytes: tag, checksum, offset, length. When a tag occurs twice
    // the first record counts, and tables outside `wanted` are passed over without a look at their
    // range.
    for (size_t i = 0; i < numTables; ++i) {
        const uint8_t* rec = d + 12 + i * 16;
        for (const auto& w : wanted) {
            if (std::memcmp(rec, w.tag, 4) != 0 || w.table->found) continue;
            const size_t at = U32(rec + 8), len = U32(rec + 12);
            if (!Fits(at, len, size)) return Fail(error, std::string("table '") + w.tag + "' runs past the end of the file"), nullptr;
            *w.table = Table{at, len, true};
        }
    }
    // Kerning is the one optional table; without it the pair count stays 0 and Kerning returns 0.
    for (const auto& w : wanted)
        if (!w.table->found && w.table != &kern) return Fail(error, std::string("no '") + w.tag + "' table"), nullptr;

    if (head.len < 54) return Fail(error, "'head' table too short"), nullptr;
    // The accepted range also rules out zero, so a scale of pixel size divided by units per em is
    // finite.
    font->unitsPerEm_ = U16(d + head.at + 18);
    if (font->unitsPerEm_ < 16 || font->unitsPerEm_ > 16384) return Fail(error, "units per em out of range"), nullptr;
    const int locFormat = S16(d + head.at + 50);
    if (locFormat != 0 && locFormat != 1) return Fail(error, "unknown 'loca' format"), nullptr;
    font->longLoca_ = locFormat == 1;

    if (hhea.len < 36) return Fail(error, "'hhea' table too short"), nullptr;
    font->ascender_ = S16(d + hhea.at + 4);
    font->descender_ = S16(d + hhea.at + 6);
    font->lineGap_ = S16(d + hhea.at + 8);
    font->numHMetrics_ = U16(d + hhea.at + 34);

    if (maxp.len < 6) return Fail(error, "'maxp' table too short"), nullptr;
    font->numGlyphs_ = U16(d + maxp.at + 4);
    if (font->numGlyphs_ == 0) return Fail(error, "no glyphs"), nullptr;

    // HorizontalMetrics reads entry numHMetrics_ - 1 for glyphs past the full records, so zero
    // must be refused. The test waits until here because it needs the glyph count from 'maxp'.
    if (font->numHMetrics_ == 0 || font->numHMetrics_ > font->numGlyphs_)
        return Fail(error, "bad number of horizontal metrics"), nullptr;
    // Full records take 4 bytes, and the remaining glyphs have only a 2-byte bearing: 100 glyphs
    // with 80 records need 80 * 4 + 20 * 2 = 360 bytes. The records must all be there, but
    // bearings may be cut short, since HorizontalMetrics checks each against hmtxLen_.
    const size_t hmtxNeed = size_t(font->numHMetrics_) * 4 + size_t(font->numGlyphs_ - font->numHMetrics_) * 2;
    if (hmtx.len < size_t(font->numHMetrics_) * 4) return Fail(error, "'hmtx' table too short"), nullptr;
    font->hmtx_ = hmtx.at;
    font->hmtxLen_ = std::min(hmtx.len, hmtxNeed);

    // There is one entry more than there are glyphs, because a glyph ends where the next one
    // begins.
    const size_t locaNeed = (size_t(font->numGlyphs_) + 1) * (font->longLoca_ ? 4 : 2);
    if (loca.len < locaNeed) return Fail(error, "'loca' table too short for the glyph count"), nullptr;
    font->loca_ = loca.at;
    font->locaLen_ = locaNeed;
    font->glyf_ = glyf.at;
    font->glyfLen_ = glyf.len;

    // The character map: a full-range Unicode map (format 12) where there is one, else the BMP one.
    if (cmap.len < 4) return Fail(error, "'cmap' table too short"), nullptr;
    const size_t subtables = U16(d + cmap.at + 2);
    if (!Fits(4, subtables * 8, cmap.len)) return Fail(error, "'cmap' directory runs past its table"), nullptr;
    int best = 0;
    for (size_t i = 0; i < subtables; ++i) {
        const uint8_t* rec = d + cmap.at + 4 + i * 8;
        const int platform = U16(rec), encoding = U16(rec + 2);
        const size_t at = U32(rec + 4);
        // Eight bytes cover the format word and, for format 4, the segment count at offset 6 that
        // is read below.
        if (!Fits(at, 8, cmap.len)) continue;
        const uint8_t* sub = d + cmap.at + at;
        const int format = U16(sub);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        size_t len = 0;
        int rank = 0;
        if (format == 4) {
            len = std::min<size_t>(U16(sub + 2), cmap.len - at);
            const size_t segs = U16(sub + 6) / 2;
            // A format 4 map has 14 bytes of header, a 2-byte pad and four 2-byte arrays, so 3
            // segments need 16 + 24 = 40 bytes. Format4 reads those arrays without further checks
            // because of this test.
            if (len < 16 + segs * 8 || segs == 0) continue;
            rank = 1;
        } else if (format == 12) {
            if (!Fits(at, 16, cmap.len)) continue;
            const size_t groups = U32(sub + 12);
            // The count is compared with a quotient, since multiplying a 32-bit count from the
            // file by 12 could overflow where size_t is 32 bits.
            if (groups > (cmap.len - at - 16) / 12) continue;
            len = 16 + groups * 12;
            rank = 2;
        } else {
            continue;
        }
        // The strict comparison keeps the first of several maps with equal rank, whatever their
        // order against lower ranks.
        if (rank > best) {
            best = rank;
            font->cmap_ = cmap.at + at;
            font->cmapLen_ = len;
            font->cmapFormat_ = format;
        }
    }
    if (best == 0) return Fail(error, "no Unicode character map of format 4 or 12"), nullptr;

    // Pair kerning: the first horizontal format 0 subtable. Its 16-bit length wraps in fonts with many
    // pairs, so the pair count is checked against the table's end instead.
    if (kern.found && kern.len >= 4 && U16(d + kern.at) == 0) {
        size_t at = 4;
        // The 14 bytes are the 6-byte subtable header and the 8-byte header of format 0, which
        // comes before the pairs.
        for (size_t n = U16(d + kern.at + 2); n > 0 && Fits(at, 14, kern.len); --n) {
            const uint8_t* sub = d + kern.at + at;
            const size_t len = U16(sub + 2);
            const int coverage = U16(sub + 4);
            // The high byte is the format. Of the low three bits only the horizontal one may be
            // set, which leaves out minimum values and cross-stream kerning.
            if ((coverage >> 8) == 0 && (coverage & 0x7) == 0x1) {
                const size_t pairs = U16(sub + 6);
                font->kernPairsAt_ = kern.at + at + 14;
                font->kernPairs_ = std::min(pairs, (kern.len - at - 14) / 6);
                break;
            }
            // A length shorter than the subtable's own header cannot lead to the next one; zero
            // would read the same bytes again.
            if (len < 6) break;
            at += len;
        }
    }
    return font;
}

// Whatever the map says, an id beyond the glyph count becomes glyph 0.
uint16_t TrueTypeFont::GlyphIndex(uint32_t c) const {
    const uint16_t g = cmapFormat_ == 12 ? Format12(c) : Format4(c);
    return g < numGlyphs_ ? g : 0;
}

uint16_t TrueTypeFont::Format4(uint32_t c) const {
    if (c > 0xFFFF) return 0;
    const uint8_t* sub = data_ + cmap_;
    const size_t segs = U16(sub + 6) / 2;
    const uint8_t* ends = sub + 14;
    // The extra 2 bytes step over the pad word between the end codes and the start codes.
    const uint8_t* starts = ends + segs * 2 + 2;
    const uint8_t* deltas = starts + segs * 2;
    const uint8_t* ranges = deltas + segs * 2;
    // The first segment whose end is at or past c (ends ascend).
    size_t lo = 0, hi = segs;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (U16(ends + mid * 2) < c) lo = mid + 1;
        else hi = mid;
    }
    if (lo == segs) return 0;
    const uint32_t start = U16(starts + lo * 2);
    // The search looked only at segment ends, so `c` may still lie in the gap before this segment.
    if (c < start) return 0;
    const uint16_t delta = U16(deltas + lo * 2);
    const size_t range = U16(ranges + lo * 2);
    // The sum is meant to wrap at 65536, which lets a delta act as a negative number: 65 + 65478 =
    // 65543 becomes glyph 7.
    if (range == 0) return static_cast<uint16_t>(c + delta);
    // The glyph id sits `range` bytes past this segment's own range word.
    const size_t at = static_cast<size_t>(ranges + lo * 2 - sub) + range + (c - start) * 2;
    // `range` comes from the file and was not covered by the size test in Open, so the position is
    // checked here. A stored 0 means no glyph and must not have the delta added.
    if (!Fits(at, 2, cmapLen_)) return 0;
    const uint16_t g = U16(sub + at);
    return g == 0 ? 0 : static_cast<uint16_t>(g + delta);
}

// Groups are 12 bytes: first character, last character, glyph of the first. The binary search
// finds the first group whose end is not below `c`, which needs the groups in ascending order.
// Open stored a length of exactly 16 + groups * 12, so the division gives the count back.
uint16_t TrueTypeFont::Format12(uint32_t c) const {
    const uint8_t* groups = data_ + cmap_ + 16;
    size_t lo = 0, hi = (cmapLen_ - 16) / 12;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const uint8_t* g = groups + mid * 12;
        if (U32(g + 4) < c) lo = mid + 1;
        else hi = mid;
    }
    if (lo == (cmapLen_ - 16) / 12) return 0;
    const uint8_t* g = groups + lo * 12;
    const uint32_t start = U32(g);
    if (c < start) return 0;
    // Ids rise with the characters: in a group starting at 0x1F600 with glyph 500, 0x1F603 gives
    // 503. The limit is tested before narrowing, or 65537 would turn into glyph 1.
    const uint32_t glyph = U32(g + 8) + (c - start);
    return glyph < static_cast<uint32_t>(numGlyphs_) ? static_cast<uint16_t>(glyph) : 0;
}

// Glyphs past the full records share the last record's advance and have only their own bearing.
// With 3 records, glyph 5 takes its advance from offset 8 and its bearing from offset 12 + 2 * 2 =
// 16; a bearing outside the table counts as 0.
TrueTypeFont::HMetrics TrueTypeFont::HorizontalMetrics(uint16_t glyph) const {
    const uint8_t* m = data_ + hmtx_;
    if (glyph < numHMetrics_) return {U16(m + glyph * 4), S16(m + glyph * 4 + 2)};
    HMetrics out{U16(m + (numHMetrics_ - 1) * 4), 0};
    const size_t at = size_t(numHMetrics_) * 4 + size_t(glyph - numHMetrics_) * 2;
    if (Fits(at, 2, hmtxLen_)) out.leftSideBearing = S16(m + at);
    return out;
}

// A pair is 6 bytes, left glyph, right glyph and value, so its first four bytes read as one number
// equal to `key`. The binary search depends on the pairs being sorted by that number. With no
// pairs the loop does not run.
int TrueTypeFont::Kerning(uint16_t left, uint16_t right) const {
    const uint32_t key = (uint32_t{left} << 16) | right;
    const uint8_t* pairs = data_ + kernPairsAt_;
    size_t lo = 0, hi = kernPairs_;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const uint32_t k = U32(pairs + mid * 6);
        if (k == key) return S16(pairs + mid * 6 + 4);
        if (k < key) lo = mid + 1;
        else hi = mid;
    }
    return 0;
}

// Yields offsets within the 'glyf' table, not the file. The short format stores half the offset,
// so entries 100 and 130 mean bytes 200 to 260. Equal offsets are valid and mark a blank glyph.
bool TrueTypeFont::GlyphRange(uint16_t glyph, size_t* begin, size_t* end) const {
    if (glyph >= numGlyphs_) return false;
    const uint8_t* l = data_ + loca_;
    if (longLoca_) {
        *begin = U32(l + glyph * 4);
        *end = U32(l + glyph * 4 + 4);
    } else {
        *begin = size_t{U16(l + glyph * 2)} * 2;
        *end = size_t{U16(l + glyph * 2 + 2)} * 2;
    }
    return *begin <= *end && *end <= glyfLen_;
}

GlyphOutline TrueTypeFont::Outline(uint16_t glyph) const {
    GlyphOutline out;
    size_t budget = kMaxComponents;
    // A failure deep in a composite can leave some parts already appended, so the whole outline is
    // dropped rather than returned incomplete.
    if (!LoadGlyph(glyph, 0, budget, out)) out = GlyphOutline{};
    return out;
}

bool TrueTypeFont::LoadGlyph(uint16_t glyph, int depth, size_t& budget, GlyphOutline& out) const {
    size_t begin = 0, end = 0;
    if (!GlyphRange(glyph, &begin, &end)) return false;
    if (begin == end) return true;  // a blank glyph such as the space
    // Every glyph that is not blank starts with 10 bytes: the contour count and a bounding box,
    // which is skipped. A negative count marks a composite.
    if (end - begin < 10) return false;
    const size_t at = glyf_ + begin;
    const int contours = S16(data_ + at);
    if (contours >= 0) return LoadSimple(at + 10, glyf_ + end, contours, out);
    return LoadComposite(at + 10, glyf_ + end, depth, budget, out);
}

// Walks the glyph with `at` as a cursor and `end` as the limit, both file offsets: contour ends,
// instructions, flags, all x values, all y values. The flags decide how many bytes each coordinate
// takes, so they must be unpacked first.
bool TrueTypeFont::LoadSimple(size_t at, size_t end, int contours, GlyphOutline& out) const {
    if (contours == 0) return true;
    const uint8_t* d = data_;
    const size_t endsAt = at;
    if (at + size_t(contours) * 2 + 2 > end) return false;
    const size_t base = out.points.size();
    size_t count = 0;
    for (int i = 0; i < contours; ++i) {
        const size_t last = U16(d + endsAt + size_t(i) * 2);
        // Ends of 3 and 3 fail here, as 4 <= 4, so each contour has at least one point and `count`
        // ends as the total.
        if (last + 1 <= count) return false;  // ends must ascend
        count = last + 1;
    }
    if (base + count > kMaxGlyphPoints) return false;
    at += size_t(contours) * 2;
    const size_t instructions = U16(d + at);
    // Hinting instructions are stepped over and not run.
    at += 2 + instructions;
    if (at > end) return false;

    // Flags, with repeats.
    std::vector<uint8_t> flags(count);
    for (size_t i = 0; i < count;) {
        if (at >= end) return false;
        const uint8_t f = d[at++];
        size_t repeat = 0;
        if (f & 0x08) {
            if (at >= end) return false;
            repeat = d[at++];
        }
        // A run longer than the points left would write past the end of `flags`.
        if (i + repeat + 1 > count) return false;
        for (size_t r = 0; r <= repeat; ++r) flags[i++] = f;
    }
    out.points.resize(base + count);
    // x then y coordinates, each a delta from the previous point.
    for (int axis = 0; axis < 2; ++axis) {
        // The second bit has two meanings. With a one-byte delta it is the sign: from 100, a byte
        // of 20 gives 120 when set and 80 when clear. Without one, set means the value is
        // unchanged and takes no bytes, and clear means a signed 16-bit delta follows.
        const uint8_t shortBit = axis == 0 ? 0x02 : 0x04, sameBit = axis == 0 ? 0x10 : 0x20;
        int32_t v = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t f = flags[i];
            if (f & shortBit) {
                if (at >= end) return false;
                const int32_t delta = d[at++];
                v += (f & sameBit) ? delta : -delta;
            } else if (!(f & sameBit)) {
                if (at + 2 > end) return false;
                v += S16(d + at);
                at += 2;
            }
            OutlinePoint& p = out.points[base + i];
            (axis == 0 ? p.x : p.y) = static_cast<float>(v);
            p.onCurve = (f & 0x01) != 0;
        }
    }
    for (int i = 0; i < contours; ++i) out.ends.push_back(static_cast<uint32_t>(base + U16(d + endsAt + size_t(i) * 2)));
    return true;
}

// Reads component records until one lacks the "more" flag. Each component is loaded into its own
// outline, transformed, shifted and appended. A glyph that contains itself ends at the depth
// limit, and the budget, passed by reference, bounds the total where many components nest.
bool TrueTypeFont::LoadComposite(size_t at, size_t end, int depth, size_t& budget, GlyphOutline& out) const {
    if (depth >= kMaxComponentDepth) return false;
    const uint8_t* d = data_;
    const size_t first = out.points.size();  // point numbers of matched components count from here
    for (;;) {
        if (budget == 0) return false;
        --budget;
        if (at + 4 > end) return false;
        const uint16_t flags = U16(d + at);
        const uint16_t glyph = U16(d + at + 2);
        at += 4;
        int32_t arg1 = 0, arg2 = 0;
        if (flags & 0x0001) {  // words
            if (at + 4 > end) return false;
            // With flag 0x0002 the arguments are signed offsets, otherwise unsigned point numbers.
            arg1 = (flags & 0x0002) ? S16(d + at) : U16(d + at);
            arg2 = (flags & 0x0002) ? S16(d + at + 2) : U16(d + at + 2);
            at += 4;
        } else {
            if (at + 2 > end) return false;
            arg1 = (flags & 0x0002) ? static_cast<int8_t>(d[at]) : d[at];
            arg2 = (flags & 0x0002) ? static_cast<int8_t>(d[at + 1]) : d[at + 1];
            at += 2;
        }
        float a = 1, b = 0, c = 0, dd = 1;
        if (flags & 0x0008) {  // one scale
            if (at + 2 > end) return false;
            // A stored 0x2000 is 8192 / 16384 = 0.5.
            a = dd = F2Dot14(d + at);
            at += 2;
        } else if (flags & 0x0040) {  // x and y scales
            if (at + 4 > end) return false;
            a = F2Dot14(d + at);
            dd = F2Dot14(d + at + 2);
            at += 4;
        } else if (flags & 0x0080) {  // two by two
            if (at + 8 > end) return false;
            a = F2Dot14(d + at);
            b = F2Dot14(d + at + 2);
            c = F2Dot14(d + at + 4);
            dd = F2Dot14(d + at + 6);
            at += 8;
        }

        GlyphOutline part;
        if (!LoadGlyph(glyph, depth + 1, budget, part)) return false;
        if (out.points.size() + part.points.size() > kMaxGlyphPoints) return false;
        for (OutlinePoint& p : part.points) {
            // Both coordinates are copied first, since p.y needs the old x after p.x has been
            // overwritten.
            const float x = p.x, y = p.y;
            p.x = a * x + c * y;
            p.y = b * x + dd * y;
        }
        float dx = 0, dy = 0;
        if (flags & 0x0002) {
            dx = static_cast<float>(arg1);
            dy = static_cast<float>(arg2);
            if (flags & 0x0800) {  // the offset is scaled with the component
                const float x = dx, y = dy;
                dx = a * x + c * y;
                dy = b * x + dd * y;
            }
        } else {
            // Point matching: the component's point arg2 lands on the glyph's point arg1 so far.
            const size_t parent = first + static_cast<size_t>(arg1), child = static_cast<size_t>(arg2);
            if (parent >= out.points.size() || child >= part.points.size()) return false;
            // The component has been scaled by now, so the shift is measured between points at
            // their final size.
            dx = out.points[parent].x - part.points[child].x;
            dy = out.points[parent].y - part.points[child].y;
        }
        // Must be taken before the points are appended: with 10 points present, a component's
        // contour end 3 becomes 13.
        const uint32_t base = static_cast<uint32_t>(out.points.size());
        for (OutlinePoint& p : part.points) out.points.push_back({p.x + dx, p.y + dy, p.onCurve});
        for (uint32_t e : part.ends) out.ends.push_back(base + e);
        if (!(flags & 0x0020)) return true;  // no more components
    }
}

// The path's own transform is replaced while the contours are added and put back at the end.
void AppendOutline(const GlyphOutline& outline, const Affine& m, Path& path) {
    const Affine saved = path.transform();
    path.SetTransform(m);
    size_t begin = 0;
    for (uint32_t last : outline.ends) {
        if (last >= outline.points.size() || last < begin) break;
        const size_t n = last + 1 - begin;
        const OutlinePoint* p = outline.points.data() + begin;
        // Moves on before the short-contour test, so that a skipped contour still advances to the
        // next.
        begin = last + 1;
        if (n < 2) continue;
        auto pt = [](const OutlinePoint& q) { return Point{q.x, q.y}; };
        auto mid = [](const OutlinePoint& q, const OutlinePoint& r) { return Point{(q.x + r.x) / 2, (q.y + r.y) / 2}; };
        // Start on an on-curve point: the first, else the last, else the middle of the two.
        size_t i0 = 0;
        Point start;
        if (p[0].onCurve) {
            start = pt(p[0]);
            i0 = 1;
        } else if (p[n - 1].onCurve) {
            start = pt(p[n - 1]);
            i0 = 0;
        } else {
            start = mid(p[n - 1], p[0]);
            i0 = 0;
        }
        path.MoveTo(start);
        const OutlinePoint* control = nullptr;
        // When the last point served as the start it is left out here, or it would be drawn twice.
        const size_t stop = p[0].onCurve ? n : (p[n - 1].onCurve ? n - 1 : n);
        // `control` holds an off-curve point still waiting for its end. For on A, off B, off C, on
        // D the calls are a move to A, a curve by B to the middle of B and C, then a curve by C to
        // D.
        for (size_t k = i0; k < stop; ++k) {
            const OutlinePoint& q = p[k];
            if (q.onCurve) {
                if (control) path.QuadTo(pt(*control), pt(q));
                else path.LineTo(pt(q));
                control = nullptr;
            } else {
                if (control) path.QuadTo(pt(*control), mid(*control, q));
                control = &q;
            }
        }
        if (control) path.QuadTo(pt(*control), start);
        path.Close();
    }
    path.SetTransform(saved);
}

}  // namespace engine::raster
