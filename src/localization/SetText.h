#pragma once
// A text field filled from a text code in the current language, refreshed on every language change.
//
// The target is the label (engine::Text, which reads rich-text tags) on the same object; without one
// the text goes nowhere. The font follows the language: defaultFontAsset when set, then the last entry
// of specialLanguageFonts for the current language. An empty code shows "Missing text code"; the two
// characters \n and \r in a text become a line break and a carriage return.
//
// The refresh listens from Start until the component is destroyed, so a text on a hidden panel is
// already right when the panel shows again. Without a Localization in the scene the code itself shows.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "localization/SystemLanguage.h"

namespace Orvanta {

class Localization;

struct SpecialLanguageFonts {
    SystemLanguage language = SystemLanguage::English;
    std::string fontAsset;
};

class SetText : public engine::Component {
public:
    static constexpr const char* MISSING_CODE_TEXT = "Missing text code";

    std::string textCode;
    // Found on the object when created, unless the scene set it.
    engine::Ref<engine::Text> tmpTextComponent;
    std::string defaultFontAsset;  // empty: keep the label's font
    std::vector<SpecialLanguageFonts> specialLanguageFonts;

    void SetTextCode(std::string code);
    // Looks the text up again and shows it.
    void Refresh();

    // Puts a SetText on the label's object with that code (and shows it at once when awake).
    static SetText* Attach(engine::Text* label, std::string code);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    virtual void ApplyText(const std::string& text);

private:
    engine::Ref<Localization> listeningTo_;
    engine::SubscriptionId subscription_ = 0;
};

// A SetText with literal texts before and after the looked-up one ("x" + text, text + " %").
class ExtendedSetText : public SetText {
public:
    std::string _prefixText;
    std::string _suffixText;

protected:
    void ApplyText(const std::string& text) override;
};

}  // namespace Orvanta
