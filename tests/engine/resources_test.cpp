/*
 * Checks how resource names become files and how their contents are loaded, cached or refused. The
 * fixture writes a small set of files into a temporary directory and makes it the main root, and
 * the tests then use the static Resources calls. Loaded content outlives changes on disk until
 * ClearCache, so tests that rewrite a file clear the cache or use a new name. Failures show as
 * empty results plus logged errors, which a LogCapture created before the call picks up.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "storage_temp_dir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;

namespace {

// Builds only the first 33 bytes of a PNG: signature, IHDR length and type, width, height, five
// more header bytes and a dummy checksum. LoadSprite accepts this for 300 by 200, so the size
// comes from the header without pixel data or a valid checksum.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the literal starts with zero bytes; built from a plain
    // C string it would be empty.
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // PNG stores numbers with the highest byte first: 300 becomes 00 00 01 2C.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5) + "crc!";
    return s;
}

class ResourcesTest : public ::testing::Test {
protected:
    // Order and Ship each exist with two extensions, so that tests can tell which one a name
    // without an extension picks.
    void SetUp() override {
        Resources::SetRoot(root.str());
        root.Write("Data/Items.json", R"({"items": [1, 2]})");
        root.Write("Data/Bad.json", R"({"items": [1, 2)");
        // The literal is split after the byte-order mark because the c of "code" is a hex digit
        // and would otherwise become part of the \xBF escape.
        root.Write("Texts.csv", "\xEF\xBB\xBF" "code,en\nhello,Hello\n");
        root.Write("Order.txt", "from txt");
        root.Write("Order.csv", "from csv");
        root.Write("Ship.json", "{}");
        root.Write("Ship.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"/>)");
        root.Write("Photo.png", PngHeader(300, 200));
    }
    // The roots are static, so without this later tests would still search this test's directory.
    void TearDown() override { Resources::ResetRoots(); }

    engine_test::TempDir root;
};

TEST_F(ResourcesTest, ResolvesWithAndWithoutExtension) {
    EXPECT_EQ(Resources::Resolve("Data/Items"), root / "Data/Items.json");
    EXPECT_EQ(Resources::Resolve("Data/Items.json"), root / "Data/Items.json");
    EXPECT_EQ(Resources::Resolve("Order"), root / "Order.txt") << ".txt comes before .csv";
    EXPECT_EQ(Resources::Resolve("Ship"), root / "Ship.json") << ".json comes first";
    LogCapture log;
    EXPECT_EQ(Resources::Resolve("Nothing"), std::nullopt);
    EXPECT_EQ(log.Entries().size(), 0u) << "Resolve is a probe";
}

TEST_F(ResourcesTest, ExtraRootsAreSearchedAfterTheMainOne) {
    engine_test::TempDir extra;
    extra.Write("Sounds/Shot.wav", "RIFF");
    extra.Write("Order.txt", "shadowed");
    Resources::AddRoot(extra.str());
    EXPECT_EQ(Resources::Resolve("Sounds/Shot"), extra / "Sounds/Shot.wav");
    // Both roots hold an Order.txt; the main root's copy wins.
    EXPECT_EQ(Resources::LoadText("Order"), "from txt");
    EXPECT_EQ(Resources::LoadBytes("Sounds/Shot"), (std::vector<unsigned char>{'R', 'I', 'F', 'F'}));
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRefused) {
    // The file really exists beside the root, so an empty result below comes from the refusal and
    // not from a missing file.
    root.Write("../outside.txt", "secret");
    for (const char* path : {"../outside", "../outside.txt", "Data/../../outside", "/etc/passwd", "..\\outside", ""}) {
        // A new capture for each path keeps an error logged for an earlier one from satisfying the
        // check.
        LogCapture log;
        EXPECT_EQ(Resources::Resolve(path), std::nullopt) << path;
        EXPECT_EQ(Resources::LoadText(path), std::nullopt) << path;
        EXPECT_EQ(Resources::LoadSprite(path), nullptr) << path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "[Resources] refused path")) << path;
    }
    // This file lies outside the fixture's directory, so the test deletes it itself.
    std::filesystem::remove(root / "../outside.txt");
    // Dots inside names are fine.
    root.Write("v1..2.txt", "ok");
    EXPECT_EQ(Resources::LoadText("v1..2"), "ok");
}

TEST_F(ResourcesTest, TextAndJson) {
    EXPECT_EQ(Resources::LoadText("Texts"), "code,en\nhello,Hello\n") << "byte-order mark removed";
    auto j = Resources::LoadJson("Data/Items");
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ((*j)["items"][1], 2);

    LogCapture log;
    EXPECT_EQ(Resources::LoadJson("Data/Bad"), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Resources] malformed JSON"));
    EXPECT_EQ(Resources::LoadText("Data/Missing"), std::nullopt);
    EXPECT_EQ(Resources::LoadJson("Data/Missing"), std::nullopt);
    EXPECT_EQ(Resources::LoadBytes("Data/Missing"), std::nullopt);
    EXPECT_EQ(Resources::LoadSprite("Data/Missing"), nullptr);
    // One error for the malformed JSON and one for each of the four missing loads. LoadJson on a
    // missing file therefore logs once, not again as malformed.
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Resources] missing resource \"Data/Missing\""));
}

TEST_F(ResourcesTest, LoadsAreCachedUntilClearCache) {
    EXPECT_EQ(Resources::LoadText("Order"), "from txt");
    EXPECT_EQ(Resources::LoadSprite("Ship"), Resources::LoadSprite("Ship")) << "one sprite object per path";
    // The next load must still give the old text, which shows that it comes from the cache and not
    // from the disk.
    root.Write("Order.txt", "changed");
    EXPECT_EQ(Resources::LoadText("Order"), "from txt");
    Resources::ClearCache();
    EXPECT_EQ(Resources::LoadText("Order"), "changed");

    // A miss is not remembered: a file that appears later is found.
    EXPECT_EQ(Resources::LoadText("Later"), std::nullopt);
    root.Write("Later.txt", "here");
    EXPECT_EQ(Resources::LoadText("Later"), "here");
}

TEST_F(ResourcesTest, SpriteSizes) {
    auto ship = Resources::LoadSprite("Ship");
    // Resolve("Ship") gives Ship.json, but LoadSprite considers picture files only and so finds
    // Ship.svg.
    ASSERT_NE(ship, nullptr) << "only pictures are candidates for a sprite";
    EXPECT_EQ(ship->path, root / "Ship.svg");
    EXPECT_EQ(ship->name, "Ship");
    EXPECT_TRUE(ship->isSvg);
    EXPECT_EQ(ship->size, engine::Vec2(64, 32));

    auto photo = Resources::LoadSprite("Photo");
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(photo->isSvg);
    EXPECT_EQ(photo->size, engine::Vec2(300, 200));

    struct Case {
        const char* svg;
        float w, h;  // 0 when the picture must be refused
    };
    // Where one side is missing, it follows from the viewBox ratio: width 200 with a 100 by 50 box
    // gives height 200 * 50 / 100 = 100, and height 25 gives width 50. Percentages fall back to
    // the viewBox size. Units convert at 96 pixels per inch, so 1in and 72pt both give 96. Only
    // the root element counts, so a commented-out svg, an inner rect or an svg inside html
    // supplies no size.
    const Case cases[] = {
        {R"(<svg width="64px" height="32.5px"></svg>)", 64, 32.5f},
        {R"(<svg viewBox="0 0 100 50"/>)", 100, 50},
        {R"(<svg viewBox="-5,-5, 120,60"/>)", 120, 60},
        {R"(<svg width="200" viewBox="0 0 100 50"/>)", 200, 100},
        {R"(<svg height="25" viewBox="0 0 100 50"/>)", 50, 25},
        {R"(<svg width="100%" height="100%" viewBox="0 0 10 20"/>)", 10, 20},
        {R"(<svg width='1in' height='72pt'/>)", 96, 96},
        {"<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\" height=\"1\"> -->\n<!DOCTYPE svg>\n"
         "<svg\n  xmlns=\"http://www.w3.org/2000/svg\"\n  height = \"40\" width=\"30\"></svg>\n",
         30, 40},
        {R"(<svg:svg width="8" height="9"/>)", 8, 9},
        {R"(<svg width="2em" height="3em"/>)", 0, 0},
        {R"(<svg><rect width="5" height="5"/></svg>)", 0, 0},
        {R"(<html><svg width="5" height="5"/></html>)", 0, 0},
        {R"(<svgx width="5" height="5"/>)", 0, 0},
        {R"(<svg width="5" height="5)", 0, 0},
        {R"(<svg width="-5" height="5"/>)", 0, 0},
        {R"(<svg viewBox="0 0 0 5"/>)", 0, 0},
        {"", 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own name, so the cache cannot answer with an earlier picture.
        std::string name = "Pic" + std::to_string(n++);
        root.Write(name + ".svg", c.svg);
        LogCapture log;
        auto sprite = Resources::LoadSprite(name);
        if (c.w == 0) {
            EXPECT_EQ(sprite, nullptr) << c.svg;
            EXPECT_TRUE(log.Contains(LogLevel::Error, "[Resources] malformed SVG")) << c.svg;
        } else {
            ASSERT_NE(sprite, nullptr) << c.svg;
            EXPECT_EQ(sprite->size, engine::Vec2(c.w, c.h)) << c.svg;
        }
    }

    // In order: a wrong signature, a zero width, a header cut after the width (bytes 16 to 19) and
    // before the height, then a width and a height that are each too large on their own.
    for (const std::string& png : {std::string("GIF89a not a png at all......"), PngHeader(0, 10), PngHeader(5, 5).substr(0, 20),
                                   PngHeader(100000, 10), PngHeader(10, 4097)}) {
        root.Write("Broken.png", png);
        // The file name is reused for each picture, so the cache is emptied to make sure the new
        // bytes are read.
        Resources::ClearCache();
        LogCapture log;
        EXPECT_EQ(Resources::LoadSprite("Broken"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "[Resources] malformed PNG"));
    }
}

// Pictures that would draw a blank box without a word, or cost the rasteriser without bound, are refused
// with an error when loaded.
TEST_F(ResourcesTest, TruncatedAndOversizedSvgsAreRefusedWithAnError) {
    const std::string whole = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><g><rect width="5" height="5"/></g></svg>)";
    struct Case {
        std::string svg;
        const char* error;  // nullptr: loads
    };
    // The three cuts drop the final bracket, stop before the closing g tag, and end inside the
    // rect tag after 70 characters. The root's width and height survive in all three, so a
    // readable size is not enough to be accepted. Line breaks after the root are allowed. In the
    // last case the path data alone fills the byte limit, so the whole file exceeds it.
    const Case cases[] = {
        {whole, nullptr},
        {whole + "\n\n", nullptr},
        {whole.substr(0, whole.size() - 1), "truncated SVG"},
        {whole.substr(0, whole.find("</g>")), "truncated SVG"},
        {whole.substr(0, 70), "truncated SVG"},
        {R"(<svg width="5" height="5"><path d="M0 0)" + std::string(engine::MAX_SVG_FILE_BYTES, '1') + R"("/></svg>)",
         "larger than the limit"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Shortened because the oversized case would otherwise put its whole text into a failure
        // message.
        SCOPED_TRACE(c.svg.substr(0, 80));
        const std::string name = "Cut" + std::to_string(n++);
        root.Write(name + ".svg", c.svg);
        LogCapture log;
        auto sprite = Resources::LoadSprite(name);
        EXPECT_EQ(sprite == nullptr, c.error != nullptr);
        if (c.error) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        }
    }
}

// Runs without the fixture, since it needs the default root and not a temporary one. A variable
// that is set but empty counts as unset, and the directory compiled into the test is expected
// instead.
TEST(Resources, DefaultRootComesFromTheEnvironment) {
    Resources::ResetRoots();
    const char* env = std::getenv("KELVAST_ASSETS");
    EXPECT_EQ(Resources::Root(), env && *env ? std::string(env) : std::string(KELVAST_ASSET_DIR));
}

}  // namespace
