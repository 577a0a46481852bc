/*
 * Feeds small hand-written tables to a TextsContainer and checks what comes back out. A table
 * enters through the constructor or Merge; GetText then gives back a text, a fallback or a "Key
 * Not Found" line, while TryGetText reports whether the exact language and code exist. Warnings
 * count as part of the behaviour, so the fixture captures the log before a container is built, and
 * tests that share one capture between several tables clear it in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "localization/TextsContainer.h"

namespace Orvanta {
namespace {

using L = SystemLanguage;

// Compares whole messages, whereas log.Contains is given fragments; each equal entry adds one, so
// a warning repeated by mistake is noticed.
int CountLines(const engine::LogCapture& log, std::string_view text) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.text == text;
    return n;
}

class TextsContainerTest : public testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoLevel(engine::LogLevel::Error); }
    void TearDown() override { engine::Log::SetEchoLevel(engine::LogLevel::Info); }
    engine::LogCapture log;
};

// "Notes" and "Klingon" name no language and "english" fails on its case, so these columns drop
// out without a warning, and their empty cells do not matter either.
TEST_F(TextsContainerTest, LanguageColumnsInTableOrder) {
    const TextsContainer texts("Code,English,Spanish,Notes,english,Klingon\n"
                               "title,Title,T\xC3\xADtulo,for the menu,x,y\n"
                               "play,Play,Jugar,,x,y\n");
    EXPECT_EQ(texts.GetLanguages(), (std::vector<L>{L::English, L::Spanish}));
    EXPECT_EQ(texts.GetText(L::Spanish, "title"), "T\xC3\xADtulo");
    EXPECT_EQ(texts.GetCodeCount(L::English), 2);
    EXPECT_EQ(texts.GetCodeCount(L::French), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

// The first column is passed over although its header is a valid language name; the code comes
// from the "Code" column, hence "hello" and not "Hello".
TEST_F(TextsContainerTest, FirstColumnIsNeverALanguage) {
    const TextsContainer texts("English,Code,Spanish\nHello,hello,Hola\n");
    EXPECT_EQ(texts.GetLanguages(), std::vector<L>{L::Spanish});
    EXPECT_EQ(texts.GetText(L::Spanish, "hello"), "Hola");
}

TEST_F(TextsContainerTest, MergeKeepsTheFirstTextOfADuplicatedCode) {
    TextsContainer texts;
    texts.Merge("Code,English\ntitle,First\n");
    // Just the English cell of "title" clashes with the first table; its Spanish text is new and
    // is taken. Spanish stands before English in this header but was unknown until now, so it is
    // listed second.
    texts.Merge("Code,Spanish,English\ntitle,Segundo,Second\nextra,Extra es,Extra\n");
    EXPECT_EQ(CountLines(log, "[TextContainer] WARNING: Duplicated text_code 'title'"), 1);
    EXPECT_EQ(texts.GetText(L::English, "title"), "First");
    EXPECT_EQ(texts.GetText(L::English, "extra"), "Extra");
    // A language new to the container comes after the ones it had.
    EXPECT_EQ(texts.GetLanguages(), (std::vector<L>{L::English, L::Spanish}));
    EXPECT_EQ(texts.GetText(L::Spanish, "title"), "Segundo");
}

// The second line is refused as a whole: one warning for the code, not one per language.
TEST_F(TextsContainerTest, DuplicatedCodeInOneTableKeepsTheFirstLine) {
    const TextsContainer texts("Code,English,Spanish\nok,One,Uno\nok,Two,Dos\n");
    EXPECT_EQ(CountLines(log, "[TextContainer] WARNING: Duplicated text_code 'ok'"), 1);
    EXPECT_EQ(texts.GetText(L::English, "ok"), "One");
    EXPECT_EQ(texts.GetText(L::Spanish, "ok"), "Uno");
}

// A screen may ask for the same missing text each frame, so the answer stays the same while the
// warning comes once. A failed TryGetText leaves its output as it was.
TEST_F(TextsContainerTest, UnknownCodeShowsKeyNotFoundAndWarnsOnce) {
    const TextsContainer texts("Code,English\ntitle,Title\n");
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(texts.GetText(L::English, "default_username"), "default_username Key Not Found");
    }
    EXPECT_EQ(CountLines(log, "[Localization] WARNING: text code 'default_username' not found"), 1);
    std::string out = "untouched";
    EXPECT_FALSE(texts.TryGetText(L::English, "default_username", out));
    EXPECT_EQ(out, "untouched");
}

struct FallbackCase {
    const char* name;
    const char* table;
    L asked;
    const char* expected;
};

// A language without a column gets English if the table has it, even when another column comes
// first, and the first language otherwise: German over Spanish and English gives "Hello", over
// Spanish and French "Hola".
TEST_F(TextsContainerTest, LanguageWithoutAColumnFallsBack) {
    const std::vector<FallbackCase> cases = {
        {"to English", "Code,Spanish,English\nhi,Hola,Hello\n", L::German, "Hello"},
        {"to the first language", "Code,Spanish,French\nhi,Hola,Salut\n", L::German, "Hola"},
        {"out-of-range value", "Code,Spanish,English\nhi,Hola,Hello\n", static_cast<L>(99), "Hello"},
        {"own column wins", "Code,Spanish,English\nhi,Hola,Hello\n", L::Spanish, "Hola"},
        {"no languages at all", "Code,Notes\nhi,x\n", L::English, "hi Key Not Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextsContainer texts(c.table);
        EXPECT_EQ(texts.GetText(c.asked, "hi"), c.expected);
        std::string out;
        // TryGetText does not fall back, so it succeeds just where the asked language has its own
        // column: true for Spanish, false for German.
        EXPECT_EQ(texts.TryGetText(c.asked, "hi", out), texts.HasLanguage(c.asked));
    }
    // The fallback is reported once per language, not on every look-up.
    const TextsContainer texts("Code,English\nhi,Hello\n");
    // The tables above left fallback warnings in the same log, which would spoil the count of one.
    log.Clear();
    texts.GetText(L::German, "hi");
    texts.GetText(L::German, "hi");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("'German'"));
}

// One table with what must survive its loading: the languages in order, some exact texts, and a
// fragment of the warning.
struct BadTableCase {
    const char* name;
    std::string table;
    std::vector<L> languages;
    std::vector<std::tuple<L, const char*, const char*>> texts;  // language, code, expected exact text
    const char* warning;                                         // a warning expected, or null for none
};

// A header without data lines registers no language, while a short line costs just its missing
// cells: the line "hi" alone has no text, yet both languages remain for "bye".
TEST_F(TextsContainerTest, MalformedTablesAreReadOrSkippedWithAWarning) {
    // The BOM literal is split before "Code" because C is a hex digit and would be read into the
    // escape. In the last two tables, a line whose first cell is empty draws no warning, but one
    // with a filled first cell and an empty code does.
    const std::vector<BadTableCase> cases = {
        {"empty", "", {}, {}, "no data lines"},
        {"header only", "Code,English,Spanish\n", {}, {}, "no data lines"},
        {"no code column", "Key,English\nhi,Hello\n", {}, {}, "no 'Code' column"},
        {"BOM before header", "\xEF\xBB\xBF" "Code,English\nhi,Hello\n", {L::English}, {{L::English, "hi", "Hello"}},
         nullptr},
        {"CRLF", "Code,English,Spanish\r\nhi,Hello,Hola\r\nbye,Bye,Adi\xC3\xB3s\r\n", {L::English, L::Spanish},
         {{L::Spanish, "bye", "Adi\xC3\xB3s"}, {L::English, "hi", "Hello"}}, nullptr},
        {"short row", "Code,English,Spanish\nhi,Hello\nbye,Bye,Adios\n", {L::English, L::Spanish},
         {{L::English, "hi", "Hello"}, {L::Spanish, "bye", "Adios"}}, "text_code 'hi' has no Spanish text"},
        {"short first row keeps later columns", "Code,English,Spanish\nhi\nbye,Bye,Adios\n",
         {L::English, L::Spanish}, {{L::Spanish, "bye", "Adios"}}, "text_code 'hi' has no English text"},
        {"empty cells stay empty texts", "Code,English,Spanish\nhi,,\n", {L::English, L::Spanish},
         {{L::English, "hi", ""}, {L::Spanish, "hi", ""}}, nullptr},
        {"long row", "Code,English\nhi,Hello,extra,cells\n", {L::English}, {{L::English, "hi", "Hello"}}, nullptr},
        // An unbalanced quote glues every cell before it into one: the commas there have an odd number
        // of quotes after them.
        {"unbalanced quote", "Code,English,Spanish\nhi,\"Hello, there,Hola\n", {L::English, L::Spanish},
         {{L::English, "hi,\"Hello", " there"}, {L::Spanish, "hi,\"Hello", "Hola"}}, nullptr},
        {"numbers read back as text", "Code,English\nten,10\nhalf,0.5\n", {L::English},
         {{L::English, "ten", "10"}, {L::English, "half", "0.5"}}, nullptr},
        {"code column not first", "Notes,Code,English\nn,hi,Hello\n,skipped,line\n", {L::English},
         {{L::English, "hi", "Hello"}}, nullptr},
        {"empty code in a later code column", "Notes,Code,English\nn,,Hello\n", {L::English}, {},
         "without a code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases, and a warning from the one before would be counted here.
        log.Clear();
        const TextsContainer texts(c.table);
        EXPECT_EQ(texts.GetLanguages(), c.languages);
        for (const auto& [language, code, expected] : c.texts) {
            std::string out;
            EXPECT_TRUE(texts.TryGetText(language, code, out)) << code;
            EXPECT_EQ(out, expected);
        }
        // Checked before the look-up of "nope" below, since an unknown code adds a warning of its
        // own and the count would no longer be 0.
        if (c.warning != nullptr) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
        }
        // Whatever was loaded, a look-up never fails.
        EXPECT_EQ(texts.GetText(L::English, "nope"), "nope Key Not Found");
    }
}

// Spanish has a column here, so the fallback for absent languages does not apply: the missing cell
// gives "Key Not Found" instead of the English text.
TEST_F(TextsContainerTest, RaggedCodeFallsToKeyNotFoundOnlyInItsLanguage) {
    const TextsContainer texts("Code,English,Spanish\nhi,Hello\n");
    EXPECT_EQ(texts.GetText(L::English, "hi"), "Hello");
    EXPECT_EQ(texts.GetText(L::Spanish, "hi"), "hi Key Not Found");
    EXPECT_EQ(texts.GetCodeCount(L::Spanish), 0);
}

// FormatText turns a complete "<br>" into a carriage return and line feed and leaves other tags
// and an unfinished "<br" alone. ExpandLineBreaks handles the two-character sequences for n and r,
// and others such as the one for a tab stay as written.
TEST(TextsContainerFormat, BreaksAndEscapes) {
    EXPECT_EQ(TextsContainer::FormatText("one<br>two<br><br>"), "one\r\ntwo\r\n\r\n");
    EXPECT_EQ(TextsContainer::FormatText("<b>bold</b> <br"), "<b>bold</b> <br");
    EXPECT_EQ(TextsContainer::ExpandLineBreaks("Hello\\nworld"), "Hello\nworld");
    // A doubled backslash is not an escape for one: the first is kept and the second joins the n
    // to make a line break. The lone backslash at the end has nothing to join and stays.
    EXPECT_EQ(TextsContainer::ExpandLineBreaks("a\\rb\\\\nc\\"), "a\rb\\\nc\\");
    EXPECT_EQ(TextsContainer::ExpandLineBreaks("\\t stays"), "\\t stays");
}

}  // namespace
}  // namespace Orvanta
