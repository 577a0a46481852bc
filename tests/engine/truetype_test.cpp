// The TrueType reader and the scaled font: what they read from a real font, and that a broken font
// file (truncated, or with offsets and counts that point anywhere) fails to open with a reason or
// gives empty glyphs, never a read outside its bytes (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/raster/ScaledFont.h"
#include "engine/raster/TrueType.h"

using namespace engine::raster;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the file once, on first use, and hands out the same bytes to all tests, so a test that
// damages a font has to work on a copy. If the file cannot be opened the result is empty, which is
// why the tests check for that or for a failed Open() first.
const Bytes& DejaVu() {
    static const Bytes bytes = [] {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Font files store numbers with the high byte first: the bytes 12 34 read as 0x1234. These helpers
// do not check the offset, so they may be used only on bytes that are still present.
uint32_t Get16(const Bytes& b, size_t at) { return uint32_t(b[at] << 8 | b[at + 1]); }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) << 16 | Get16(b, at + 2); }
// Keeps only the low 16 bits of the value.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
// Writes the high half first, so 0x12345678 ends up in the file as 12 34 56 78.
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}

// The directory record of a table (its offset is record + 8, its length record + 12).
size_t Record(const Bytes& b, const char* tag) {
    // The number of tables is at byte 4, and the 16-byte records start right after the 12-byte
    // header, so the third record is at 44. The loop trusts that count, so a table has to be
    // looked up before the count is damaged.
    for (size_t i = 0, n = Get16(b, 4); i < n; ++i)
        if (std::memcmp(b.data() + 12 + i * 16, tag, 4) == 0) return 12 + i * 16;
    // Marks the test as failed but lets it run on with offset 0.
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
// Follows the directory as it stands at the moment of the call, so a damage function that moves or
// cuts a table gets its offset beforehand.
size_t Table(const Bytes& b, const char* tag) { return Get32(b, Record(b, tag) + 8); }

// Where a glyph's data starts in the file.
size_t GlyphAt(const Bytes& b, uint16_t glyph) {
    // The format field in 'head' decides how 'loca' is read. With 1 the entries are four bytes and
    // hold the offset itself; otherwise they are two bytes and hold half of it, so a stored 600
    // means byte 1200 of 'glyf'.
    const bool longLoca = Get16(b, Table(b, "head") + 50) == 1;
    const size_t loca = Table(b, "loca");
    return Table(b, "glyf") + (longLoca ? Get32(b, loca + glyph * 4u) : Get16(b, loca + glyph * 2u) * 2u);
}

// Asks the reader under test for the glyph number. It yields 0 if the bytes do not open, so it is
// of use only on a font that still opens, as in the damages that leave the tables in place.
uint16_t GlyphOf(const Bytes& b, uint32_t c) {
    auto font = TrueTypeFont::Open(b.data(), b.size());
    return font ? font->GlyphIndex(c) : 0;
}

// A composite glyph's first component record: flags, glyph, two byte offsets.
void MakeComposite(Bytes& b, uint16_t glyph, uint16_t component, uint16_t flags) {
    // Overwrites the first 16 bytes of an existing glyph in place, leaving its bounding box at
    // bytes 2 to 9 as it was. 'loca' is not touched, so the glyph keeps its old length and
    // whatever followed the record stays behind it.
    const size_t at = GlyphAt(b, glyph);
    Put16(b, at, 0xFFFF);  // -1 contours: composite
    Put16(b, at + 10, flags);
    Put16(b, at + 12, component);
    b[at + 14] = 0;
    b[at + 15] = 0;
}

// Everything a caller may ask of an open font, over a spread of characters.
void Exercise(const TrueTypeFont& font) {
    // Covers characters the font has, such as 'A', 'V' and the euro sign, as well as the ends of
    // the 16-bit and Unicode ranges and a value far above any character.
    const uint32_t samples[] = {0, ' ', 'A', 'V', 'g', 0xC4, 0xE9, 0x20AC, 0xFFFD, 0xFFFF, 0x1F600, 0x10FFFF, 0xFFFFFFFF};
    uint16_t previous = 0;
    for (uint32_t c : samples) {
        const uint16_t g = font.GlyphIndex(c);
        // Must hold for characters the font lacks too, and with a damaged character map, because
        // the number is passed straight on to the metrics, kerning and outline calls.
        EXPECT_LT(g, font.numGlyphs());
        (void)font.HorizontalMetrics(g);
        (void)font.Kerning(previous, g);
        const GlyphOutline o = font.Outline(g);
        // Each entry is the index of a contour's last point, so it has to lie inside the points.
        // An empty outline has no entries and passes.
        for (uint32_t e : o.ends) EXPECT_LT(e, o.points.size());
        // Kerning is thus asked for neighbours in the list, among them the real pair 'A' and 'V';
        // the first character is paired with glyph 0.
        previous = g;
    }
    // Samples every 97th glyph to keep the run short. The counter is an int because a 16-bit one
    // could wrap round before reaching a glyph count near 65535 and never leave the loop.
    for (int g = 0; g < font.numGlyphs(); g += 97) (void)font.Outline(static_cast<uint16_t>(g));
    // Runs the same font through scaling with emboldening and kerning both on, over text with
    // one-, two-, three- and four-byte characters.
    ScaledFont scaled(font, 40, true, true);
    EXPECT_GE(scaled.Width("Harbour \xC3\x84gypten \xE2\x82\xAC 42 \xF0\x9F\x98\x80"), 0);
}

// One way to damage a good font and what has to follow. With Either the font may open or not, but
// if it opens it still goes through Exercise().
struct Broken {
    const char* name;
    std::function<void(Bytes&)> damage;
    enum { Fails, Opens, Either } expect;
    uint32_t emptyGlyphOf = 0;  // a character whose glyph must come out empty (0: none)
};

TEST(TrueType, BrokenFilesFailWithAReasonOrGiveEmptyGlyphs) {
    // Without the font file the damage functions would index into an empty vector.
    ASSERT_FALSE(DejaVu().empty()) << "fonts-dejavu-core is needed";
    // Each entry finds its place in the intact copy first and then spoils it. The cut in the
    // directory keeps one byte less than needed: with 10 tables 12 + 160 - 1 = 171 bytes, so the
    // last record is incomplete.
    const Broken cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, Broken::Fails},
        {"shorter than the header", [](Bytes& b) { b.resize(11); }, Broken::Fails},
        {"cut inside the table directory", [](Bytes& b) { b.resize(12 + Get16(b, 4) * 16 - 1); }, Broken::Fails},
        {"cut inside 'head'", [](Bytes& b) { b.resize(Table(b, "head") + 20); }, Broken::Fails},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, Broken::Either},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, Broken::Either},
        {"not a font", [](Bytes& b) { Put32(b, 0, 0x12345678); }, Broken::Fails},
        {"table count past the end", [](Bytes& b) { Put16(b, 4, 0xFFFF); }, Broken::Fails},
        {"'head' offset past the end", [](Bytes& b) { Put32(b, Record(b, "head") + 8, uint32_t(b.size()) + 100); }, Broken::Fails},
        {"'glyf' length wraps around", [](Bytes& b) { Put32(b, Record(b, "glyf") + 12, 0xFFFFFFF0u); }, Broken::Fails},
        {"no 'cmap'", [](Bytes& b) { std::memcpy(b.data() + Record(b, "cmap"), "xxxx", 4); }, Broken::Fails},
        {"zero units per em", [](Bytes& b) { Put16(b, Table(b, "head") + 18, 0); }, Broken::Fails},
        {"unknown 'loca' format", [](Bytes& b) { Put16(b, Table(b, "head") + 50, 7); }, Broken::Fails},
        {"no glyphs", [](Bytes& b) { Put16(b, Table(b, "maxp") + 4, 0); }, Broken::Fails},
        {"more glyphs than 'loca' holds", [](Bytes& b) { Put16(b, Table(b, "maxp") + 4, 0xFFFF); }, Broken::Fails},
        {"no horizontal metrics", [](Bytes& b) { Put16(b, Table(b, "hhea") + 34, 0); }, Broken::Fails},
        {"more horizontal metrics than glyphs", [](Bytes& b) { Put16(b, Table(b, "hhea") + 34, 0xFFFF); }, Broken::Fails},
        {"character map count past its table", [](Bytes& b) { Put16(b, Table(b, "cmap") + 2, 0xFFFF); }, Broken::Fails},
        {"every character map past the end",
         [](Bytes& b) {
             // The 8-byte records of 'cmap' start after its 4-byte header and keep the subtable's
             // offset in their last four bytes. All of them are redirected, so no usable map is
             // left to fall back on.
             const size_t cmap = Table(b, "cmap");
             for (size_t i = 0; i < Get16(b, cmap + 2); ++i) Put32(b, cmap + 4 + i * 8 + 4, 0x7FFFFFF0u);
         },
         Broken::Fails},
        {"character map segments and ranges point anywhere",
         [](Bytes& b) {
             const size_t cmap = Table(b, "cmap");
             for (size_t i = 0; i < Get16(b, cmap + 2); ++i) {
                 const size_t sub = cmap + Get32(b, cmap + 4 + i * 8 + 4);
                 // The segment arrays patched below exist only in format 4, so other subtables
                 // stay as they are.
                 if (Get16(b, sub) != 4) continue;
                 // The field holds twice the number of segments.
                 const size_t segs = Get16(b, sub + 6) / 2;
                 // The range offsets come after the 14-byte header, the end codes, two bytes of
                 // padding, the start codes and the deltas. That is 16 + 6 bytes per segment: with
                 // 3 segments they start at 34.
                 const size_t ranges = sub + 16 + segs * 6;
                 for (size_t s = 0; s < segs; ++s) Put16(b, ranges + s * 2, 0xFFFE);
                 Put16(b, sub + 2, 0xFFFF);  // and a length past the table
             }
         },
         Broken::Opens},
        {"every glyph past 'glyf'",
         [](Bytes& b) {
             const bool longLoca = Get16(b, Table(b, "head") + 50) == 1;
             // 'loca' has one entry more than there are glyphs, because a glyph's length is the
             // distance to the next entry.
             const size_t loca = Table(b, "loca"), n = Get16(b, Table(b, "maxp") + 4) + 1;
             for (size_t i = 0; i < n; ++i) longLoca ? Put32(b, loca + i * 4, 0xFFFFFF00u + uint32_t(i)) : Put16(b, loca + i * 2, 0xFFFF);
         },
         Broken::Opens, 'A'},
        {"a glyph with more contours than data", [](Bytes& b) { Put16(b, GlyphAt(b, GlyphOf(b, 'A')), 0x7FFF); }, Broken::Opens, 'A'},
        {"a glyph's contour ends running backwards",
         [](Bytes& b) {
             const size_t at = GlyphAt(b, GlyphOf(b, 'B'));  // 'B' has three contours
             // Contour ends start at byte 10, so this sets the second one to 0, which is not above
             // the first.
             Put16(b, at + 12, 0);
         },
         Broken::Opens, 'B'},
        {"a glyph's instructions past its end", [](Bytes& b) { Put16(b, GlyphAt(b, GlyphOf(b, 'l')) + 12, 0xFFFF); }, Broken::Opens, 'l'},
        {"a composite glyph made of itself",
         [](Bytes& b) { MakeComposite(b, GlyphOf(b, 'A'), GlyphOf(b, 'A'), 0x0020 | 0x0002); },
         Broken::Opens, 'A'},
        {"two composite glyphs made of each other",
         [](Bytes& b) {
             // Each glyph names the other as its component, so following components without a
             // limit would never finish. The outline has to come out empty instead.
             const uint16_t a = GlyphOf(b, 'A'), v = GlyphOf(b, 'V');
             MakeComposite(b, a, v, 0x0002);
             MakeComposite(b, v, a, 0x0002);
         },
         Broken::Opens, 'V'},
        {"a composite glyph of a glyph that does not exist", [](Bytes& b) { MakeComposite(b, GlyphOf(b, 'A'), 0xFFFF, 0x0002); },
         Broken::Opens, 'A'},
        {"a composite glyph matching points it does not have",
         [](Bytes& b) {
             // With flags of 0 the two bytes after the component number are taken as points to
             // match, not as a shift. The first is then set to 200, a point the glyph cannot
             // offer.
             MakeComposite(b, GlyphOf(b, 'A'), GlyphOf(b, 'l'), 0);
             b[GlyphAt(b, GlyphOf(b, 'A')) + 14] = 200;
         },
         Broken::Opens, 'A'},
        {"kerning pairs past the table",
         [](Bytes& b) {
             // The pair count lies behind the 4-byte table header and the 6-byte subtable header,
             // at byte 10. The claimed 65535 pairs must not be searched beyond the table.
             const size_t kern = Table(b, "kern");
             Put16(b, kern + 4 + 6, 0xFFFF);
         },
         Broken::Opens},
        {"kerning subtables that go nowhere",
         [](Bytes& b) {
             // Many claimed subtables with a length of zero would keep a reader that steps by
             // length on the same spot, so opening has to end all the same.
             const size_t kern = Table(b, "kern");
             Put16(b, kern + 2, 0xFFFF);
             Put16(b, kern + 4 + 2, 0);      // a zero length
             Put16(b, kern + 4 + 4, 0x0101);  // not format 0
         },
         Broken::Opens},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = DejaVu();
        c.damage(b);
        // After a resize() downwards the vector keeps its old memory, and a read just past the new
        // end would still hit allocated bytes. A new vector built from the range does not carry
        // that spare room over.
        Bytes exact(b.begin(), b.end());  // exactly its size, so the sanitizer sees a read past the end
        std::string why;
        auto font = TrueTypeFont::Open(exact.empty() ? nullptr : exact.data(), exact.size(), &why);
        if (c.expect == Broken::Fails) {
            EXPECT_FALSE(font);
            // A refusal without a reason counts as a failure too.
            EXPECT_FALSE(why.empty());
        } else if (c.expect == Broken::Opens) {
            EXPECT_TRUE(font) << why;
        }
        if (!font) continue;
        Exercise(*font);
        if (c.emptyGlyphOf) {
            // The character map is intact in these cases, so the index still leads to the damaged
            // glyph.
            EXPECT_TRUE(font->Outline(font->GlyphIndex(c.emptyGlyphOf)).empty());
        }
    }
}

// Checks relations between values, such as signs and which of two is larger, so apart from the
// units per em it does not fix figures taken from one edition of the font.
TEST(TrueType, ReadsCharactersMetricsCompositesAndKerning) {
    const Bytes& b = DejaVu();
    ASSERT_FALSE(b.empty());
    std::string why;
    auto font = TrueTypeFont::Open(b.data(), b.size(), &why);
    ASSERT_TRUE(font) << why;
    EXPECT_EQ(font->unitsPerEm(), 2048);
    EXPECT_GT(font->ascender(), 0);
    EXPECT_LT(font->descender(), 0);
    const uint16_t a = font->GlyphIndex('A'), umlaut = font->GlyphIndex(0xC4), euro = font->GlyphIndex(0x20AC);
    EXPECT_NE(a, 0);
    EXPECT_NE(umlaut, 0);
    EXPECT_NE(euro, 0);
    EXPECT_EQ(font->GlyphIndex(0x10FFFD), 0) << "a private-use character the font lacks";
    // 'Ä' is the 'A' with the dots put on top: more contours, the same bottom, a higher top.
    const GlyphOutline plain = font->Outline(a), composite = font->Outline(umlaut);
    // Fatal, since the comparisons with the composite glyph say nothing if the plain one is empty.
    ASSERT_FALSE(plain.empty());
    EXPECT_GT(composite.ends.size(), plain.ends.size());
    auto top = [](const GlyphOutline& o) {
        // y grows upwards in font units, so the highest point is the maximum; the start value lies
        // below any real point.
        float y = -1e9f;
        for (auto& p : o.points) y = std::max(y, p.y);
        return y;
    };
    // At least 100 of the 2048 units in an em, so a rounding difference cannot pass for the dots.
    EXPECT_GT(top(composite), top(plain) + 100);
    EXPECT_EQ(font->HorizontalMetrics(umlaut).advance, font->HorizontalMetrics(a).advance);
    EXPECT_TRUE(font->hasKerning());
    // Negative kerning moves the second letter closer, as 'V' under the slope of 'A'. A pair with
    // no entry has to give 0.
    EXPECT_LT(font->Kerning(a, font->GlyphIndex('V')), 0);
    EXPECT_EQ(font->Kerning(font->GlyphIndex('l'), font->GlyphIndex('l')), 0);
}

TEST(ScaledFont, MissingCharactersDrawTheMissingGlyphAndKerningIsOnlyWhereAsked) {
    auto font = TrueTypeFont::Open(DejaVu().data(), DejaVu().size());
    ASSERT_TRUE(font);
    // The last two arguments switch emboldening and kerning on; both are off unless asked for.
    ScaledFont plain(*font, 40), kerned(*font, 40, false, true);
    std::vector<ScaledFont::Placed> placed;
    EXPECT_GT(plain.Layout("\xF4\x8F\xBF\xBD", &placed), 0);  // U+10FFFD
    ASSERT_EQ(placed.size(), 1u);
    // Compares addresses: Layout() has to point at the very picture the font keeps for glyph 0,
    // not at a copy.
    EXPECT_EQ(placed[0].glyph, &plain.Glyph(0));
    // The missing glyph has to be a picture of real size at 40 pixels, so that a missing character
    // is visible.
    EXPECT_GT(plain.Glyph(0).coverage.size(), 100u);
    // Two kinds of pair, 'A' before 'V' and 'V' before 'A', pull the text together, while 'l'
    // beside 'l' has no kerning and keeps its width.
    EXPECT_LT(kerned.Width("AVAV"), plain.Width("AVAV"));
    EXPECT_EQ(kerned.Width("llll"), plain.Width("llll"));
}

// SDL_ttf's emboldening, which the game's bold text without a bold file always had: every glyph a
// tenth of the em (at least a pixel) wider to the right, the advances and line metrics unchanged.
TEST(ScaledFont, SyntheticBoldWidensGlyphsButNotAdvances) {
    auto font = TrueTypeFont::Open(DejaVu().data(), DejaVu().size());
    ASSERT_TRUE(font);
    // The sizes cover both sides of the minimum: 8 / 10 is 0 in whole numbers and is raised to 1,
    // 14 gives 1, and 40 gives 4.
    for (int size : {8, 14, 40}) {
        SCOPED_TRACE(size);
        ScaledFont regular(*font, size), bold(*font, size, true);
        const GlyphPicture& r = regular.Glyph(font->GlyphIndex('l'));
        const GlyphPicture& b = bold.Glyph(font->GlyphIndex('l'));
        EXPECT_EQ(b.width, r.width + std::max(1, size / 10));
        EXPECT_EQ(b.left, r.left);
        EXPECT_EQ(b.height, r.height);
        EXPECT_EQ(b.advance26, r.advance26);
        EXPECT_EQ(bold.lineSkip(), regular.lineSkip());
        int inkR = 0, inkB = 0;
        for (uint8_t c : r.coverage) inkR += c;
        for (uint8_t c : b.coverage) inkB += c;
        // The stem of 'l' grows by at least a pixel in nearly every row. Asking for half a full
        // pixel per row on average shows that the added width is inked and not just empty margin.
        EXPECT_GT(inkB, inkR + 255 * r.height / 2);
    }
}

TEST(ScaledFont, GlyphPicturesStayWithinTheirCacheBound) {
    auto font = TrueTypeFont::Open(DejaVu().data(), DejaVu().size());
    ASSERT_TRUE(font);
    // Large glyphs, so that the characters below need more memory than the cache may hold.
    ScaledFont big(*font, 120);
    size_t most = 0;
    std::vector<uint32_t> unused;
    for (uint32_t c = 0x21; c < 0x2000; ++c) {
        std::string s;
        // Builds the UTF-8 form by hand: 0x100 becomes C4 80, and 0x1E00 becomes E1 B8 80. The
        // range ends at 0x1FFF, so no four-byte form is needed.
        if (c < 0x80) s = char(c);
        else if (c < 0x800) s = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else s = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        big.Width(s);
        // Looks after every single character, because the size drops again when pictures are
        // thrown out and a check at the end would miss the peak.
        most = std::max(most, big.cachedBytes());
    }
    EXPECT_LE(most, ScaledFont::kMaxCacheBytes + 64 * 1024) << "one glyph past the bound at most";
    // Guards the check above, which would also pass if hardly anything had been cached.
    EXPECT_GT(most, ScaledFont::kMaxCacheBytes / 2) << "the bound was reached";
}

TEST(ScaledFont, Utf8DecodesWithReplacementsForMalformedBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> codes;
    };
    // Each byte that cannot be decoded gives one U+FFFD of its own, so a bad four-byte sequence
    // gives four and a cut three-byte one gives two. A plain byte that interrupts a sequence is
    // kept. Some literals are split because a following 'a' or 'b' would be read as part of the
    // hex escape.
    const Case cases[] = {
        {"ascii and two-, three- and four-byte forms", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
        {"a stray continuation byte", "a\x80" "b", {'a', 0xFFFD, 'b'}},
        {"a sequence cut by the end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
        {"a sequence cut by a plain byte", "\xE2(" "b", {0xFFFD, '(', 'b'}},
        {"an overlong form", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past the last character", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"an invalid lead byte", "\xFF" "a", {0xFFFD, 'a'}},
    };
    std::vector<uint32_t> out;
    for (const Case& c : cases) {
        // The same vector is passed for every case and compared as a whole, so the decoder has to
        // replace its content and not add to it.
        DecodeUtf8(c.text, out);
        EXPECT_EQ(out, c.codes) << c.name;
    }
}

}  // namespace
