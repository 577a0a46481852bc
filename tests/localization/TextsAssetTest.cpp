// Checks the packaged text table against the rules every table must keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "localization/CSVReader.h"
#include "localization/TextsContainer.h"

namespace Orvanta {
namespace {

// The environment variable wins over the directory compiled in; one that is set but empty counts
// as not set.
std::string AssetDir() {
    if (const char* env = std::getenv("KELVAST_ASSETS"); env != nullptr && *env != '\0') return env;
    return KELVAST_ASSET_DIR;
}

// Reads in binary mode so that line ends and UTF-8 bytes arrive as stored. A missing file records
// a failure but does not stop the test, which goes on with an empty text.
std::string ReadTexts() {
    std::ifstream in(AssetDir() + "/Texts.csv", std::ios::binary);
    EXPECT_TRUE(in.good()) << "no Texts.csv under " << AssetDir();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every piece from an opening to the next closing character: "{0:0}" placeholders, "<color=...>" tags.
std::multiset<std::string> Pieces(const std::string& text, char open, char close) {
    // A multiset ignores the order of the pieces but keeps their number, so a translation may move
    // a placeholder but not drop or repeat one.
    std::multiset<std::string> found;
    // The search goes on just after the opening character, not after the closing one, so an
    // opening inside a piece counts as well: "{a{b}" gives "{a{b}" and "{b}".
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t end = text.find(close, at);
        // An opening that is never closed takes the rest of the text as its piece, so a broken
        // placeholder differs from the intact one.
        found.insert(end == std::string::npos ? text.substr(at) : text.substr(at, end - at + 1));
    }
    return found;
}

// A code starts with a lower-case letter and goes on with lower-case letters, digits or
// underscores: "tutorial_step_0" passes, "Title" and "2_players" do not.
bool IsSnakeCase(const std::string& code) {
    if (code.empty() || code[0] < 'a' || code[0] > 'z') return false;
    for (char c : code) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

class TextsAsset : public testing::Test {
protected:
    // Keeps the raw text for building a TextsContainer and the parsed rows for looking at single
    // cells, which the container does not show by line.
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        table = ReadTexts();
        rows = CSVReader::Read(table);
    }
    void TearDown() override { engine::Log::SetEchoLevel(engine::LogLevel::Info); }

    std::string table;
    std::vector<CSVRow> rows;
};

TEST_F(TextsAsset, EveryCodeHasATextInEveryLanguageOnce) {
    // Has to exist before the container, because the warnings to be counted are raised while the
    // table loads.
    engine::LogCapture log;
    const TextsContainer texts(table);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "duplicated codes or short lines";

    const auto languages = texts.GetLanguages();
    ASSERT_GE(languages.size(), 2u);
    EXPECT_EQ(languages[0], SystemLanguage::English);
    EXPECT_EQ(languages[1], SystemLanguage::Spanish);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().ColumnName(0), "Code");
    // Every header is a language: a stray column would be silently ignored.
    EXPECT_EQ(rows.front().Columns().names.size(), languages.size() + 1);

    std::set<std::string> codes;
    for (const auto& row : rows) {
        ASSERT_EQ(row.Size(), languages.size() + 1) << "a line without a cell for every language";
        // A cell holds either text or a number; get_if returns null for the number, and the ASSERT
        // then stops the test before the pointer is used.
        const auto* code = std::get_if<std::string>(&row.Value(0));
        ASSERT_NE(code, nullptr) << "a code that reads as a number";
        EXPECT_TRUE(IsSnakeCase(*code)) << *code;
        EXPECT_TRUE(codes.insert(*code).second) << "duplicated " << *code;
        for (std::size_t i = 1; i < row.Size(); ++i) {
            const auto* text = std::get_if<std::string>(&row.Value(i));
            ASSERT_NE(text, nullptr) << *code << " reads as a number in " << row.ColumnName(i);
            EXPECT_FALSE(text->empty()) << *code << " is empty in " << row.ColumnName(i);
        }
    }
    // With every code loaded in every language, each count equals the number of distinct codes; a
    // language with one gap falls one short.
    for (auto language : languages) {
        EXPECT_EQ(texts.GetCodeCount(language), static_cast<int>(codes.size())) << LanguageName(language);
    }
}

// English in column 1 is the model for the columns from 2 on. Placeholders must match exactly
// apart from their order, whereas tags are compared by number, so "<b>x</b>" calls for two tags of
// some kind.
TEST_F(TextsAsset, TranslationsKeepPlaceholdersAndTags) {
    for (const auto& row : rows) {
        const std::string english = CSVReader::ToText(row.Value(1));
        for (std::size_t i = 2; i < row.Size(); ++i) {
            const std::string text = CSVReader::ToText(row.Value(i));
            const std::string where = CSVReader::ToText(row.Value(0)) + " in " + row.ColumnName(i);
            EXPECT_EQ(Pieces(text, '{', '}'), Pieces(english, '{', '}')) << where;
            EXPECT_EQ(Pieces(text, '<', '>').size(), Pieces(english, '<', '>').size()) << where;
        }
    }
}

TEST_F(TextsAsset, HoldsTheCodesTheGameLooksUp) {
    const TextsContainer texts(table);
    const char* required[] = {
        "default_username", "tutorial_step_0", "tutorial_step_1", "tutorial_step_2", "tutorial_step_3",
        "loading_progress", "language_name",   "win_title",       "lose_title",      "settings_title",
    };
    // Uses TryGetText, since GetText answers an unknown code with a "Key Not Found" text and a gap
    // would be harder to tell.
    for (const char* code : required) {
        for (auto language : texts.GetLanguages()) {
            std::string text;
            EXPECT_TRUE(texts.TryGetText(language, code, text)) << code << " in " << LanguageName(language);
        }
    }
    EXPECT_EQ(texts.GetText(SystemLanguage::Spanish, "default_username"), "Capit\xC3\xA1n");
}

// The codes the sources ask for: the argument of GetText / SetTextCode / SetText::Attach and
// textCode = "..." anywhere, and every snake_case literal of the scene builders (their labels take
// text codes). Each must have a text in every language of the table.
TEST_F(TextsAsset, HoldsEveryCodeTheSourcesUse) {
    namespace fs = std::filesystem;
    // The sources are expected beside the asset directory: assets in "/x/assets" lead to "/x/src".
    const fs::path src = fs::path(AssetDir()).parent_path() / "src";
    if (!fs::is_directory(src)) GTEST_SKIP() << "no source tree next to " << AssetDir();
    // Each of the three forms has its own capture group, so a match fills just one: textCode =
    // "play" fills the third. The Attach form stops at a semicolon or an earlier quote, which
    // keeps it within one statement.
    const std::regex call(R"re((?:GetText|SetTextCode)\(\s*"([a-z0-9_]+)"|Attach\([^;"]*,\s*"([a-z0-9_]+)"|textCode\s*=\s*"([a-z0-9_]+)")re");
    // Asks for at least one underscore, so "win_title" is taken and a plain word such as "play" is
    // not.
    const std::regex snake(R"re("([a-z]+(?:_[a-z0-9]+)+)")re");
    std::map<std::string, std::string> used;  // code -> a file that uses it
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        const std::string file = entry.path().lexically_relative(src).string();
        // emplace keeps the first file found for a code, so a failure names one user of it, not
        // all.
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            for (int g = 1; g <= 3; ++g)
                if ((*it)[g].matched) used.emplace((*it)[g].str(), file);
        // rfind from position 0 is a test for the prefix.
        if (file.rfind("app/scenes/", 0) == 0)
            for (std::sregex_iterator it(text.begin(), text.end(), snake), end; it != end; ++it) used.emplace((*it)[1].str(), file);
    }
    // Without this check an empty set would let the loop below pass with nothing tested.
    EXPECT_TRUE(used.count("default_username")) << "the scan found nothing: has the look-up been renamed?";
    const TextsContainer texts(table);
    for (const auto& [code, file] : used) {
        for (auto language : texts.GetLanguages()) {
            std::string found;
            EXPECT_TRUE(texts.TryGetText(language, code, found)) << code << " (" << file << ") in " << LanguageName(language);
        }
    }
}

}  // namespace
}  // namespace Orvanta
