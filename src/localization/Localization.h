#pragma once
// The current language and the game's texts. One instance lives for the whole run (a Singleton): the
// first Localization created registers itself as Instance(); a later one is neither registered nor
// destroyed.
//
// When created it reads the current language (the integer stored under "Language", else the device's
// language if the scene lists it, else English) and merges every table of textsResources in order.
// A language without texts in the tables falls back to English, then to the first table language, so
// a look-up never fails.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "framework/Singleton.h"
#include "localization/SystemLanguage.h"
#include "localization/TextsContainer.h"

namespace Orvanta {

// What the localisation needs from around it. The app points these at the engine's preferences and
// resources and at the game's analytics; tests substitute their own. Each hook may be left empty.
struct LocalizationPlatform {
    std::function<std::optional<int>(std::string_view key)> getInt;   // nothing when the key is absent
    std::function<void(std::string_view key, int value)> setInt;       // kept until the next flush
    std::function<std::optional<std::string>(const std::string& name)> loadText;  // a text resource
    std::function<std::string()> deviceLanguage;                       // a language name; "" if unknown
    std::function<void(std::string_view languageName)> languageChosen; // analytics of a language change
};

class Localization : public Singleton<Localization> {
public:
    static constexpr std::string_view iPP_language_________ = "Language";

    static void SetPlatform(LocalizationPlatform platform);
    // The engine's preferences, resources and device language; no analytics (the game adds that hook).
    static LocalizationPlatform DefaultPlatform();

    // Scene configuration, read when the component is created.
    std::vector<SystemLanguage> _languages;  // languages the device's language may be taken from
    std::vector<std::string> textsResources{"Texts"};

    // Raised on every SetLanguage.
    using ChangeLanguage = engine::Event<>;
    ChangeLanguage OnChangeLanguage;

    SystemLanguage language() const { return language_; }
    // After loading: the tables' languages in table order.
    const std::vector<SystemLanguage>& languages() const { return _languages; }
    const TextsContainer& texts() const { return _texts; }

    void SetLanguage(SystemLanguage lang);
    int GetLanguageIdx(SystemLanguage lang) const;
    void NextLanguage();
    void PrevLanguage();
    std::string GetText(std::string_view code) const;
    std::string GetText(SystemLanguage lang, std::string_view code) const;
    SystemLanguage GetSystemLanguage() const;

    // Wakes before the components of its build that read texts.
    int ExecutionOrder() const override { return -1000; }

protected:
    void Awake() override;

private:
    void StepLanguage(int step);

    SystemLanguage language_ = SystemLanguage::English;
    TextsContainer _texts;
};

}  // namespace Orvanta
