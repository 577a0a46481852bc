#pragma once
// How the simulated network's ads and the consent form look: one overlay canvas above everything
// (sorting order OVERLAY_ORDER), kept across scene loads. It draws the game's own house adverts (ship
// skins, avatars, tips): a banner strip at the bottom (the collapsible form taller, with a chevron that
// folds it), full-screen interstitial, rewarded and app-open ads, and the consent form.
//
// While a full-screen ad or the form is up, a full-screen backdrop takes every touch (nothing reaches
// the game) and the game's sound is ducked.
//
// Fixed places on the 1080 x 1920 canvas, so that a bot presses them through the ordinary input path:
//   CLOSE_BUTTON      the close button of every full-screen ad (an interstitial's appears after its
//                     countdown; a rewarded ad's is there at once, and closing before the video ends
//                     pays nothing); also closes the consent form without an answer
//   CONSENT_ACCEPT / CONSENT_REJECT   the consent form's two answers
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "services/ConsentService.h"
#include "services/MobileAds.h"

namespace engine {
class Image;
class Text;
class World;
class GameObject;
}  // namespace engine

namespace Orvanta {

class AdsOverlay : public engine::Component, public Services::IAdPresenter, public Services::IConsentPresenter {
public:
    static constexpr int OVERLAY_ORDER = 30000;
    static constexpr engine::Vec2 CLOSE_BUTTON{990, 1830};
    static constexpr engine::Vec2 CONSENT_ACCEPT{540, 640};
    static constexpr engine::Vec2 CONSENT_REJECT{540, 470};
    static constexpr float DUCKED_VOLUME = 0.15f;  // share of the volume left while an ad plays

    // Creates the overlay (once per run) and installs it as the ads SDK's and the consent service's
    // presenter.
    static AdsOverlay* Create(engine::World& world);
    static AdsOverlay* Current();

    // One of the house adverts, picked by the ad's creative number.
    struct HouseAdvert {
        std::string picture, title, body, action;
    };
    static const HouseAdvert& AdvertFor(int creative);

    void PresentFullScreen(const Services::FullScreenPresentation& presentation) override;
    void PresentBanner(const Services::BannerPresentation& presentation) override;
    void SetBannerVisible(int bannerId, bool visible) override;
    void RemoveBanner(int bannerId) override;
    void PresentConsentForm(std::function<void(Services::ConsentAnswer)> answer) override;

    // What is on screen (tests, the bot, the debug overlay).
    bool IsFullScreenShowing() const { return fullScreen_ != nullptr; }
    bool IsCloseButtonShown() const;
    // The close button is there and closing now loses nothing (a rewarded video has played to its end):
    // what a bot waits for before it presses CLOSE_BUTTON.
    bool IsReadyToClose() const;
    bool IsConsentFormShowing() const { return consent_ != nullptr; }
    bool IsBannerVisible() const;
    bool IsBannerExpanded() const { return bannerExpanded_; }
    // The player's actions, as the buttons do them.
    void CloseFullScreen();
    void ClickFullScreen();
    void CollapseBanner();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct FullScreen;
    void BuildFullScreen();
    void FinishFullScreen(bool watchedToEnd);
    void LayoutBanner();
    void Duck(bool on);
    void AnswerConsent(Services::ConsentAnswer answer);

    engine::GameObject* root_ = nullptr;
    std::unique_ptr<FullScreen> fullScreen_;
    engine::GameObject* consent_ = nullptr;
    std::function<void(Services::ConsentAnswer)> consentAnswer_;

    struct Banner {
        Services::BannerPresentation p;
        engine::GameObject* object = nullptr;
        bool visible = false;
    };
    std::map<int, Banner> banners_;
    bool bannerExpanded_ = false;
    bool ducked_ = false;
    float volumeBeforeDuck_ = 1.f;
};

}  // namespace Orvanta
