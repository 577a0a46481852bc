/*
 * Parses CSV tables into one code-to-text map per language and answers look-ups from them.
 * ReadTable does the parsing for both the constructor and Merge, which folds further tables into
 * the texts already held. Look-ups go through FindLanguage for an exact match or ResolveLanguage
 * for the fallback. The first text stored for a code wins, both within a table and across merges,
 * so the order of merging matters.
 */
#include "localization/TextsContainer.h"

#include <optional>

#include "engine/Log.h"
#include "localization/CSVReader.h"

namespace Orvanta {

namespace {

constexpr std::string_view CODE_COLUMN = "Code";

void WarnDuplicated(std::string_view code) {
    engine::Log::Warning("[TextContainer] WARNING: Duplicated text_code '" + std::string(code) + "'");
}

}  // namespace

TextsContainer::TextsContainer(std::string_view table) : texts_(ReadTable(table)) {}

TextsContainer::LanguageTexts TextsContainer::ReadTable(std::string_view table) {
    LanguageTexts result;
    const auto rows = CSVReader::Read(table);
    if (rows.empty()) {
        engine::Log::Warning("[TextContainer] WARNING: text table has no data lines");
        return result;
    }

    // Columns come from the header row rather than from the first data line: a short first line must
    // not drop whole languages.
    const CSVColumns& columns = rows.front().Columns();
    // Without this column no line could be keyed, so the whole table is given up and the result
    // stays empty.
    if (!columns.index.contains(CODE_COLUMN)) {
        engine::Log::Warning("[TextContainer] WARNING: text table has no 'Code' column");
        return result;
    }

    struct LanguageColumn {
        std::size_t column;
        std::string_view name;
        std::size_t slot;
    };
    std::vector<LanguageColumn> languageColumns;
    // Pairs each language column with its place in the result, since other columns may lie
    // between. With the header Code, Notes, English, Spanish, column 1 is skipped, English gets
    // column 2 and slot 0, and Spanish gets column 3 and slot 1. The slot is taken from the size
    // before the new map is appended.
    for (std::size_t i = 1; i < columns.names.size(); ++i) {
        const auto language = LanguageFromName(columns.names[i]);
        if (!language) continue;
        languageColumns.push_back({i, columns.names[i], result.size()});
        result.emplace_back(*language, TextMap{});
    }

    std::set<std::string, std::less<>> seen;
    for (const auto& row : rows) {
        const CSVValue* codeCell = row.Find(CODE_COLUMN);
        if (codeCell == nullptr) {
            engine::Log::Warning("[TextContainer] WARNING: skipped a text line without a code");
            continue;
        }
        std::string code = CSVReader::ToText(*codeCell);
        if (code.empty()) {
            engine::Log::Warning("[TextContainer] WARNING: skipped a text line without a code");
            continue;
        }
        // A repeated code drops its whole line, so even a language that the first line left
        // without a text does not get one from the second.
        if (!seen.insert(code).second) {
            WarnDuplicated(code);
            continue;
        }
        for (const auto& lc : languageColumns) {
            // A line shorter than the header has no cell here. Nothing is stored, so GetText later
            // reports the code as not found in this language.
            if (lc.column >= row.Size()) {
                engine::Log::Warning("[TextContainer] WARNING: text_code '" + code + "' has no " +
                                     std::string(lc.name) + " text");
                continue;
            }
            result[lc.slot].second.emplace(code, CSVReader::ToText(row.Value(lc.column)));
        }
    }
    return result;
}

void TextsContainer::Merge(std::string_view table) {
    // Duplicates inside the incoming table are already settled by ReadTable; the loop below deals
    // only with codes held from earlier tables. If English already has PLAY and the new table
    // brings PLAY in English and French, the English text is kept with a warning, while French, if
    // new, is appended with its full map.
    for (auto& [language, incoming] : ReadTable(table)) {
        TextMap* existing = nullptr;
        for (auto& [held, map] : texts_) {
            if (held == language) existing = &map;
        }
        if (existing == nullptr) {
            texts_.emplace_back(language, std::move(incoming));
            continue;
        }
        for (auto& [code, text] : incoming) {
            if (existing->contains(code)) {
                WarnDuplicated(code);
            } else {
                existing->emplace(code, std::move(text));
            }
        }
    }
}

std::vector<SystemLanguage> TextsContainer::GetLanguages() const {
    std::vector<SystemLanguage> languages;
    languages.reserve(texts_.size());
    for (const auto& entry : texts_) languages.push_back(entry.first);
    return languages;
}

bool TextsContainer::HasLanguage(SystemLanguage language) const { return FindLanguage(language) != nullptr; }

const TextsContainer::TextMap* TextsContainer::FindLanguage(SystemLanguage language) const {
    for (const auto& [held, map] : texts_) {
        if (held == language) return &map;
    }
    return nullptr;
}

// Returns null only when no language is loaded at all. Otherwise the result is the exact map, the
// English one or the first one.
const TextsContainer::TextMap* TextsContainer::ResolveLanguage(SystemLanguage language) const {
    if (const TextMap* map = FindLanguage(language)) return map;
    if (texts_.empty()) return nullptr;
    const TextMap* english = FindLanguage(SystemLanguage::English);
    const SystemLanguage fallback = english != nullptr ? SystemLanguage::English : texts_.front().first;
    // The insert succeeds only the first time a language is seen, which limits the warning to one
    // per missing language.
    if (reportedLanguages_.insert(language).second) {
        engine::Log::Warning("[Localization] WARNING: no texts in '" + std::string(LanguageName(language)) +
                             "', showing '" + std::string(LanguageName(fallback)) + "'");
    }
    return english != nullptr ? english : &texts_.front().second;
}

// The fallback works per language, not per code: a code missing from an existing Spanish map is
// not looked up in English, and HELLO comes back as "HELLO Key Not Found".
std::string TextsContainer::GetText(SystemLanguage language, std::string_view code) const {
    if (const TextMap* map = ResolveLanguage(language)) {
        if (auto it = map->find(code); it != map->end()) return it->second;
    }
    if (!reportedCodes_.contains(code)) {
        reportedCodes_.emplace(code);
        engine::Log::Warning("[Localization] WARNING: text code '" + std::string(code) + "' not found");
    }
    return std::string(code) + " Key Not Found";
}

// On failure the output argument keeps its former value.
bool TextsContainer::TryGetText(SystemLanguage language, std::string_view code, std::string& text) const {
    const TextMap* map = FindLanguage(language);
    if (map == nullptr) return false;
    auto it = map->find(code);
    if (it == map->end()) return false;
    text = it->second;
    return true;
}

int TextsContainer::GetCodeCount(SystemLanguage language) const {
    const TextMap* map = FindLanguage(language);
    return map == nullptr ? 0 : static_cast<int>(map->size());
}

std::string TextsContainer::FormatText(std::string_view text) {
    constexpr std::string_view BR = "<br>";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Near the end substr returns fewer characters than asked for, so the comparison fails
        // without reading past the text. Four characters become two, so the reserved size is
        // enough.
        if (text.substr(i, BR.size()) == BR) {
            out += "\r\n";
            i += BR.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string TextsContainer::ExpandLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another letter, is copied as it stands. There is
        // no escape for the backslash itself: two of them followed by n give one backslash and a
        // line break.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
            out += text[i + 1] == 'n' ? '\n' : '\r';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace Orvanta
