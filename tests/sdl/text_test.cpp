// Text with the real fonts: what the measurer reports, how lines break, and that the caches stay bounded.
#include <SDL.h>

#include <fstream>
#include <map>

#include "SdlTestUtil.h"
#include "engine/Log.h"
#include "engine/backend/sdl/Painter.h"
#include "engine/backend/sdl/TextLayout.h"

using namespace engine;
using namespace engine::sdl;
using namespace sdltest;

namespace {

std::vector<TextRun> Runs(const std::string& text) { return {TextRun{text, Color::White(), false}}; }

std::string LineText(const TextLayout::Line& line) {
    std::string s;
    for (auto& seg : line) s += seg.text;
    return s;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = FontLibrary::Create(&error);
        ASSERT_TRUE(fonts) << error;
        text = std::make_shared<TextLayouter>(fonts);
    }
    std::vector<std::string> Lines(const std::string& s, float width, bool wrap = true, float size = 40) {
        std::vector<std::string> out;
        for (auto& line : text->Layout(Runs(s), {size, width, wrap, 1, ""}).lines) out.push_back(LineText(line));
        return out;
    }
    std::string error;
    std::shared_ptr<FontLibrary> fonts;
    std::shared_ptr<TextLayouter> text;
};

TEST_F(TextTest, LinesBreakAtSpacesNewlinesAndInsideOverlongWords) {
    float one = text->Measure(Runs("harbour"), {40, 0, false, 1, ""}).x;
    float two = text->Measure(Runs("harbour harbour"), {40, 0, false, 1, ""}).x;
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("harbour harbour", two), V({"harbour harbour"}));  // exactly the measured width fits
    EXPECT_EQ(Lines("harbour harbour", two - 5), V({"harbour", "harbour"}));
    EXPECT_EQ(Lines("harbour harbour", 10, false), V({"harbour harbour"}));  // no wrapping asked
    EXPECT_EQ(Lines("harbour  \n  harbour", 0), V({"harbour", "  harbour"}));  // a paragraph keeps its indent
    EXPECT_EQ(Lines("a\n\nb", 0), V({"a", "", "b"}));
    auto split = Lines("harbourharbour", one * 0.6f);
    ASSERT_GE(split.size(), 2u);
    std::string joined;
    for (auto& l : split) joined += l;
    EXPECT_EQ(joined, "harbourharbour");
    // Characters of several bytes are never cut.
    for (auto& l : Lines("ñññññññññññññ", 60)) EXPECT_EQ(l.size() % 2, 0u) << l;
}

TEST_F(TextTest, MeasuresGrowWithTextLinesSpacingAndBoldFaces) {
    Vec2 a = text->Measure(Runs("Fleet"), {40, 0, true, 1, ""});
    Vec2 b = text->Measure(Runs("Fleet"), {80, 0, true, 1, ""});
    EXPECT_GT(a.x, 40);
    EXPECT_NEAR(b.x / a.x, 2, 0.15);
    Vec2 two = text->Measure(Runs("Fleet\nFleet"), {40, 0, true, 1, ""});
    Vec2 spaced = text->Measure(Runs("Fleet\nFleet"), {40, 0, true, 2, ""});
    EXPECT_NEAR(two.x, a.x, 0.01);
    EXPECT_GT(two.y, a.y * 1.8f);
    EXPECT_GT(spaced.y, two.y * 1.4f);
    std::vector<TextRun> bold{TextRun{"Fleet", Color::White(), true}};
    EXPECT_GT(text->Measure(bold, {40, 0, true, 1, ""}).x, a.x);
    // Runs of different colours measure as the same text.
    std::vector<TextRun> split{TextRun{"Fl", Color(1, 0, 0), false}, TextRun{"eet", Color(0, 1, 0), false}};
    EXPECT_NEAR(text->Measure(split, {40, 0, true, 1, ""}).x, a.x, 2);
    EXPECT_GT(text->Measure(Runs(""), {40, 0, true, 1, ""}).y, 0);  // an empty label still has a line
}

// A text of any length (a stored name, a remote value) lays out no more than the bound.
TEST_F(TextTest, ALabelLaysOutABoundedText) {
    const std::string bounded(kMaxLaidOutBytes, 'x');
    const Vec2 atBound = text->Measure(Runs(bounded), {40, 0, false, 1, ""});
    EXPECT_EQ(text->Measure(Runs(std::string(40000, 'x')), {40, 0, false, 1, ""}), atBound);
    EXPECT_EQ(text->Measure(Runs(bounded + "\n" + bounded), {40, 0, false, 1, ""}), atBound) << "the cut covers lines";
    EXPECT_LT(text->Measure(Runs(std::string(kMaxLaidOutBytes - 1, 'x')), {40, 0, false, 1, ""}).x, atBound.x);
}

TEST_F(TextTest, AnUnknownOrUnreadableFontFamilyFallsBackOnTheDefault) {
    TempDir dir;
    {
        std::ofstream broken(dir.File("broken.ttf"), std::ios::binary);
        broken << std::string("\0\1\0\0\0\x7f", 6) << std::string(200, '\xff');  // a header, then nonsense
    }
    Vec2 known = text->Measure(Runs("Fleet"), {40, 0, true, 1, ""});
    for (const std::string& family : {std::string("NoSuchFont"), dir.File("broken.ttf")}) {
        SCOPED_TRACE(family);
        LogCapture log;
        Vec2 unknown = text->Measure(Runs("Fleet"), {40, 0, true, 1, family});
        text->Measure(Runs("Fleet!"), {40, 0, true, 1, family});
        std::vector<TextRun> bold{TextRun{"Fleet", Color::White(), true}};
        text->Measure(bold, {40, 0, true, 1, family});
        EXPECT_EQ(known.x, unknown.x);
        EXPECT_GE(log.Count(LogLevel::Warning), 1);
        EXPECT_LE(log.Count(LogLevel::Warning), 2) << "said once, not at every use";
    }
    Vec2 mono = text->Measure(Runs("iiiii"), {40, 0, true, 1, "DejaVuSansMono"});
    EXPECT_GT(mono.x, text->Measure(Runs("iiiii"), {40, 0, true, 1, ""}).x);
}

TEST_F(TextTest, RendersRunsInTheirColours) {
    std::vector<TextRun> runs{TextRun{"RRRR", Color(1, 0, 0), true}, TextRun{" BBBB", Color(0, 0, 1), true}};
    TextParams p{60, 0, false, 1, ""};
    SurfacePtr s(text->Render(text->Layout(runs, p), runs, p, 60, HAlign::Left, false));
    ASSERT_TRUE(s);
    int reds = 0, blues = 0, redsRight = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint32_t px = static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
            if ((px >> 24) < 250) continue;
            bool red = ((px >> 16) & 0xFF) > 250 && (px & 0xFF) < 5, blue = (px & 0xFF) > 250 && ((px >> 16) & 0xFF) < 5;
            reds += red;
            blues += blue;
            redsRight += red && x > s->w / 2 + 10;
        }
    EXPECT_GT(reds, 100);
    EXPECT_GT(blues, 100);
    EXPECT_EQ(redsRight, 0);  // the red run is the left one
}

TEST(TextBackend, InstallsAMeasurerThatKnowsTheFonts) {
    Vec2 guessed = TextMeasurer::Current().Measure(Runs("iiiiiiii"), 40, 0, false, 1, "");
    {
        auto backend = MakeBackend();
        ASSERT_TRUE(backend);
        Vec2 real = TextMeasurer::Current().Measure(Runs("iiiiiiii"), 40, 0, false, 1, "");
        EXPECT_LT(real.x, guessed.x * 0.7f);  // an i is much narrower than an average letter
    }
    // Gone with the backend.
    EXPECT_EQ(TextMeasurer::Current().Measure(Runs("iiiiiiii"), 40, 0, false, 1, "").x, guessed.x);
}

TEST(TextBackend, TheTextCacheStaysBoundedOverManyDistinctLabels) {
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    DrawList list;
    // More labels than the cache holds, sooner than texts no longer shown are let go.
    const int frames = static_cast<int>(Painter::kTextIdleFrames);
    const int perFrame = static_cast<int>(Painter::kMaxTextTextures) / frames + 8;
    for (int frame = 0; frame < frames; ++frame) {
        list.items.clear();
        for (int i = 0; i < perFrame; ++i) {
            // A counter that changes every frame, as a score or a timer does.
            const float h = 1920.f / static_cast<float>(perFrame);
            list.items.push_back(Text(0, h * static_cast<float>(i), 1080, h, "Coins: " + std::to_string(frame * perFrame + i), 30));
        }
        backend->Render(list);
    }
    auto stats = backend->cacheStats();
    EXPECT_LE(stats.textTextures, Painter::kMaxTextTextures);
    EXPECT_LE(stats.textBytes, Painter::kMaxTextBytes);
    // The byte budget lets go of the labels no frame shows any more well before the count is reached.
    EXPECT_LT(stats.textTextures, Painter::kMaxTextTextures);
    EXPECT_GE(stats.textTextures, static_cast<size_t>(perFrame)) << "what the last frame drew stays";
    // What is drawn every frame stays cached: drawing it again makes no new entry.
    list.items = {Text(0, 0, 1080, 90, "Steady", 60)};
    backend->Render(list);
    auto before = backend->cacheStats();
    backend->Render(list);
    EXPECT_EQ(backend->cacheStats().textTextures, before.textTextures);
}

TEST(TextBackend, TextsDrawInTheirRunsColoursAndFadeWithTheSameTexture) {
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    TempDir dir;
    DrawList list;
    DrawItem label = Text(100, 1000, 880, 300, "MMMM", 160, TextAlign::Center, Color(1, 0, 0));
    label.color = Color(0, 0, 1);  // the runs' colours are final: this does not tint them again
    list.items.push_back(label);
    const RGB bg = ToRGB(list.background);
    // Pixels of the label's box within 2 of a colour.
    auto count = [&](RGB c) {
        EXPECT_TRUE(backend->SaveScreenshot(dir.File("t.png")));
        Picture shot(dir.File("t.png"));
        return 880 * 300 - shot.CountDifferent(100, 620, 980, 920, c, 2);
    };
    backend->Render(list);
    EXPECT_GT(count(ToRGB(Color(1, 0, 0))), 2000);
    size_t textures = backend->cacheStats().textTextures;
    list.items[0].runs[0].color.a = 0.5f;  // a fading group
    backend->Render(list);
    EXPECT_EQ(backend->cacheStats().textTextures, textures);
    EXPECT_EQ(count(ToRGB(Color(1, 0, 0))), 0);
    EXPECT_GT(count({(255 + bg.r + 1) / 2, bg.g / 2, bg.b / 2}), 2000);
}

TEST(TextBackend, AlignmentPlacesTheTextInItsBox) {
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    TempDir dir;
    DrawList list;
    list.items.push_back(Text(100, 1500, 880, 300, "Left", 80, TextAlign::TopLeft));
    list.items.push_back(Text(100, 1000, 880, 300, "Right", 80, TextAlign::BottomRight));
    backend->Render(list);
    ASSERT_TRUE(backend->SaveScreenshot(dir.File("align.png")));
    Picture shot(dir.File("align.png"));
    const RGB bg = ToRGB(list.background);
    // Ink in the top-left corner of the first box and the bottom-right corner of the second.
    EXPECT_GT(shot.CountDifferent(100, 1920 - 1800, 300, 1920 - 1700, bg), 200);
    EXPECT_EQ(shot.CountDifferent(600, 1920 - 1800, 980, 1920 - 1500, bg), 0);
    EXPECT_GT(shot.CountDifferent(780, 1920 - 1100, 980, 1920 - 1000, bg), 200);
    EXPECT_EQ(shot.CountDifferent(100, 1920 - 1300, 500, 1920 - 1000, bg), 0);
}

}  // namespace

// More sizes than faces may be open: the library keeps to its bound by setting a face to another size,
// and a face set to a size measures exactly as one opened at that size.
TEST_F(TextTest, ManySizesShareABoundedSetOfFacesThatMeasureAsFreshOnes) {
    auto widthAt = [](raster::ScaledFont* f) {
        EXPECT_TRUE(f);
        return f ? std::pair(f->Width("Harbour 42"), f->height()) : std::pair(0, 0);
    };
    std::map<std::pair<bool, int>, std::pair<int, int>> fresh;  // (bold, size) -> what a fresh face measured
    // Two more sizes than faces may be kept.
    for (bool bold : {false, true})
        for (int size = 10; size < 10 + 3 * static_cast<int>(FontLibrary::kMaxFaces + 2); size += 3) {
            auto own = FontLibrary::Create(&error);
            ASSERT_TRUE(own) << error;
            fresh[{bold, size}] = widthAt(own->Get("", bold, size));
        }
    for (int round = 0; round < 2; ++round)
        for (const auto& [key, expected] : fresh) {
            SCOPED_TRACE(std::to_string(key.second) + (key.first ? " bold" : ""));
            EXPECT_EQ(widthAt(fonts->Get("", key.first, key.second)), expected);
            EXPECT_LE(fonts->openFonts(), FontLibrary::kMaxFaces);
        }
    EXPECT_GT(fonts->facesResized(), 0u);
    // The regular face fills the bound; the bold style then takes the oldest one's place; every other size
    // was set on an open face.
    EXPECT_EQ(fonts->facesOpened(), FontLibrary::kMaxFaces + 1);
}
