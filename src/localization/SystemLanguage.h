#pragma once
// The device's language list. The number is what the preferences store; the name is what a text table's
// header row and the per-language audio folders use, so both must stay exactly as they are.
#include <optional>
#include <string_view>

namespace Orvanta {

enum class SystemLanguage {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Hindi = 42,
    Unknown = 43,
};

inline constexpr int SYSTEM_LANGUAGE_COUNT = 44;

// "English" for SystemLanguage::English; "" for a value outside the list.
std::string_view LanguageName(SystemLanguage language);
// Exact, case-sensitive match against the names above ("English" yes, "english" no).
std::optional<SystemLanguage> LanguageFromName(std::string_view name);
// The language stored as this number, or nothing when the number is not one of the list.
std::optional<SystemLanguage> LanguageFromValue(int value);
constexpr int LanguageValue(SystemLanguage language) { return static_cast<int>(language); }

}  // namespace Orvanta
