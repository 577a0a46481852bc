#pragma once
// All loaded texts: for each language (in order of first appearance) a map from text code to text.
// Tables are read with CSVReader: a "Code" column holds the codes, every other column headed with a
// language name (exact case, never the first column) holds that language's texts.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "localization/SystemLanguage.h"

namespace Orvanta {

class TextsContainer {
public:
    using TextMap = std::map<std::string, std::string, std::less<>>;
    using LanguageTexts = std::vector<std::pair<SystemLanguage, TextMap>>;

    TextsContainer() = default;
    // Reads one table (its CSV text).
    explicit TextsContainer(std::string_view table);

    // Adds a table's texts. A code a language already holds keeps its first text, with the warning
    // "[TextContainer] WARNING: Duplicated text_code '<code>'".
    void Merge(std::string_view table);

    std::vector<SystemLanguage> GetLanguages() const;
    bool HasLanguage(SystemLanguage language) const;

    // Never fails. A language without a column falls back to English, then to the first language;
    // an unknown code yields code + " Key Not Found", warned about once per code.
    std::string GetText(SystemLanguage language, std::string_view code) const;
    // Exact look-up in that language only; no fallback and no warning.
    bool TryGetText(SystemLanguage language, std::string_view code, std::string& text) const;
    // Number of codes of that language; 0 for a language without a column.
    int GetCodeCount(SystemLanguage language) const;

    // Every "<br>" replaced by CR LF.
    static std::string FormatText(std::string_view text);
    // The two-character sequences \n and \r turned into a line break and a carriage return, as a text
    // field shows them.
    static std::string ExpandLineBreaks(std::string_view text);

    // One table read on its own: its languages in column order, each with its code map.
    static LanguageTexts ReadTable(std::string_view table);

private:
    const TextMap* FindLanguage(SystemLanguage language) const;
    const TextMap* ResolveLanguage(SystemLanguage language) const;

    LanguageTexts texts_;
    // Warn-once memory of GetText, so that a text looked up every frame logs one line, not thousands.
    mutable std::set<std::string, std::less<>> reportedCodes_;
    mutable std::set<SystemLanguage> reportedLanguages_;
};

}  // namespace Orvanta
