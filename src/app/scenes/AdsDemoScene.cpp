/*
 * Builds a portrait scene with a status panel and a column of buttons, and one component that
 * polls the ads manager every frame. The builder sets the ads options first if no manager exists,
 * then installs the game services, then creates the widgets and hands the status and coin labels
 * to the component, which writes to them without a null check. Button presses go directly to the
 * manager or the Ads functions. The component reports state, keeps the coin total and makes the
 * variant's single automatic request.
 */
#include "app/scenes/AdsDemoScene.h"

#include "ads/Ads.h"
#include "ads/AdsManager.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ConsentService.h"
#include "shell/GameServices.h"

namespace {

using namespace engine;
using Orvanta::AdFormat;
using Orvanta::AdsManager;

const Color INK = Color::Hex(0xE8F1F2);
const Color GOLD = Color::Hex(0xF6C344);
const Color NAVY = Color::Hex(0x13315C);
const Color SEA = Color::Hex(0x0B2545);
constexpr int BASE_COINS = 50;

// Both anchors sit on the parent's (0, 0) corner, so the position is measured from there and the
// size delta is the whole size. The layout below therefore reads as coordinates on a 1080 x 1920
// page, with (540, 960) its middle.
GameObject* Place(World& w, const char* name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject* g = w.CreateUI(name, parent);
    g->transform().SetAnchors({0, 0}, {0, 0});
    g->transform().SetAnchoredPosition(at);
    g->transform().SetSizeDelta(size);
    return g;
}

Text* Label(World& w, const char* name, GameObject* parent, const std::string& text, Vec2 at, Vec2 size, float fontSize,
            Color color = INK) {
    auto* t = Place(w, name, parent, at, size)->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetAlignment(TextAlign::Center);
    t->SetColor(color);
    // A caption must not take touches, or it would catch the press meant for the button image
    // behind it.
    t->SetRaycastTarget(false);
    return t;
}

// The image is the touch surface and the Button on the same object reacts to it. The caption is
// placed at (380, 60), which is half of 760 x 120 and so the pill's centre.
void Pill(World& w, const char* name, GameObject* parent, const std::string& caption, Vec2 at, std::function<void()> onClick) {
    auto* img = Place(w, name, parent, at, {760, 120})->AddComponent<Image>();
    img->SetSprite(Resources::LoadSprite("Match/Button"));
    img->SetRaycastTarget(true);
    auto* b = img->gameObject()->AddComponent<Button>();
    b->pressedScale = 0.95f;
    b->onClick.Subscribe(std::move(onClick));
    Text* t = Label(w, "Caption", img->gameObject(), caption, {380, 60}, {700, 90}, 50);
    t->SetBold(true);
}

// Shows the state, and starts the variant's ad once the manager can.
class AdsDemo : public Component {
public:
    std::string variant;
    Text* status = nullptr;
    Text* coins = nullptr;
    int coinsEarned = BASE_COINS;
    bool doubled = false;
    bool started = false;

    void Double() {
        // The reward may arrive after this component has gone, so the callback keeps a Ref and
        // checks it instead of using this directly.
        Ref<AdsDemo> self(this);
        Orvanta::Ads::ShowRewarded([self] {
            AdsDemo* d = self.Get();
            // The reward counts once: 50 coins become 100, and a second rewarded ad leaves them at
            // 100.
            if (!d || d->doubled) return;
            d->doubled = true;
            d->coinsEarned *= 2;
        });
    }

protected:
    void Update() override {
        AdsManager* m = AdsManager::Instance();
        // Without a manager only the status line is written; the coin line stays as it was and no
        // start is attempted.
        if (!m) {
            status->SetText("Ads are off (no ads manager in this run)");
            return;
        }
        std::string s = std::string("Phase ") + Orvanta::AdPhaseName(m->CurrentAdPhase()) + "   " +
                        Orvanta::InitializationStatusName(m->initializationStatus()) + "\nready:";
        if (m->IsInterstitialAdLoaded()) s += " interstitial";
        if (m->IsRewardedAdLoaded()) s += " rewarded";
        if (m->IsAppOpenAdLoaded()) s += " app-open";
        if (m->IsBannerShowing()) s += " banner";
        status->SetText(s);
        coins->SetText("Coins at the end of the match: " + std::to_string(coinsEarned) + (doubled ? "  (doubled)" : ""));
        if (!started) TryStart(*m);
    }

private:
    // Runs every frame until started is set, which happens only together with a request, so an ad
    // that is not ready is tried again on the next frame. A variant name that matches no branch,
    // such as "Native", never starts anything.
    void TryStart(AdsManager& m) {
        // These two variants request nothing here, so they end the polling at once, even before
        // the manager is initialized.
        if (variant.empty() || variant == "Consent") {
            started = true;
            return;
        }
        // Banners have no readiness test of their own below, so this check is what holds them
        // back.
        if (!m.IsInitialized()) return;
        if (variant == "Banner" || variant == "Collapsible") {
            m.ShowBanner(variant == "Collapsible");
            started = true;
        } else if (variant == "Interstitial" && m.WillInterstitialBeShown()) {
            // The condition asks whether the manager would show the ad now, which is not the same
            // question as the loaded flag in the status text.
            m.ShowInterstitialAd();
            started = true;
        } else if (variant == "Rewarded" && m.IsRewardedAdLoaded()) {
            Double();
            started = true;
        } else if (variant == "AppOpen" && m.IsAppOpenAdLoaded()) {
            m.ShowAppOpenAd();
            started = true;
        }
    }
};

}  // namespace

void BuildAdsDemoScene(World& w, const std::string& variant) {
    // A manager that is already running keeps its options, so the region and the skipped no-ads
    // phase chosen here apply only to a fresh start.
    if (!AdsManager::Instance()) {
        Orvanta::AdsOptions o = Orvanta::AdsSetup::Options();
        o.skipNoAdsPhase = true;
        // The plain scene, with an empty variant, keeps the region already in the options; only
        // named variants force one.
        o.region = variant == "Consent" ? Orvanta::Services::ConsentRegion::InsideGdprArea
                                        : (variant.empty() ? o.region : Orvanta::Services::ConsentRegion::OutsideGdprArea);
        if (variant == "Consent") Orvanta::Services::ConsentService::Reset();
        Orvanta::AdsSetup::Configure(o);
    }
    Kelvast::GameServices::Install(w);
    GameObject* root = Canvas::CreateOverlay(w, "AdsDemoCanvas")->gameObject();
    auto* back = Place(w, "Sea", root, {540, 960}, {1080, 1920})->AddComponent<Image>();
    back->SetColor(SEA);
    back->SetRaycastTarget(false);
    Label(w, "Title", root, "Kelvast ads", {540, 1780}, {1000, 140}, 110, GOLD)->SetBold(true);
    Label(w, "Subtitle", root, "Every ad the game shows, from the simulated network", {540, 1680}, {1000, 70}, 40);

    GameObject* logic = Place(w, "Demo", root, {0, 0}, {0, 0});
    auto* demo = logic->AddComponent<AdsDemo>();
    demo->variant = variant;
    auto* panel = Place(w, "StatusPanel", root, {540, 1520}, {960, 150})->AddComponent<Image>();
    panel->SetColor(NAVY);
    panel->SetCornerRadius(30);
    panel->SetRaycastTarget(false);
    demo->status = Label(w, "Status", root, "", {540, 1520}, {920, 130}, 40);
    demo->coins = Label(w, "Coins", root, "", {540, 1390}, {1000, 70}, 44, GOLD);

    Ref<AdsDemo> d(demo);
    // Looked up at each press rather than once here, so the buttons also work with a manager that
    // appears after the scene is built, and do nothing while there is none.
    auto manager = [] { return AdsManager::Instance(); };
    Pill(w, "Banner", root, "Banner", {540, 1240}, [manager] {
        if (AdsManager* m = manager()) m->ShowBanner(false);
    });
    Pill(w, "Collapsible", root, "Collapsible banner", {540, 1100}, [manager] {
        if (AdsManager* m = manager()) {
            // A banner already loaded as a normal one would come back unchanged, so it is dropped
            // before the collapsible one is requested.
            m->DestroyBanner();
            m->ShowBanner(true);
        }
    });
    Pill(w, "HideBanner", root, "Hide banner", {540, 960}, [] { Orvanta::Ads::HideBanner(); });
    Pill(w, "Interstitial", root, "Interstitial", {540, 820}, [] { Orvanta::Ads::ShowInterstitialAd(); });
    Pill(w, "Rewarded", root, "Rewarded: double coins", {540, 680}, [d] {
        if (AdsDemo* x = d.Get()) x->Double();
    });
    Pill(w, "AppOpen", root, "App-open ad", {540, 540}, [manager] {
        if (AdsManager* m = manager()) m->ShowAppOpenAd();
    });
    Pill(w, "Privacy", root, "Consent form", {540, 400}, [manager] {
        if (AdsManager* m = manager()) m->ShowConsentForm();
    });
}

void RegisterAdsDemoScenes() {
    SceneManager::Register("AdsDemo", [](World& w) { BuildAdsDemoScene(w, ""); });
    for (const char* v : {"Banner", "Collapsible", "Interstitial", "Rewarded", "AppOpen", "Consent"}) {
        // Each builder keeps its own copy of the name because it runs after this loop has ended;
        // "AdsDemo/Banner" builds with "Banner".
        std::string variant = v;
        SceneManager::Register("AdsDemo/" + variant, [variant](World& w) { BuildAdsDemoScene(w, variant); });
    }
}
