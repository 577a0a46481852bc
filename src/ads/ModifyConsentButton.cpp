/*
 * Ties a button's visibility to the manager's consent-form state. Start either shows the button at
 * once or hides it and waits for the manager's event, which leads to the same Show; clicks are
 * forwarded to the manager.
 */
#include "ads/ModifyConsentButton.h"

#include "ads/AdsManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace Orvanta {

ModifyConsentButton* ModifyConsentButton::AddTo(engine::Button* button) {
    auto* c = button->gameObject()->AddComponent<ModifyConsentButton>();
    c->_buttonObject = button->gameObject();
    engine::Ref<ModifyConsentButton> self(c);
    // The click handler holds a checked reference, so a click after the component is gone does
    // nothing.
    button->onClick.Subscribe([self] {
        if (ModifyConsentButton* b = self.Get()) b->ButtonClick();
    });
    return c;
}

void ModifyConsentButton::Start() {
    AdsManager* m = AdsManager::Instance();
    if (m && m->IsConsentFormModificationEnabled()) {
        Show();
        return;
    }
    if (engine::GameObject* g = _buttonObject.Get()) g->SetActive(false);
    engine::Ref<ModifyConsentButton> self(this);
    enabledId_ = AdsManager::OnConsentFormModificationEnabled.Subscribe([self] {
        if (ModifyConsentButton* b = self.Get()) b->Show();
    });
}

// Serves both the direct path and the event. The event is needed once, so the subscription ends
// here; id 0 means none is held, which keeps OnDestroy from unsubscribing again.
void ModifyConsentButton::Show() {
    if (engine::GameObject* g = _buttonObject.Get()) g->SetActive(true);
    if (enabledId_) AdsManager::OnConsentFormModificationEnabled.Unsubscribe(enabledId_);
    enabledId_ = 0;
}

void ModifyConsentButton::ButtonClick() {
    if (AdsManager* m = AdsManager::Instance()) m->ShowConsentForm();
}

void ModifyConsentButton::OnDestroy() {
    if (enabledId_) AdsManager::OnConsentFormModificationEnabled.Unsubscribe(enabledId_);
    enabledId_ = 0;
}

}  // namespace Orvanta
