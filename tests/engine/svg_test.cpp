// The SVG renderer: what it accepts and refuses, and what it draws, probed pixel by pixel on small
// pictures whose right answer is known.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/raster/Rasteriser.h"
#include "engine/raster/Svg.h"

using engine::raster::SvgPicture;

namespace {

// The viewBox repeats the size, so at output width w one user unit is exactly one pixel and a
// probe's coordinates can be read straight off the shapes in the body.
std::string Svg(int w, int h, const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
           "' viewBox='0 0 " + std::to_string(w) + " " + std::to_string(h) + "'>" + body + "</svg>";
}

// One drawn picture, rows packed from the top without padding, with alpha in the highest byte of
// each pixel and then red, green and blue. At() does no range check, and after a failed parse the
// vector is empty, so a caller has to look at height before it reads a pixel.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
    int Alpha(int x, int y) const { return int(At(x, y) >> 24); }
};

// Parses and renders in one go. A parse failure is recorded but does not end the calling test: the
// caller gets a picture with height 0 and no pixels. The height comes from the picture itself, so
// only the output width is chosen here.
Pixels Draw(const std::string& text, int width) {
    Pixels p;
    std::string error;
    auto picture = SvgPicture::Parse(text, &error);
    EXPECT_TRUE(picture) << error;
    if (!picture) return p;
    p.width = width;
    p.height = picture->HeightFor(width);
    // The buffer starts fully transparent, so a pixel that no shape reaches reads back as 0. The
    // probes that expect 0 rest on this.
    p.argb.assign(size_t(p.width) * size_t(p.height), 0);
    // The pitch is given in bytes, four per pixel, with no padding at the end of a row.
    EXPECT_TRUE(picture->Render(p.argb.data(), p.width, p.height, p.width * 4, &error)) << error;
    return p;
}

// Compares the four bytes one by one, so the tolerance holds for each channel. 0x7FFF8000 and
// 0x80FF8000 are near with a tolerance of 3 because only alpha differs, by 1, although as whole
// numbers they are 0x01000000 apart.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance) return false;
    return true;
}

// Pads to eight digits so that failure messages line up with the AARRGGBB constants in the tables;
// eight digits and the terminator fit well inside the buffer.
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// One table covers both outcomes. A refused document has to give an error that contains the
// detail; an accepted one has to report the expected size, and whatever was skipped has to show up
// in unsupported().
TEST(SvgParse, DocumentsAcceptedAndRefused) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::string detail;  // part of the error, or of an unsupported entry
        // Read only for accepted documents, so the refused rows leave both at zero.
        float width = 0, height = 0;
    };
    // A hundred groups, all closed properly, so the nesting depth is the only ground on which this
    // document can be refused.
    std::string deep = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
    for (int i = 0; i < 100; ++i) deep += "<g>";
    for (int i = 0; i < 100; ++i) deep += "</g>";
    deep += "</svg>";
    // Two rows are easy to misread. The malformed width is a one followed by the letter O, not the
    // number ten, and 1e39 lies above the largest float, about 3.4e38. Both have to end as "no
    // size" and not as some default or an infinite width.
    const Case cases[] = {
        {"plain text", "no markup at all", false, "no <svg>"},
        {"another root", "<html><body/></html>", false, "not <svg>"},
        {"cut short", "<svg width='10' height='10'><rect width='5' height='5'/>", false, "ends before"},
        {"an unclosed tag", "<svg width='10' height='10'><rect width='5'", false, "not closed"},
        {"mismatched end", "<svg width='10' height='10'><g></rect></svg>", false, "does not match"},
        {"an unquoted value", "<svg width=10 height='10'/>", false, "without quotes"},
        {"no size at all", "<svg xmlns='http://www.w3.org/2000/svg'/>", false, "no size"},
        {"zero width, no viewBox", "<svg width='0' height='10'/>", false, "no size"},
        {"a malformed width", "<svg width='1O' height='10'/>", false, "no size"},
        {"a number beyond float", "<svg width='1e39' height='10'/>", false, "no size"},
        {"a percentage width", "<svg width='100%' height='10'/>", false, "no size"},
        {"nested too deeply", deep, false, "nested deeper"},
        {"viewBox only", "<svg viewBox='0 0 30 15'/>", true, "", 30, 15},
        {"width and height only", "<svg width='12px' height='8'/>", true, "", 12, 8},
        {"a zero viewBox beside a size", "<svg width='10' height='20' viewBox='0 0 0 0'/>", true, "viewBox", 10, 20},
        {"prolog, doctype, comments, CDATA", "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e 'x'>]><!-- a > b -->"
                                             "<svg width='4' height='4'><![CDATA[ <rect/> ]]><title>t</title></svg>", true, "", 4, 4},
        {"unknown elements skipped", "<svg width='4' height='4'><text>hi</text><filter id='f'><feBlend/></filter></svg>", true,
         "element <text> (1)", 4, 4},
        {"a gradient that is not there", "<svg width='4' height='4'><rect width='4' height='4' fill='url(#nope)'/></svg>", true,
         "url(#nope)", 4, 4},
        {"a malformed path", "<svg width='4' height='4'><path d='M 0 0 L 4 0 L 4 4 L x'/></svg>", true, "path data error", 4, 4},
        {"a malformed transform", "<svg width='4' height='4'><rect width='4' height='4' transform='rotate(30'/></svg>", true,
         "transform", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto picture = SvgPicture::Parse(c.text, &error);
        // This has to be an ASSERT: with a document wrongly refused, the lines below would
        // dereference an empty result.
        ASSERT_EQ(picture.has_value(), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.detail), std::string::npos) << error;
            continue;
        }
        // Exact comparison of floats is fine here because the expected sizes are small whole
        // numbers, which a float holds exactly. The width '12px' has to come out as plain 12.
        EXPECT_EQ(picture->width(), c.width);
        EXPECT_EQ(picture->height(), c.height);
        // Joins the entries into one string, so a row can look for its detail without knowing
        // which entry holds it or how many there are.
        std::string notes;
        for (const std::string& u : picture->unsupported()) notes += u + "; ";
        // An empty detail is a check of its own: the document must be accepted with nothing
        // reported as unsupported. That is how the CDATA row shows that the <rect/> inside it is
        // not taken for an element.
        if (c.detail.empty()) EXPECT_TRUE(notes.empty()) << notes;
        else EXPECT_NE(notes.find(c.detail), std::string::npos) << notes;
    }
}

// HeightFor() answers 0 for a size it refuses, and Render() returns false. Both ends are tried: a
// picture far too tall for its width and one far too flat.
TEST(SvgRender, SizesOutsideTheLimitsAreRefusedBeforeDrawing) {
    auto picture = SvgPicture::Parse("<svg width='10' height='1000000'/>");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->HeightFor(0), 0);
    EXPECT_EQ(picture->HeightFor(1), 0);  // 100000 rows: over the limit
    auto wide = SvgPicture::Parse("<svg width='1000000' height='1'/>");
    ASSERT_TRUE(wide);
    // The exact height would be 100 / 1000000 = 0.0001 of a row, which has to become 1 and not 0,
    // since 0 means refused.
    EXPECT_EQ(wide->HeightFor(100), 1);  // thinner than a pixel: still one row
    EXPECT_EQ(wide->HeightFor(SvgPicture::kMaxSide + 1), 0);
    // Room for four pixels only. The second call below claims a row of kMaxSide + 1 pixels, so the
    // refusal must come before the first write or the test itself would run past this array.
    uint32_t px[4] = {};
    std::string error;
    EXPECT_FALSE(wide->Render(px, 0, 1, 4, &error));
    EXPECT_FALSE(wide->Render(px, SvgPicture::kMaxSide + 1, 1, (SvgPicture::kMaxSide + 1) * 4, &error));
    // Four pixels need 16 bytes a row and the pitch offers 8, so rows would overlap.
    EXPECT_FALSE(wide->Render(px, 4, 1, 8, &error));  // a pitch shorter than a row
}

// For the pictures in the table the result of Render() is ignored: drawing and refusing are both
// allowed, and only a return within the time limit counts. The dash picture is then drawn once
// more, because for that one a refusal with a reason is required.
TEST(SvgRender, HostileGeometryEndsSafely) {
    // Far-away and huge coordinates, and dashes too short to count: bounded work, no crash.
    const std::string cases[] = {
        Svg(16, 16, "<path d='M -1e30 -1e30 L 1e30 0 L 0 1e30 Z'/>"),
        Svg(16, 16, "<path d='M 0 8 C 1e29 -1e29 -1e29 1e29 16 8' stroke='#000' stroke-width='1e20'/>"),
        Svg(16, 16, "<path d='M 0 0 L 1000000 0' stroke='#000' stroke-dasharray='0.0001 0.0001'/>"),
        Svg(16, 16, "<circle cx='8' cy='8' r='1e25' fill='#000'/>"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        auto picture = SvgPicture::Parse(text);
        // Parsing has to succeed for all of these, since the numbers are valid floats; it is the
        // drawing that has to cope with them.
        ASSERT_TRUE(picture);
        std::vector<uint32_t> px(16 * 16, 0);
        // A steady clock, so a change of the system time during the run cannot fail the limit or
        // hide a slow render.
        const auto start = std::chrono::steady_clock::now();
        picture->Render(px.data(), 16, 16, 64);  // may refuse; must return
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    auto dashes = SvgPicture::Parse(cases[2]);
    std::vector<uint32_t> px(16 * 16, 0);
    std::string error;
    EXPECT_FALSE(dashes->Render(px.data(), 16, 16, 64, &error));
    EXPECT_NE(error.find("points"), std::string::npos) << error;
}

// What a few pixels must hold, for pictures where the answer is known.
TEST(SvgRender, PixelsWhereTheAnswerIsKnown) {
    // A pixel and the colour it must hold. The tolerance is per channel, 3 unless a row gives its
    // own; gradients and the antialiased round join ask for more.
    struct Probe {
        int x, y;
        uint32_t argb;
        int tolerance = 3;
    };
    // The width is that of the output and need not be the width in the SVG text. The viewBox row
    // draws two units over 20 pixels, so a unit is 10 pixels and the white square begins exactly
    // at pixel 10.
    struct Case {
        const char* what;
        std::string svg;
        int width;
        std::vector<Probe> probes;
    };
    // Expected values follow from pixel centres. In the box gradient pixel 75 lies at (75.5 - 50)
    // / 50 = 0.51, and 0.51 * 255 is 130, or 0x82. Half opacity is 127.5, written as 0x80. A
    // stroke straddles its outline: with width 4 around x = 5 it covers 3 to 7, so pixels 4 and 5
    // are blue. A dash offset of 5 starts inside the first dash, leaving pixels 0 to 4 drawn, 5 to
    // 14 empty and 15 drawn again.
    const Case cases[] = {
        {"colours as #rgb, #rrggbb, names and rgb()",
         Svg(4, 1, "<rect width='1' height='1' fill='#f00'/><rect x='1' width='1' height='1' fill='#00FF00'/>"
                   "<rect x='2' width='1' height='1' fill='navy'/><rect x='3' width='1' height='1' fill='rgb(10, 20, 30)'/>"),
         4,
         {{0, 0, 0xFFFF0000}, {1, 0, 0xFF00FF00}, {2, 0, 0xFF000080}, {3, 0, 0xFF0A141E}}},
        {"black by default, fill-opacity and straight alpha out",
         Svg(2, 1, "<rect width='1' height='1'/><rect x='1' width='1' height='1' fill='#FF8000' fill-opacity='0.5'/>"), 2,
         {{0, 0, 0xFF000000}, {1, 0, 0x80FF8000}}},
        {"the viewBox scales to the requested width",
         "<svg width='10' height='10' viewBox='0 0 2 2'><rect x='1' y='1' width='1' height='1' fill='#fff'/></svg>", 20,
         {{5, 5, 0}, {15, 15, 0xFFFFFFFF}, {9, 15, 0}, {10, 15, 0xFFFFFFFF}}},
        {"a group's opacity fades the group drawn alone (the overlap shows only the top shape)",
         Svg(30, 10, "<g opacity='0.5'><rect width='20' height='10' fill='#f00'/><rect x='10' width='20' height='10' fill='#00f'/></g>"),
         30, {{5, 5, 0x80FF0000}, {15, 5, 0x800000FF}, {25, 5, 0x800000FF}}},
        {"a faded group too large for one layer is drawn a band of rows at a time, without a seam or a shift",
         Svg(600, 600, "<g opacity='0.5'><rect width='600' height='600' fill='#f00'/><circle cx='300' cy='300' r='250' fill='#00f'/></g>"),
         600,
         {{300, 49, 0x80FF0000}, {300, 51, 0x800000FF}, {300, 108, 0x800000FF}, {300, 109, 0x800000FF}, {40, 218, 0x80FF0000},
          {300, 549, 0x800000FF}, {300, 551, 0x80FF0000}, {599, 599, 0x80FF0000}, {0, 0, 0x80FF0000}}},
        {"opacity on a shape fades its stroke and fill together",
         Svg(20, 20, "<rect x='5' y='5' width='10' height='10' fill='#f00' stroke='#00f' stroke-width='4' opacity='0.5'/>"), 20,
         {{10, 10, 0x80FF0000}, {5, 10, 0x800000FF}, {4, 10, 0x800000FF}}},
        {"evenodd makes a hole where nonzero does not",
         Svg(40, 10, "<path fill-rule='evenodd' d='M0 0 H10 V10 H0 Z M3 3 H7 V7 H3 Z'/>"
                     "<path transform='translate(20 0)' d='M0 0 H10 V10 H0 Z M3 3 H7 V7 H3 Z'/>"),
         40, {{5, 5, 0}, {1, 5, 0xFF000000}, {25, 5, 0xFF000000}}},
        {"a gradient in the shape's box, wherever the shape is",
         Svg(100, 10, "<defs><linearGradient id='g'><stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/>"
                      "</linearGradient></defs><rect x='50' width='50' height='10' fill='url(#g)'/>"),
         100, {{49, 5, 0}, {50, 5, 0xFF020202, 4}, {75, 5, 0xFF828282, 4}, {99, 5, 0xFFFDFDFD, 4}}},
        {"a vertical gradient with a middle stop",
         Svg(10, 100, "<linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#f00'/>"
                      "<stop offset='50%' stop-color='#0f0'/><stop offset='1' stop-color='#00f'/></linearGradient>"
                      "<rect width='10' height='100' fill='url(#g)'/>"),
         10, {{5, 0, 0xFFFA0500, 6}, {5, 50, 0xFF00FF00, 6}, {5, 99, 0xFF0005FA, 6}}},
        {"rounded corners leave the corner empty",
         Svg(20, 20, "<rect width='20' height='20' rx='8' fill='#000'/>"), 20, {{0, 0, 0}, {10, 10, 0xFF000000}, {10, 0, 0xFF000000}}},
        {"caps: butt ends at the point, round and square reach half the width beyond",
         Svg(40, 30, "<g stroke='#000' stroke-width='6'><path d='M10 5 H30'/><path d='M10 15 H30' stroke-linecap='round'/>"
                     "<path d='M10 25 H30' stroke-linecap='square'/></g>"),
         40,
         {{9, 5, 0}, {30, 5, 0}, {10, 5, 0xFF000000}, {29, 5, 0xFF000000}, {8, 15, 0xFF000000}, {31, 15, 0xFF000000},
          {7, 11, 0}, {7, 23, 0xFF000000}, {32, 27, 0xFF000000}, {33, 25, 0}}},
        {"joins: a miter fills the outer corner, a bevel cuts it, a round one rounds it",
         Svg(90, 30, "<g stroke='#000' stroke-width='8' fill='none'><path d='M5 25 V5 H25'/>"
                     "<path d='M35 25 V5 H55' stroke-linejoin='bevel'/><path d='M65 25 V5 H85' stroke-linejoin='round'/></g>"),
         90, {{1, 1, 0xFF000000}, {31, 1, 0}, {61, 1, 0}, {5, 5, 0xFF000000}, {35, 5, 0xFF000000}, {62, 2, 0xFF000000, 90}}},
        {"dashes: ten on, ten off along the line",
         Svg(60, 4, "<path d='M0 2 H60' stroke='#000' stroke-width='4' stroke-dasharray='10 10'/>"), 60,
         {{0, 2, 0xFF000000}, {9, 2, 0xFF000000}, {10, 2, 0}, {19, 2, 0}, {20, 2, 0xFF000000}, {35, 2, 0}}},
        {"dash offset shifts the pattern",
         Svg(60, 4, "<path d='M0 2 H60' stroke='#000' stroke-width='4' stroke-dasharray='10 10' stroke-dashoffset='5'/>"), 60,
         {{0, 2, 0xFF000000}, {4, 2, 0xFF000000}, {5, 2, 0}, {15, 2, 0xFF000000}}},
        {"rotate about a centre, translate, and a mirror by scale",
         Svg(40, 20, "<rect x='0' y='8' width='20' height='4' transform='rotate(90 10 10)'/>"
                     "<g transform='translate(40 0) scale(-1 1)'><rect width='5' height='5' fill='#f00'/></g>"),
         40, {{10, 2, 0xFF000000}, {2, 10, 0}, {37, 2, 0xFFFF0000}, {32, 2, 0}}},
        {"relative commands, smooth curves and arcs land where absolute ones do",
         Svg(40, 20, "<path d='M2 2 h8 v8 h-8 z'/><path d='m20 10 a 8 8 0 0 1 16 0 z' fill='#00f'/>"), 40,
         {{6, 6, 0xFF000000}, {11, 6, 0}, {28, 6, 0xFF0000FF}, {28, 12, 0}, {20, 3, 0}}},
        {"display none and fill none draw nothing; a stroke alone draws",
         Svg(20, 10, "<rect width='10' height='10' display='none'/><rect x='10' width='10' height='10' fill='none' "
                     "stroke='#0f0' stroke-width='2'/>"),
         20, {{5, 5, 0}, {15, 5, 0}, {10, 5, 0xFF00FF00}}},
        {"style declarations win over attributes",
         Svg(10, 10, "<rect width='10' height='10' fill='#f00' style='fill: #00f; opacity: 0.5'/>"), 10, {{5, 5, 0x800000FF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixels p = Draw(c.svg, c.width);
        // Stops before the probes if Draw() failed, as At() would index an empty vector.
        ASSERT_GT(p.height, 0);
        for (const Probe& probe : c.probes) {
            // A probe of 0 passes on low alpha alone, so 0x02FFFFFF counts as empty. For other
            // probes alpha is compared together with the colour.
            const uint32_t got = p.At(probe.x, probe.y);
            // Transparent pixels carry no colour: only their alpha is compared.
            const bool ok = probe.argb == 0 ? int(got >> 24) <= probe.tolerance : Near(got, probe.argb, probe.tolerance);
            // Not fatal, so one run reports every wrong pixel of a picture and goes on to the
            // next.
            EXPECT_TRUE(ok) << "at (" << probe.x << ", " << probe.y << "): " << Hex(got) << ", expected " << Hex(probe.argb);
        }
    }
}

// Adds up alpha over the whole picture, which checks coverage at the edges without fixing the
// value of a single edge pixel.
TEST(SvgRender, CoverageIsExactAreaAtTheEdges) {
    // A disc of radius 8: its coverage sums to its area; a stroke's ring to its own.
    const Pixels disc = Draw(Svg(20, 20, "<circle cx='10' cy='10' r='8' fill='#000'/>"), 20);
    // A stroke of width 2 centred on radius 8 covers the band from radius 7 to radius 9.
    const Pixels ring = Draw(Svg(20, 20, "<circle cx='10' cy='10' r='8' fill='none' stroke='#000' stroke-width='2'/>"), 20);
    double a = 0, b = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) a += disc.Alpha(x, y) / 255.0, b += ring.Alpha(x, y) / 255.0;
    // The chords of a flattened curve lie inside it by up to the tolerance: a disc loses at most its
    // perimeter times that; a ring loses about as much outside as its hole does inside.
    const double pi = 3.14159265;
    // The area is 64 pi, about 201.06. The small margin leaves room for alpha being stored in
    // whole steps of 1/255 in each edge pixel.
    EXPECT_LE(a, pi * 64 + 0.3);
    // The circumference, 2 * pi * 8 or about 50.3, times the flattening tolerance is the most the
    // chords can cut away.
    EXPECT_GE(a, pi * 64 - 2 * pi * 8 * engine::raster::Path::kTolerance);
    // 81 and 49 are the squares of the outer and inner radius, so the ring's area is 32 pi, about
    // 100.5.
    EXPECT_NEAR(b, pi * (81 - 49), 0.6);
}

}  // namespace
