// g++ 12 reports a false maybe-uninitialized inside std::regex's std::function members when optimising
// with the sanitizers on; the regex here is only the reference the scanner is checked against.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "localization/CSVReader.h"

namespace Orvanta {
namespace {

// Splits like a regex split: the pieces between matches, empty ones included, the remainder always.
std::vector<std::string> RegexSplit(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        pieces.push_back(text.substr(start, at - start));
        start = at + static_cast<std::size_t>(it->length());
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> ToStrings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

TEST(CSVReaderSplit, CellsMatchTheQuoteAwareRegex) {
    const std::regex cellSeparator(R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))");
    const std::vector<std::string> lines = {
        "",
        ",",
        ",,",
        "a",
        "a,b,c",
        "a,,c,",
        ",a",
        R"(code,"hello, world",x)",
        R"(code,""twice, quoted"",x)",
        R"("a","b","c")",
        R"(a,"b,c)",            // unbalanced: the comma inside the open quote is not a separator
        R"(a,b"c,d)",           // unbalanced in the middle of a cell
        R"("""",",",""",""")",
        R"(x,say "hi",y)",      // quotes inside a cell, balanced
        R"(x,"a,b","c,d",e)",
        R"(",",",",",")",
        R"(a"b"c,d"e,f"g,h)",
        R"(""",""",""")",
        R"(tail,")",
        R"(",lead)",
        "spaces , around ,\t tabs",
        "\xC3\xA9t\xC3\xA9,\"caf\xC3\xA9, cr\xC3\xA8me\",fin",  // UTF-8 text passes through unchanged
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ToStrings(CSVReader::SplitCells(line)), RegexSplit(line, cellSeparator));
    }
}

TEST(CSVReaderSplit, LinesMatchTheSeparatorRegex) {
    const std::regex lineSeparator("\r\n|\n\r|\n|\r");
    const std::vector<std::string> texts = {
        "", "a", "a\r\nb", "a\n\rb", "a\nb", "a\rb", "a\r\n\r\nb", "a\n\r\nb", "a\r\rb", "a\n\nb",
        "a\r\n\rb", "\r\n", "\n\r\n\r", "a\r\n", "\nab\r", "a\r\n\n\r\r\nb",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(ToStrings(CSVReader::SplitLines(text)), RegexSplit(text, lineSeparator));
    }
}

TEST(CSVReaderSplit, LongLineWithManyQuotesIsLinear) {
    // A backtracking regex on this line overflows the stack or takes ages; the scanner is one pass.
    std::string line;
    for (int i = 0; i < 200000; ++i) line += i % 3 == 0 ? "\"," : "x,";
    const auto cells = CSVReader::SplitCells(line);
    EXPECT_GT(cells.size(), 1u);
    std::size_t total = cells.size() - 1;  // separators
    for (auto c : cells) total += c.size();
    EXPECT_EQ(total, line.size());
}

struct TypingCase {
    const char* cell;
    CSVValue expected;
};

TEST(CSVReaderTyping, IntThenFloatThenText) {
    const std::vector<TypingCase> cases = {
        {"42", std::int32_t{42}},
        {" 42 ", std::int32_t{42}},
        {"\t3\n", std::int32_t{3}},
        {"+7", std::int32_t{7}},
        {"-0", std::int32_t{0}},
        {"007", std::int32_t{7}},
        {"2147483647", std::int32_t{2147483647}},
        {"-2147483648", std::int32_t{-2147483647 - 1}},
        {"2147483648", 2147483648.f},  // too big for an int: a float
        {"1.5", 1.5f},
        {" -1.25 ", -1.25f},
        {"+.5", .5f},
        {"5.", 5.f},
        {"-.5", -.5f},
        {"1e3", 1000.f},
        {"2.5E-2", 0.025f},
        {"1e+2", 100.f},
        {"1e50", std::string("1e50")},  // beyond the float range: stays text
        {"1,5", std::string("1,5")},
        {"1 000", std::string("1 000")},
        {"1.5.2", std::string("1.5.2")},
        {"1e", std::string("1e")},
        {"e5", std::string("e5")},
        {".", std::string(".")},
        {"-", std::string("-")},
        {"+-1", std::string("+-1")},
        {"inf", std::string("inf")},
        {"NaN", std::string("NaN")},
        {"Infinity", std::string("Infinity")},
        {"0x10", std::string("0x10")},
        {"12abc", std::string("12abc")},
        {"", std::string("")},
        {"  ", std::string("  ")},
        {" Hello ", std::string(" Hello ")},  // text keeps its spaces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.cell)));
        const CSVValue got = CSVReader::ParseValue(c.cell);
        ASSERT_EQ(got.index(), c.expected.index());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(CSVReaderTyping, TextFormOfValues) {
    EXPECT_EQ(CSVReader::ToText(CSVValue{std::int32_t{-12}}), "-12");
    EXPECT_EQ(CSVReader::ToText(CSVValue{1.5f}), "1.5");
    EXPECT_EQ(CSVReader::ToText(CSVValue{std::string("hi")}), "hi");
}

const std::string& Text(const CSVRow& row, std::string_view column) {
    const CSVValue* v = row.Find(column);
    EXPECT_NE(v, nullptr) << column;
    static const std::string none = "<missing>";
    if (v == nullptr || !std::holds_alternative<std::string>(*v)) return none;
    return std::get<std::string>(*v);
}

TEST(CSVReaderRead, RowsFollowTheHeaders) {
    const auto rows = CSVReader::Read(
        "Code,English,Spanish,Notes\n"
        "title,\"Hello, sailor\",\"\"Hola\"\",note\n"
        "\n"
        ",orphan,line\n"
        "count,10,1.5,say \"hi\" twice\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Size(), 4u);
    EXPECT_EQ(rows[0].ColumnName(0), "Code");
    EXPECT_EQ(Text(rows[0], "Code"), "title");
    EXPECT_EQ(Text(rows[0], "English"), "Hello, sailor");  // one cell, outer quotes gone
    EXPECT_EQ(Text(rows[0], "Spanish"), "Hola");           // two quotes on each side: all four gone
    EXPECT_EQ(*rows[1].Find("English"), CSVValue{std::int32_t{10}});
    EXPECT_EQ(*rows[1].Find("Spanish"), CSVValue{1.5f});
    EXPECT_EQ(Text(rows[1], "Notes"), "say \"hi\" twice");  // inner quotes stay
    EXPECT_EQ(rows[1].Find("Missing"), nullptr);
}

TEST(CSVReaderRead, HeadersShortRowsAndRepeats) {
    const auto rows = CSVReader::Read("Code,\"English\",A,A\r\nk1,x\r\nk2,x,first,second,extra\r\n");
    ASSERT_EQ(rows.size(), 2u);
    // Header cells keep their quotes; a short row has only the columns it reaches.
    EXPECT_EQ(rows[0].Size(), 2u);
    EXPECT_TRUE(rows[0].Contains("\"English\""));
    EXPECT_FALSE(rows[0].Contains("A"));
    // A repeated header keeps the later value at its first place; cells beyond the headers are dropped.
    ASSERT_EQ(rows[1].Size(), 3u);
    EXPECT_EQ(rows[1].ColumnName(2), "A");
    EXPECT_EQ(Text(rows[1], "A"), "second");
}

struct ReadCase {
    const char* name;
    std::string data;
    std::size_t rows;
    const char* firstHeader;  // name of the first column of the first row, if any
};

TEST(CSVReaderRead, MalformedInputNeverBreaks) {
    const std::vector<ReadCase> cases = {
        {"empty", "", 0, nullptr},
        {"header only", "Code,English", 0, nullptr},
        {"header and newline", "Code,English\n", 0, nullptr},
        {"BOM before header", "\xEF\xBB\xBF" "Code,English\nk,v", 1, "Code"},
        {"BOM only", "\xEF\xBB\xBF", 0, nullptr},
        {"BOM not at start stays", "Code,English\n\xEF\xBB\xBFk,v", 1, "Code"},
        {"CRLF", "Code,English\r\nk,v\r\nk2,v2\r\n", 2, "Code"},
        {"LF CR", "Code,English\n\rk,v\n\r", 1, "Code"},
        {"unbalanced quote", "Code,English\nk,\"open, never closed\nk2,v", 2, "Code"},
        {"only quotes", "\"\"\"\n\"\"\n\"", 2, "\"\"\""},
        {"ragged", "Code,English,Spanish\nk\nk2,a,b,c,d\n", 2, "Code"},
        {"empty cells", "Code,English,Spanish\nk,,\n,,\n", 1, "Code"},
        {"empty header", "\nk,v\n", 1, ""},
        {"nul bytes", std::string("Code,English\nk,a\0b\n", 18), 1, "Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = CSVReader::Read(c.data);
        EXPECT_EQ(rows.size(), c.rows);
        if (c.firstHeader != nullptr && !rows.empty()) {
            ASSERT_GE(rows[0].Size(), 1u);
            EXPECT_EQ(rows[0].ColumnName(0), c.firstHeader);
        }
    }
}

TEST(CSVReaderRead, NulByteKeptInsideText) {
    const auto rows = CSVReader::Read(std::string("Code,English\nk,a\0b\n", 18));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0], "English"), std::string("a\0b", 3));
}

}  // namespace
}  // namespace Orvanta
