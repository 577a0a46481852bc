/*
 * Finds the language name and the model name from what the platform offers: SDL's locale list, the
 * environment variables and two text files under /sys. SystemLanguageName picks one locale string
 * and hands it to LanguageNameFromLocale, which lowers it, splits it into language and remainder
 * and looks the language up. Nothing is kept between calls, so each call reads its sources again.
 * A source that is missing or empty passes the question to the next one, and a fixed name ends the
 * chain.
 */
#include "engine/backend/sdl/Device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "engine/FileRead.h"

namespace engine::sdl {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be as plain char.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Gives an empty string when the file cannot be read, which DeviceModel treats like an empty file.
// Without a newline, find gives npos and substr keeps the whole text.
std::string FirstLine(const char* path) {
    const std::optional<std::string> text = ReadRegularFile(path, MAX_TEXT_FILE_BYTES);
    if (!text) return {};
    std::string line = text->substr(0, text->find('\n'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

}  // namespace

std::string LanguageNameFromLocale(std::string_view locale) {
    // "ll_CC.charset@modifier" or "ll-Script-CC".
    std::string tag = Lower(locale.substr(0, locale.find_first_of(".@")));
    std::replace(tag.begin(), tag.end(), '-', '_');
    // The charset is already cut off here, so "C.UTF-8" arrives as "c".
    if (tag.empty() || tag == "c" || tag == "posix") return "English";
    // "pt-BR" is "pt_br" by now: lang "pt", rest "br". A bare "pt" leaves rest empty.
    std::string lang = tag.substr(0, tag.find('_'));
    std::string rest = tag.size() > lang.size() ? tag.substr(lang.size() + 1) : "";
    // Only Chinese looks at script and region: "zh_TW" gives ChineseTraditional, "zh_SG"
    // ChineseSimplified and plain "zh" Chinese.
    if (lang == "zh") {
        bool traditional = rest.find("hant") != std::string::npos || rest.find("tw") != std::string::npos ||
                           rest.find("hk") != std::string::npos || rest.find("mo") != std::string::npos;
        bool simplified = rest.find("hans") != std::string::npos || rest.find("cn") != std::string::npos ||
                          rest.find("sg") != std::string::npos;
        return traditional ? "ChineseTraditional" : simplified ? "ChineseSimplified" : "Chinese";
    }
    // Several codes may share a name: "iw" and "in" are the older codes for Hebrew and Indonesian.
    static const struct {
        const char* code;
        const char* name;
    } kNames[] = {
        {"af", "Afrikaans"}, {"ar", "Arabic"},    {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"},   {"cs", "Czech"},     {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},
        {"et", "Estonian"},  {"fo", "Faroese"},   {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
        {"el", "Greek"},     {"he", "Hebrew"},    {"iw", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
        {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},  {"ja", "Japanese"},   {"ko", "Korean"},
        {"lv", "Latvian"},   {"lt", "Lithuanian"}, {"no", "Norwegian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},
        {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sh", "SerboCroatian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},
        {"sl", "Slovenian"}, {"es", "Spanish"},   {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
        {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"hi", "Hindi"},
    };
    for (const auto& n : kNames)
        if (lang == n.code) return n.name;
    return "Unknown";
}

std::string SystemLanguageName() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string tag;
        // SDL ends the list with an entry whose language is null, so the first entry may already
        // be that end.
        if (locales[0].language) {
            tag = locales[0].language;
            if (locales[0].country) tag += std::string("_") + locales[0].country;
        }
        // The strings belong to the list, so tag has to hold its copy before this call.
        SDL_free(locales);
        if (!tag.empty()) return LanguageNameFromLocale(tag);
    }
    // Strongest first, as POSIX ranks them; a variable that is set but empty is passed over.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return LanguageNameFromLocale(v);
    return "English";
}

std::string DeviceModel() {
    std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    std::string model = vendor.empty() ? product : product.empty() ? vendor : vendor + " " + product;
    return model.empty() ? "Desktop" : model;
}

}  // namespace engine::sdl
