#pragma once
// Facts about the machine for Application::device(): the system language, the memory, a model name.
#include <string>
#include <string_view>

namespace engine::sdl {

// The language name (as the text tables name their columns: "English", "Spanish", "ChineseTraditional")
// of a locale such as "es_ES.UTF-8", "pt-BR" or "zh_Hant_TW"; "English" for the C/POSIX locale and
// "Unknown" for a language the game has no name for.
std::string LanguageNameFromLocale(std::string_view locale);

// The user's preferred language (SDL's preferred locales, else LANG and friends).
std::string SystemLanguageName();

// The machine's vendor and product when the firmware tells, else "Desktop".
std::string DeviceModel();

}  // namespace engine::sdl
