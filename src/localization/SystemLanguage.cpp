/*
 * Converts languages to and from their names and stored numbers, using the enum value as the index
 * into one name table.
 */
#include "localization/SystemLanguage.h"

#include <array>

namespace Orvanta {

namespace {

// The order must match the enum: index 10 is "English" and English is 10. The array size is fixed,
// so a name left out still compiles, shifts those after it and leaves an empty last entry.
constexpr std::array<std::string_view, SYSTEM_LANGUAGE_COUNT> NAMES = {
    "Afrikaans",  "Arabic",     "Basque",    "Belarusian", "Bulgarian", "Catalan",       "Chinese",
    "Czech",      "Danish",     "Dutch",     "English",    "Estonian",  "Faroese",       "Finnish",
    "French",     "German",     "Greek",     "Hebrew",     "Hungarian", "Icelandic",     "Indonesian",
    "Italian",    "Japanese",   "Korean",    "Latvian",    "Lithuanian", "Norwegian",    "Polish",
    "Portuguese", "Romanian",   "Russian",   "SerboCroatian", "Slovak", "Slovenian",     "Spanish",
    "Swedish",    "Thai",       "Turkish",   "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Hindi", "Unknown",
};

}  // namespace

std::string_view LanguageName(SystemLanguage language) {
    const int value = static_cast<int>(language);
    // The check comes before the cast to an unsigned index, where a negative value would turn into
    // a huge one.
    if (value < 0 || value >= SYSTEM_LANGUAGE_COUNT) return {};
    return NAMES[static_cast<std::size_t>(value)];
}

std::optional<SystemLanguage> LanguageFromName(std::string_view name) {
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        if (NAMES[i] == name) return static_cast<SystemLanguage>(i);
    }
    return std::nullopt;
}

std::optional<SystemLanguage> LanguageFromValue(int value) {
    // Accepts 0 to 43; a stored 44 or -1 gives nothing rather than an enum value without a name.
    if (value < 0 || value >= SYSTEM_LANGUAGE_COUNT) return std::nullopt;
    return static_cast<SystemLanguage>(value);
}

}  // namespace Orvanta
