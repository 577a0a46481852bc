#include "popups/RatePopup.h"

#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "popups/PopupAds.h"
#include "popups/RateNativo.h"

namespace Orvanta {

namespace {
void StartReview() {
    // The player leaves the app on its account: coming back is no resume for the ads.
    PopupAds::SetAppPausedInternally();
    if (RateNativo* rate = RateNativo::Instance()) rate->Rate();
}
}  // namespace

bool RatePopup::RateShown() { return engine::Prefs::GetInt(PP_RateShown, 0) == 1; }

void RatePopup::Awake() {
    // The buttons live inside the popup and go with it: their handlers stay, holding the popup weakly.
    engine::Ref<RatePopup> self(this);
    if (engine::Button* b = rateButton.Get()) b->onClick.Subscribe([self] {
            if (RatePopup* p = self.Get()) p->Rate();
        });
    if (engine::Button* b = notShowAgainButton.Get()) b->onClick.Subscribe([self] {
            if (RatePopup* p = self.Get()) p->CloseForever();
        });
    for (auto& ref : closeButtons)
        if (engine::Button* b = ref.Get()) b->onClick.Subscribe([self] {
                if (RatePopup* p = self.Get()) p->Close();
            });
}

void RatePopup::Start() {
    if (!RateShown()) RemoteConfigPopup::Start();
}

void RatePopup::CloseForever() {
    engine::Prefs::SetInt(PP_RateShown, 1);
    engine::Prefs::Save();
    UnsubscribeRules();
    Close();
}

void RatePopup::Rate() {
    StartReview();
    CloseForever();
}

void RateButton::Awake() {
    // The button may go before this component: its handler is never removed (it holds nothing).
    if (engine::Button* b = button.Get()) b->onClick.Subscribe([] { StartReview(); });
}

}  // namespace Orvanta
