/*
 * Extends the ads demonstration scene in two ways: with a native ad card, and with a popup that
 * makes room for a collapsible banner. Each builder settles the ads options, builds the base scene
 * under a variant name that starts no ad there, and then adds its own objects on top. The popup
 * scene also supplies a default banner schedule through the platform's remote values, and a small
 * component waits until ads and schedule are ready before it shows the banner and opens the popup.
 * The card builder is separate from the scenes, so any parent object can hold a card.
 */
#include "app/scenes/AdsFeatureScenes.h"

#include "ads/AdsManager.h"
#include "ads/AdsPlatform.h"
#include "ads/AdsSetup.h"
#include "ads/CollapsibleBannerManager.h"
#include "ads/NativeAdDisplay.h"
#include "app/scenes/AdsDemoScene.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "popups/PopupKit.h"
#include "popups/PopupManager.h"

namespace {

using namespace engine;

const Color INK = Color::Hex(0xE8F1F2);
const Color GOLD = Color::Hex(0xF6C344);
const Color NAVY = Color::Hex(0x13315C);
const Color DEEP = Color::Hex(0x0B2545);

// Anchored to the parent's centre, so positions are offsets from the middle: on a 1920-high canvas
// y = -610 lies 350 above the bottom edge.
GameObject* Place(World& w, const char* name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject* g = w.CreateUI(name, parent);
    g->transform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    g->transform().SetAnchoredPosition(at);
    g->transform().SetSizeDelta(size);
    return g;
}

Text* Words(World& w, const char* name, GameObject* parent, Vec2 at, Vec2 size, float fontSize, Color color, TextAlign align) {
    auto* t = Place(w, name, parent, at, size)->AddComponent<Text>();
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetWrap(true);
    return t;
}

// Makes the demonstration run with its own ads options, unless ads already run.
void ConfigureDemo(bool native) {
    if (Orvanta::AdsManager::Instance()) return;
    Orvanta::AdsOptions o = Orvanta::AdsSetup::Options();
    // The argument can only switch native ads on; passing false leaves a setting that is already
    // on.
    o.native = native || o.native;
    Orvanta::AdsSetup::Configure(o);
}

}  // namespace

// Builds the whole card and returns the slot, not the card, because the slot is the object that
// stays active. The pieces are children of the card, so hiding the card hides them all.
GameObject* BuildNativeAdCard(World& w, GameObject* parent, float x, float y) {
    // The display sits on a slot that stays active; the card inside shows only while an ad is there.
    GameObject* slot = Place(w, "NativeAdSlot", parent, {x, y}, {960, 420});
    GameObject* card = Place(w, "NativeAd", slot, {0, 0}, {960, 420});
    auto* back = card->AddComponent<Image>();
    back->SetColor(NAVY);
    back->SetCornerRadius(36);
    back->SetRaycastTarget(false);
    auto* display = slot->AddComponent<Orvanta::NativeAdDisplay>();
    display->m_nativeAdGO = card;
    auto image = [&](const char* name, Vec2 at, Vec2 size) {
        auto* img = Place(w, name, card, at, size)->AddComponent<Image>();
        // Ad pictures come in varying shapes, so they are fitted inside their box and not
        // stretched to it.
        img->SetPreserveAspect(true);
        return Orvanta::NativeAdDisplay::NativeItemImage{img, img->gameObject()};
    };
    auto text = [&](const char* name, Vec2 at, Vec2 size, float fontSize, Color color, TextAlign align = TextAlign::Left) {
        Text* t = Words(w, name, card, at, size, fontSize, color, align);
        return Orvanta::NativeAdDisplay::NativeItemText{t, t->gameObject()};
    };
    display->m_images = {image("Image", {-300, 10}, {300, 300})};
    display->m_icon = image("Icon", {-400, 150}, {90, 90});
    display->m_adChoice = image("AdChoices", {440, 170}, {50, 50});
    // Headline, advertiser, body and stars share one left edge at x = -160: 140 - 600 / 2 for the
    // wide ones and -10 - 300 / 2 for the stars.
    display->m_headline = text("Headline", {140, 140}, {600, 80}, 54, GOLD);
    display->m_advertiser = text("Advertiser", {140, 85}, {600, 50}, 34, INK);
    display->m_body = text("Body", {140, 0}, {600, 120}, 36, INK);
    display->m_stars = text("Stars", {-10, -90}, {300, 50}, 34, GOLD);
    display->m_price = text("Price", {180, -90}, {160, 50}, 34, INK);
    display->m_store = text("Store", {330, -90}, {240, 50}, 30, INK);
    // The call to action: a gold pill.
    auto* action = Place(w, "CallToAction", card, {140, -160}, {420, 80})->AddComponent<Image>();
    action->SetColor(GOLD);
    // Half of the height of 80, which makes the ends fully round. The pill spans y -200 to -120,
    // just under the stars row that ends at -115 and inside the card's edge at -210.
    action->SetCornerRadius(40);
    Text* actionText = Words(w, "CallToActionText", action->gameObject(), {0, 0}, {400, 70}, 38, DEEP, TextAlign::Center);
    actionText->SetBold(true);
    actionText->SetRaycastTarget(false);
    // The object paired with the text is the pill, not the caption's own object as the text helper
    // would give, so the button is handled as a whole.
    display->m_callToAction = {actionText, action->gameObject()};
    auto* badge = Place(w, "Badge", card, {-420, -170}, {80, 46})->AddComponent<Image>();
    badge->SetColor(GOLD);
    badge->SetCornerRadius(10);
    badge->SetRaycastTarget(false);
    Words(w, "BadgeText", badge->gameObject(), {0, 0}, {80, 46}, 28, DEEP, TextAlign::Center)->SetText("Ad");
    // Hidden until an ad is there, so the empty boxes and the "Ad" badge are not seen before that.
    card->SetActive(false);
    return slot;
}

namespace {

void BuildNativeDemo(World& w) {
    ConfigureDemo(true);
    BuildAdsDemoScene(w, "Native");
    // The canvas is found by the name the base builder gives it, so the two names must stay the
    // same.
    GameObject* root = w.FindByName("AdsDemoCanvas");
    // The card stands where the demo's lower buttons are.
    auto* cover = Place(w, "Cover", root, {0, -610}, {1080, 560})->AddComponent<Image>();
    cover->SetColor(DEEP);
    // The base scene's buttons still exist under the cover; taking touches here keeps them from
    // being pressed. On a 1920-high canvas the cover spans 70 to 630 from the bottom, over the
    // app-open and consent buttons.
    cover->SetRaycastTarget(true);
    BuildNativeAdCard(w, root, 0, -610);
}

void BuildCollapsiblePopupDemo(World& w) {
    ConfigureDemo(false);
    BuildAdsDemoScene(w, "CollapsiblePopup");
    // The demonstration's schedule, unless the remote configuration has one: collapsible from the first
    // game, replaced after 5 s.
    Orvanta::AdsPlatform& platform = Orvanta::AdsPlatform::Current();
    // The earlier reader is copied into the new one before it is replaced, so the new one can call
    // it without calling itself. It may be empty, which counts as no value. Other keys pass
    // through unchanged, and a remote value for the schedule wins over the default.
    platform.remoteValue = [read = platform.remoteValue](const std::string& key) -> std::optional<std::string> {
        std::optional<std::string> v = read ? read(key) : std::nullopt;
        if (!v && key == Orvanta::CollapsibleBannerManager::REMOTE_CONFIG_JSON_NAME)
            return std::string(R"({"StartingGame": 0, "Frequency": 1, "MaxSecondsInGame": 5})");
        return v;
    };
    World::BuildScope scope(w);
    if (!Orvanta::PopupManager::Instance()) Orvanta::PopupKit::CreateManager(w);
    // Created after the reader above is installed, so the default schedule is in place whenever
    // this component reads its settings.
    auto* schedule = w.Create("CollapsibleBannerManager")->AddComponent<Orvanta::CollapsibleBannerManager>();
    schedule->_printLog = true;
    Orvanta::PopupBuilder b(w, "CoinShopPopup", "shop_title", {900, 760});
    b.Message("shop_sink_to_earn", 110).Space(160).CloseButton();
    auto* popup = b.Build<Orvanta::Popup>();
    GameObject* panel = b.window();
    auto* adapter = b.root()->AddComponent<Orvanta::CollapsibleBannerPopupAdapter>();
    adapter->popup = popup;
    adapter->panel = &panel->transform();
    const Transform& t = panel->transform();
    // Taken while the panel still has its built layout, since this is the place the popup goes
    // back to.
    adapter->normalPanelRect = {t.anchoredPosition(), t.sizeDelta(), t.anchorMin(), t.anchorMax()};
    // Above the open collapsible banner (a third of the screen's bottom), a little smaller.
    adapter->collapsedPanelRect = {t.anchoredPosition() + Vec2{0, 230}, t.sizeDelta() - Vec2{0, 60}, t.anchorMin(), t.anchorMax()};
    Text* hint = Orvanta::PopupKit::Label(w, "BannerHint", b.body(), "", {0, b.contentTop() - 80}, {760, 120}, 36,
                                          Orvanta::PopupKit::PANEL_GOLD);
    hint->SetText("Moved up: a collapsible banner is open below");
    adapter->collapsedModeObjects = {hint->gameObject()};

    // Once the ads run: the first game's banner (collapsible from the first game here) and the popup.
    class Starter : public Component {
    public:
        Orvanta::CollapsibleBannerManager* schedule = nullptr;
        Orvanta::Popup* popup = nullptr;
        bool done = false;

    protected:
        void Update() override {
            Orvanta::AdsManager* m = Orvanta::AdsManager::Instance();
            // All conditions must hold in the same frame. Without the settings the schedule could
            // not yet decide the banner, and done keeps the banner and popup from being opened
            // again on later frames.
            if (done || !m || !m->IsInitialized() || !schedule->SettingsRead()) return;
            done = true;
            // A banner loaded earlier as a normal one would come back unchanged: it goes first.
            schedule->DestroyBanner();
            schedule->ShowBanner(true, true);
            popup->Open();
        }
    };
    auto* starter = w.Create("Starter")->AddComponent<Starter>();
    // Both pointers must be set before the first Update, which follows schedule without a null
    // check once ads are initialized.
    starter->schedule = schedule;
    starter->popup = popup;
}

}  // namespace

void RegisterAdsFeatureScenes() {
    SceneManager::Register("AdsDemo/Native", BuildNativeDemo);
    SceneManager::Register("AdsDemo/CollapsiblePopup", BuildCollapsiblePopupDemo);
}
