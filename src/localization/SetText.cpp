/*
 * Turns a text code into what a label shows. Start, a language change, SetTextCode and Attach all
 * lead to Refresh, which sets the font, looks the text up and hands it to the virtual ApplyText.
 * Subclasses change the final wording there without touching the look-up or the subscription.
 */
#include "localization/SetText.h"

#include "engine/GameObject.h"
#include "localization/Localization.h"
#include "localization/TextsContainer.h"

namespace Orvanta {

void SetText::Awake() {
    if (!tmpTextComponent) tmpTextComponent = GetComponent<engine::Text>();
}

void SetText::Start() {
    Refresh();
    if (Localization* loc = Localization::Instance()) {
        listeningTo_ = loc;
        subscription_ = loc->OnChangeLanguage.Subscribe([this] { Refresh(); });
    }
}

void SetText::OnDestroy() {
    // The manager may have gone first (end of the run): then there is nothing to leave.
    if (Localization* loc = listeningTo_.Get(); loc && subscription_ != 0) loc->OnChangeLanguage.Unsubscribe(subscription_);
    // Clearing both fields makes a second call harmless: the reference is empty and the id is back
    // to zero.
    listeningTo_.Reset();
    subscription_ = 0;
}

void SetText::SetTextCode(std::string code) {
    textCode = std::move(code);
    Refresh();
}

void SetText::Refresh() {
    Localization* loc = Localization::Instance();
    engine::Text* label = tmpTextComponent.Get();
    if (label && loc) {
        const SystemLanguage current = loc->language();
        if (!defaultFontAsset.empty()) label->SetFont(defaultFontAsset);
        for (const auto& special : specialLanguageFonts)
            if (special.language == current) label->SetFont(special.fontAsset);
    }
    // The text is worked out even when there is no label; ApplyText then drops it.
    std::string text;
    if (textCode.empty()) text = MISSING_CODE_TEXT;
    else if (loc) text = loc->GetText(loc->language(), textCode);
    else text = textCode;
    ApplyText(text);
}

void SetText::ApplyText(const std::string& text) {
    if (engine::Text* label = tmpTextComponent.Get()) label->SetText(TextsContainer::ExpandLineBreaks(text));
}

SetText* SetText::Attach(engine::Text* label, std::string code) {
    if (!label) return nullptr;
    auto* setText = label->gameObject()->AddComponent<SetText>();
    setText->tmpTextComponent = label;
    // AddComponent may already have run Awake, before the label and code were known, so both are
    // set here and the text is refreshed afterwards.
    setText->textCode = std::move(code);
    // Outside a build the component is awake already; show the text now rather than at Start.
    if (setText->isActiveAndEnabled()) setText->Refresh();
    return setText;
}

// Joining comes before the base call, so line-break sequences in the prefix and suffix are
// expanded too. They also surround the missing-code message: prefix "x" gives "xMissing text
// code".
void ExtendedSetText::ApplyText(const std::string& text) { SetText::ApplyText(_prefixText + text + _suffixText); }

}  // namespace Orvanta
