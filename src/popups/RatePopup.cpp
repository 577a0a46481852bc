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
    if (engine::Button* b = rateButton.Get()) buttonSubs_.Add(b->onClick, [this] { Rate(); });
    if (engine::Button* b = notShowAgainButton.Get()) buttonSubs_.Add(b->onClick, [this] { CloseForever(); });
    for (auto& ref : closeButtons)
        if (engine::Button* b = ref.Get()) buttonSubs_.Add(b->onClick, [this] { Close(); });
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
    if (engine::Button* b = button.Get()) click_ = engine::Subscription(b->onClick, [] { StartReview(); });
}

}  // namespace Orvanta
