/*
 * Checks the markup parser and the UTF-8 helpers that text widgets depend on. Parsing turns a
 * tagged string into coloured, optionally bold runs, plus the plain text and the link spans that
 * index into it. Truncation then works on those runs, so it never meets a tag. The last two tests
 * cover byte-level editing and the filtering of typed input, where a character may take several
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

using namespace engine;

namespace {

// Differs from every colour used in the tags, so a run that wrongly keeps or loses the base colour
// shows up.
constexpr Color kBase = Color::Hex(0x336699);
const Color kRed = Color::Hex(0xFF0000);

struct Run {
    std::string text;
    Color color;
    bool bold;
};

struct Case {
    const char* name;
    const char* input;
    std::vector<Run> runs;
};

// The tolerance absorbs float rounding yet is smaller than one 8-bit step (1/255, about 0.004), so
// a channel that is off by one still fails.
bool Near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

}  // namespace

// A rejected tag must stay in the text character for character and leave the style unchanged, so
// its row expects a single base run that includes the brackets.
TEST(RichText, ParsesTagsAndKeepsMalformedOnesAsText) {
    const std::vector<Case> cases = {
        {"plain", "Hello", {{"Hello", kBase, false}}},
        {"hex6", "a<color=#FF0000>b</color>c", {{"a", kBase, false}, {"b", kRed, false}, {"c", kBase, false}}},
        {"hex8 alpha", "<color=#00FF0080>g", {{"g", Color(0, 1, 0, 128 / 255.f), false}}},
        {"short hex", "<color=#F00>r", {{"r", kRed, false}}},
        {"named, any case, quoted", "<COLOR=\"Red\">x</Color>", {{"x", kRed, false}}},
        {"nesting restores the outer colour",
         "<color=red>a<color=#0000FF>b</color>c</color>",
         {{"a", kRed, false}, {"b", Color::Hex(0x0000FF), false}, {"c", kRed, false}}},
        {"bold", "x<b>y</b>z", {{"x", kBase, false}, {"y", kBase, true}, {"z", kBase, false}}},
        {"line break", "one<br>two", {{"one\ntwo", kBase, false}}},
        {"unclosed colour runs to the end", "<color=red>open", {{"open", kRed, false}}},
        {"unknown tag", "a<i>b</i>", {{"a<i>b</i>", kBase, false}}},
        {"bad colour", "<color=#12>x", {{"<color=#12>x", kBase, false}}},
        {"unknown colour name", "<color=plaid>x", {{"<color=plaid>x", kBase, false}}},
        {"closing with nothing open", "x</color></b>", {{"x</color></b>", kBase, false}}},
        {"never closed", "a <color=red", {{"a <color=red", kBase, false}}},
        {"comparison signs", "1 < 2 > 0", {{"1 < 2 > 0", kBase, false}}},
        {"a '<' inside a tag", "<col<b>or>", {{"<col", kBase, false}, {"or>", kBase, true}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichText rt = ParseRichText(c.input, kBase, false);
        // Stops here on a mismatch, because the loop below indexes both lists by the expected
        // count.
        ASSERT_EQ(rt.runs.size(), c.runs.size());
        std::string plain;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(rt.runs[i].text, c.runs[i].text);
            EXPECT_TRUE(Near(rt.runs[i].color, c.runs[i].color)) << i;
            EXPECT_EQ(rt.runs[i].bold, c.runs[i].bold) << i;
            plain += c.runs[i].text;
        }
        EXPECT_EQ(rt.plain, plain);
    }
}

// Spans are half-open and index the plain text, not the markup. "Café " is 5 characters but 6
// bytes, so a byte count would give 6 for the first begin.
TEST(RichText, LinksAreSpansOfCodePoints) {
    RichText rt = ParseRichText("Café <link=\"shop\"><b>ici</b></link> <link=x>y", kBase, false);
    EXPECT_EQ(rt.plain, "Café ici y");
    ASSERT_EQ(rt.links.size(), 2u);
    EXPECT_EQ(rt.links[0].id, "shop");
    EXPECT_EQ(rt.links[0].begin, 5u);  // "é" is one character
    EXPECT_EQ(rt.links[0].end, 8u);
    EXPECT_EQ(rt.links[1].id, "x");  // unclosed: to the end
    EXPECT_EQ(rt.links[1].begin, 9u);
    EXPECT_EQ(rt.links[1].end, 10u);
}

TEST(RichText, TruncationCountsCharactersAndNeverShowsMarkup) {
    RichText rt = ParseRichText("é<color=red>ñb</color>c", kBase, true);
    // The budget of 2 takes "é" whole, leaves 1 for "ñb", which is cut to "ñ", and drops "c"
    // instead of leaving an empty run.
    auto cut = TruncateRuns(rt.runs, 2);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].text, "é");
    EXPECT_EQ(cut[1].text, "ñ");
    EXPECT_TRUE(Near(cut[1].color, kRed));
    EXPECT_TRUE(cut[1].bold);  // base bold applies to tagged runs too
    EXPECT_TRUE(TruncateRuns(rt.runs, 0).empty());
    EXPECT_EQ(TruncateRuns(rt.runs, 99).size(), rt.runs.size());
}

TEST(Utf8, EditsNeverSplitACharacter) {
    // Seven bytes for three characters, of 1, 2 and 4 bytes, so each PopBack below has to remove a
    // different number of bytes.
    std::string s = "a\xC3\xA9\xF0\x9F\x98\x80";  // a, é, 😀
    EXPECT_EQ(utf8::Length(s), 3u);
    EXPECT_TRUE(utf8::PopBack(s));
    EXPECT_EQ(s, "a\xC3\xA9");
    EXPECT_TRUE(utf8::PopBack(s));
    EXPECT_EQ(s, "a");
    EXPECT_TRUE(utf8::PopBack(s));
    // False on an empty string tells the caller that nothing was removed.
    EXPECT_FALSE(utf8::PopBack(s));
    EXPECT_EQ(utf8::Prefix("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
}

TEST(Utf8, TypedTextKeepsOnlyPrintableWellFormedCharacters) {
    // The stray byte row splits its literal because "b" is a hex digit and would otherwise be read
    // as part of the escape.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Ana\n\t\r", "Ana"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a\xFF" "b", "ab"},                   // stray byte
        {"\xC0\xAF", ""},                       // overlong '/'
        {"\xED\xA0\x80x", "x"},                 // a surrogate
        {"\xE2\x82", ""},                       // cut short
        {"\xC2\x85z", "z"},                     // C1 control
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // emoji kept
        {"\x7F", ""},
    };
    for (auto& c : cases) EXPECT_EQ(utf8::SanitizeTyped(c.in), c.out) << c.in;
}
