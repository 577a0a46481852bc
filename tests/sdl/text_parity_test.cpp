// Our own text pictures held against SDL_ttf's (the font engine the game drew its text with before,
// with the settings it used: light hinting, the bold file for bold, its own emboldening otherwise),
// over every text of the game's tables in every language: so that no screen's layout moves.
//
// Widths (to the pixel), heights and line skips are equal. The pictures differ only where SDL_ttf's light hinting
// moves horizontal edges (tops of x-height letters, bars) to whole pixels and our unhinted outlines do
// not: their ink and bounding boxes stay close.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/raster/ScaledFont.h"
#include "engine/raster/TrueType.h"
#include "localization/TextsContainer.h"

using namespace engine::raster;

namespace {

const std::string kDir = "/usr/share/fonts/truetype/dejavu/";

// A file that can't be opened yields an empty string, not an error, so the callers have to check
// what they make of the bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every line of every text in every language of the game's tables.
std::vector<std::string> GameTexts() {
    // The set drops lines that several languages share and returns the rest sorted, so failures
    // come in the same order on every run.
    std::set<std::string> lines;
    const std::string table = ReadFile(std::string(KELVAST_ASSET_DIR) + "/Texts.csv");
    for (const auto& [language, texts] : Orvanta::TextsContainer::ReadTable(table))
        for (const auto& [code, text] : texts) {
            std::string all = Orvanta::TextsContainer::ExpandLineBreaks(text);
            size_t start = 0;
            // The index runs one past the last character so that a final line with no break after
            // it is inserted too. In "ab\r\ncd" the '\r' ends "ab", the '\n' finds an empty line
            // and adds nothing, and i == 6 adds "cd".
            for (size_t i = 0; i <= all.size(); ++i)
                if (i == all.size() || all[i] == '\n' || all[i] == '\r') {
                    if (i > start) lines.insert(all.substr(start, i - start));
                    start = i + 1;
                }
        }
    return {lines.begin(), lines.end()};
}

struct Ink {
    double sum = 0;
    // The box starts inside out, so the first inked pixel sets all four edges. Two pictures
    // without ink keep these values and compare as equal, while a blank one against an inked one
    // is far off.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    void Add(int x, int y, int alpha) {
        if (alpha == 0) return;
        sum += alpha;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

// Only the alpha byte counts as ink. Rows are stepped by pitch, in bytes, because a surface may
// pad them beyond w pixels.
Ink TtfInk(SDL_Surface* s) {
    Ink ink;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            ink.Add(x, y, static_cast<int>(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] >> 24));
    return ink;
}

// Pastes the laid-out glyphs into one picture, as wide as the layout reports and as high as the
// font, before measuring it. The width also goes back to the caller for its own comparison.
Ink OurInk(ScaledFont& font, const std::string& text, int* width) {
    std::vector<ScaledFont::Placed> placed;
    *width = font.Layout(text, &placed);
    std::vector<int> pic(static_cast<size_t>(*width) * static_cast<size_t>(font.height()), 0);
    for (const auto& p : placed)
        for (int y = 0; y < p.glyph->height; ++y)
            for (int x = 0; x < p.glyph->width; ++x) {
                const int px = p.x + x, py = p.y + y;
                // Parts of a glyph that overhang the picture are dropped, which also keeps the
                // index below within the buffer.
                if (px < 0 || py < 0 || px >= *width || py >= font.height()) continue;
                int& a = pic[static_cast<size_t>(py) * static_cast<size_t>(*width) + static_cast<size_t>(px)];
                // Where glyphs overlap the stronger coverage stays instead of the sum: 200 over
                // 100 gives 200, so shared pixels are not counted twice.
                a = std::max(a, int{p.glyph->coverage[static_cast<size_t>(y * p.glyph->width + x)]});
            }
    Ink ink;
    for (int y = 0; y < font.height(); ++y)
        for (int x = 0; x < *width; ++x) ink.Add(x, y, pic[static_cast<size_t>(y) * static_cast<size_t>(*width) + static_cast<size_t>(x)]);
    return ink;
}

struct Face {
    const char* name;
    const char* file;
    bool synthetic;  // SDL_ttf's bold style on the regular file
    // Share of SDL_ttf's ink that ours may differ by: at 0.05 a sum of 20000 allows 1000 either
    // way.
    double inkTolerance;
};

class TextParity : public ::testing::TestWithParam<Face> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_P(TextParity, EveryGameTextMeasuresAndDrawsAsSdlTtfDrewIt) {
    const Face& face = GetParam();
    const std::string path = kDir + face.file;
    // Declared before the font, so the bytes outlive it and every ScaledFont made from it.
    const std::string bytes = ReadFile(path);
    std::string why;
    auto font = TrueTypeFont::Open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why);
    ASSERT_TRUE(font) << path << ": " << why;
    const std::vector<std::string> texts = GameTexts();
    // Without this an unreadable table would leave nothing to compare and the test would pass.
    ASSERT_GT(texts.size(), 300u);
    for (int size : {14, 24, 40}) {
        SCOPED_TRACE(std::to_string(size) + " px");
        TTF_Font* ttf = TTF_OpenFont(path.c_str(), size);
        ASSERT_TRUE(ttf) << TTF_GetError();
        // Hinting and style are set before anything is measured, since SDL_ttf's metrics and
        // glyphs depend on them.
        TTF_SetFontHinting(ttf, TTF_HINTING_LIGHT);
        if (face.synthetic) TTF_SetFontStyle(ttf, TTF_STYLE_BOLD);
        ScaledFont ours(*font, size, face.synthetic);
        EXPECT_EQ(ours.height(), TTF_FontHeight(ttf));
        EXPECT_EQ(ours.lineSkip(), TTF_FontLineSkip(ttf));
        EXPECT_EQ(ours.ascent(), TTF_FontAscent(ttf));
        int widthOff = 0, inkOff = 0, boxOff = 0;
        for (const std::string& text : texts) {
            int w = 0, h = 0;
            ASSERT_EQ(TTF_SizeUTF8(ttf, text.c_str(), &w, &h), 0);
            SDL_Surface* pic = TTF_RenderUTF8_Blended(ttf, text.c_str(), SDL_Color{255, 255, 255, 255});
            ASSERT_TRUE(pic) << text;
            const Ink theirs = TtfInk(pic);
            SDL_FreeSurface(pic);
            int ourWidth = 0;
            const Ink mine = OurInk(ours, text, &ourWidth);
            // The counter moves only on a mismatch, so each kind of failure is reported at most
            // five times per size.
            if (ourWidth != w && widthOff++ < 5) ADD_FAILURE() << "'" << text << "' " << ourWidth << " px, SDL_ttf " << w;
            if (std::fabs(mine.sum - theirs.sum) > face.inkTolerance * theirs.sum && inkOff++ < 5)
                ADD_FAILURE() << "'" << text << "' ink " << mine.sum << ", SDL_ttf " << theirs.sum;
            // The largest shift among the four edges: left edges at 3 and 2 with bottoms at 30 and
            // 28 give 2, which is reported, while 1 passes.
            const int box = std::max({std::abs(mine.x0 - theirs.x0), std::abs(mine.x1 - theirs.x1),
                                      std::abs(mine.y0 - theirs.y0), std::abs(mine.y1 - theirs.y1)});
            if (box > 1 && boxOff++ < 5) ADD_FAILURE() << "'" << text << "' bounding box off by " << box << " px";
        }
        TTF_CloseFont(ttf);
    }
}

// The last argument names each case after its face instead of its index; googletest needs these
// names to be unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(DejaVu, TextParity,
                         ::testing::Values(Face{"Regular", "DejaVuSans.ttf", false, 0.05},
                                           Face{"Bold", "DejaVuSans-Bold.ttf", false, 0.05},
                                           Face{"SyntheticBold", "DejaVuSans.ttf", true, 0.08},
                                           Face{"Mono", "DejaVuSansMono.ttf", false, 0.07}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
