/*
 * Chooses the display language and looks up texts in it. Awake settles on a language, merges the
 * text tables into _texts, and only then checks that choice against the languages the tables hold.
 * Preferences, resources and device data are reached through a replaceable LocalizationPlatform,
 * whose functions may be empty and are tested before each call.
 */
#include "localization/Localization.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"

namespace Orvanta {

namespace {

// Built on first use, so the defaults are in place even if SetPlatform is never called.
LocalizationPlatform& Platform() {
    static LocalizationPlatform platform = Localization::DefaultPlatform();
    return platform;
}

std::string Name(SystemLanguage language) { return std::string(LanguageName(language)); }

}  // namespace

// Call before Awake if the stored language and the tables are to come from the new platform.
void Localization::SetPlatform(LocalizationPlatform platform) { Platform() = std::move(platform); }

LocalizationPlatform Localization::DefaultPlatform() {
    LocalizationPlatform platform;
    platform.getInt = [](std::string_view key) -> std::optional<int> {
        // HasKey tells a missing preference from a stored 0, which is passed on as a value.
        if (!engine::Prefs::HasKey(key)) return std::nullopt;
        return engine::Prefs::GetInt(key);
    };
    platform.setInt = [](std::string_view key, int value) { engine::Prefs::SetInt(key, value); };
    platform.loadText = [](const std::string& name) { return engine::Resources::LoadText(name); };
    platform.deviceLanguage = [] { return engine::Application::device().systemLanguage; };
    // The game adds its analytics event for a chosen language (languageChosen) when it starts.
    return platform;
}

void Localization::Awake() {
    Singleton<Localization>::Awake();

    const auto& platform = Platform();
    std::optional<SystemLanguage> stored;
    if (platform.getInt) {
        if (auto value = platform.getInt(iPP_language_________)) {
            // A number that matches no language leaves stored empty, so it is handled like a
            // missing preference after the warning.
            stored = LanguageFromValue(*value);
            if (!stored) {
                engine::Log::Warning("[Localization] WARNING: stored language " + std::to_string(*value) +
                                     " is not a language");
            }
        }
    }
    language_ = stored ? *stored : GetSystemLanguage();

    for (const auto& name : textsResources) {
        std::optional<std::string> table = platform.loadText ? platform.loadText(name) : std::nullopt;
        if (!table) {
            engine::Log::Warning("[Localization] WARNING: text table '" + name + "' not found");
            // A missing table costs only its own texts; the remaining names are still loaded.
            continue;
        }
        _texts.Merge(*table);
    }
    _languages = _texts.GetLanguages();

    // A stored or device language may have no column (an older table, a hand-edited preference):
    // show a language the tables have rather than a screen of missing texts. The stored choice is kept.
    if (!_languages.empty() && GetLanguageIdx(language_) < 0) {
        // English wins if the tables have it, otherwise their first language: tables with only
        // French and German, in that order, give French.
        const SystemLanguage fallback =
            GetLanguageIdx(SystemLanguage::English) >= 0 ? SystemLanguage::English : _languages.front();
        engine::Log::Warning("[Localization] WARNING: no texts in '" + Name(language_) + "', using '" +
                             Name(fallback) + "'");
        // Assigned directly because SetLanguage would overwrite the preference and invoke
        // OnChangeLanguage.
        language_ = fallback;
    }
}

SystemLanguage Localization::GetSystemLanguage() const {
    const auto& platform = Platform();
    const std::string device = platform.deviceLanguage ? platform.deviceLanguage() : std::string();
    if (auto language = LanguageFromName(device); language && GetLanguageIdx(*language) >= 0) return *language;
    return SystemLanguage::English;
}

// The field is set before the event, so listeners that call GetText already read the new language.
// The preference is written after them. lang is not checked against _languages.
void Localization::SetLanguage(SystemLanguage lang) {
    language_ = lang;
    OnChangeLanguage.Invoke();
    const auto& platform = Platform();
    if (platform.setInt) platform.setInt(iPP_language_________, LanguageValue(lang));
    if (platform.languageChosen) platform.languageChosen(LanguageName(lang));
}

int Localization::GetLanguageIdx(SystemLanguage lang) const {
    auto it = std::find(_languages.begin(), _languages.end(), lang);
    return it == _languages.end() ? -1 : static_cast<int>(it - _languages.begin());
}

// Wraps at both ends. With 3 languages, stepping back from index 0 gives -1, raised to 2; stepping
// on from 2 gives 3, and 3 % 3 is 0. A current language outside the list counts as index -1, so a
// step forward lands on the first one.
void Localization::StepLanguage(int step) {
    const int count = static_cast<int>(_languages.size());
    if (count == 0) return;  // no tables: nothing to cycle through
    int index = GetLanguageIdx(language_) + step;
    while (index < 0) index += count;
    SetLanguage(_languages[static_cast<std::size_t>(index % count)]);
}

void Localization::NextLanguage() { StepLanguage(1); }
void Localization::PrevLanguage() { StepLanguage(-1); }

std::string Localization::GetText(std::string_view code) const { return _texts.GetText(language_, code); }

std::string Localization::GetText(SystemLanguage lang, std::string_view code) const {
    return _texts.GetText(lang, code);
}

}  // namespace Orvanta
