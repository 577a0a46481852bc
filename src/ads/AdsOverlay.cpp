/*
 * Draws ads, banners and the consent form on a canvas of the game's own, and reports what the
 * player does through the callbacks passed in with each request. Create registers the single
 * overlay as presenter of the ad and consent services, which then call the Present methods. A
 * full-screen ad lives in fullScreen_, is advanced by Update and ends in FinishFullScreen; banners
 * are kept by id and rebuilt by LayoutBanner. The ad and the consent form share one lowered master
 * volume, so each restores it only when the other is not up.
 */
#include "ads/AdsOverlay.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsNetwork.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvanta {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::Vec2;
using Services::MobileAdKind;

namespace {

const Color INK = Color::Hex(0xE8F1F2);
const Color GOLD = Color::Hex(0xF6C344);
const Color CORAL = Color::Hex(0xEE6C4D);
const Color NAVY = Color::Hex(0x13315C);
const Color DEEP = Color::Hex(0x0B2545);
const Color MIST = Color::Hex(0x8DA9C4);

// Banners are drawn at the density of the screen ads are measured against (the canvas as a phone's).
float CanvasPxPerDp() {
    const AdsNetwork::Screen& screen = AdsNetwork::AdScreen();
    // With the default screen this is 420 / 160 * 1920 / 1920 = 2.625 canvas pixels for each dp.
    return screen.dpi / 160.f * 1920.f / screen.height;
}

engine::Ref<AdsOverlay>& CurrentRef() {
    static engine::Ref<AdsOverlay> current;
    return current;
}

GameObject* Place(engine::World& w, const char* name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject* g = w.CreateUI(name, parent);
    // Both anchors sit in the parent's lower left corner, so every position in this file is
    // counted from there, with y going up.
    g->transform().SetAnchors({0, 0}, {0, 0});
    g->transform().SetAnchoredPosition(at);
    g->transform().SetSizeDelta(size);
    return g;
}

Image* Box(engine::World& w, const char* name, GameObject* parent, Vec2 at, Vec2 size, Color color, bool touchable,
           const std::string& sprite = "", float radius = 0) {
    auto* img = Place(w, name, parent, at, size)->AddComponent<Image>();
    if (!sprite.empty()) img->SetSprite(engine::Resources::LoadSprite(sprite));
    img->SetColor(color);
    // Decoration passes false here, so that it does not take touches meant for the button or
    // backdrop behind it.
    img->SetRaycastTarget(touchable);
    if (radius > 0) img->SetCornerRadius(radius);
    return img;
}

Text* Words(engine::World& w, const char* name, GameObject* parent, const std::string& text, Vec2 at, Vec2 size,
            float fontSize, Color color = INK, bool bold = false) {
    auto* t = Place(w, name, parent, at, size)->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetAlignment(engine::TextAlign::Center);
    t->SetColor(color);
    t->SetBold(bold);
    t->SetWrap(true);
    // A caption lies over its button and must let the touch through.
    t->SetRaycastTarget(false);
    return t;
}

engine::Button* Press(engine::World& w, const char* name, GameObject* parent, const std::string& caption, Vec2 at,
                      Vec2 size, Color color, std::function<void()> onClick, const std::string& sprite = "") {
    // A button without a sprite gets a radius of half its height and so has round ends: 75 for a
    // height of 150. A sprite brings its own shape and gets no rounding.
    Image* img = Box(w, name, parent, at, size, color, true, sprite, sprite.empty() ? size.y / 2 : 0);
    auto* b = img->gameObject()->AddComponent<engine::Button>();
    b->pressedScale = 0.95f;
    b->onClick.Subscribe(std::move(onClick));
    if (!caption.empty()) {
        Text* t = Words(w, "Caption", img->gameObject(), caption, {size.x / 2, size.y / 2}, {size.x * 0.9f, size.y * 0.8f},
                        size.y * 0.4f, DEEP, true);
        t->transform().SetAnchors({0, 0}, {0, 0});
    }
    return b;
}

}  // namespace

const AdsOverlay::HouseAdvert& AdsOverlay::AdvertFor(int creative) {
    static const HouseAdvert adverts[] = {
        {"Ships/Coral/Menu", "Coral Fleet", "Paint your fleet in reef colours. New in the ship store.", "See the fleet"},
        {"Avatars/Octopus", "Captain Octopus", "Eight arms, one plan. The new avatar waits in the store.", "Meet the captain"},
        {"Match/Radar", "Tip: the radar", "The radar shows for a moment where the enemy ships lie.", "Got it"},
        {"Ships/Stealth/Menu", "Stealth Fleet", "Dark hulls that vanish in the night sea.", "See the fleet"},
        {"Avatars/Shark", "Admiral Shark", "The fiercest face on the seven seas.", "Meet the admiral"},
        {"Match/AtomicBomb", "Tip: the atomic bomb", "One strike hits a whole block of 3 x 3 squares.", "Got it"},
        {"Ships/Steel/Menu", "Steel Fleet", "Heavy armour plating for a serious admiral.", "See the fleet"},
        {"Avatars/Parrot", "Parrot the Lookout", "Sharp eyes from the crow's nest. Now in the store.", "Meet the lookout"},
        {"Match/Shield", "Tip: the shield", "Protect one ship from the next shot.", "Got it"},
    };
    // Taken from the table itself, so an advert can be added or removed without touching the
    // choice below.
    constexpr int count = static_cast<int>(sizeof(adverts) / sizeof(adverts[0]));
    // Any number maps to a valid entry, a negative one too, since % keeps the sign in C++. With
    // nine adverts, 10 gives 1, and -1 gives -1, then 8, then 8.
    return adverts[((creative % count) + count) % count];
}

// State of the one full-screen ad on display. The pointers refer to objects that belong to the
// world; progress and status stay null unless the ad is a rewarded one.
struct AdsOverlay::FullScreen {
    Services::FullScreenPresentation p;
    GameObject* object = nullptr;
    Image* closeButton = nullptr;
    Text* countdown = nullptr;
    Image* progress = nullptr;
    Text* status = nullptr;
    double shownAt = 0;
};

AdsOverlay* AdsOverlay::Create(engine::World& world) {
    // There is one overlay at a time: a second call returns the existing one and ignores its world
    // argument.
    if (AdsOverlay* existing = Current()) return existing;
    engine::World::BuildScope scope(world);
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(world, "AdsOverlay", OVERLAY_ORDER);
    GameObject* g = canvas->gameObject();
    // Keeps the overlay, and any ad on it, alive across a change of scene.
    g->DontDestroyOnLoad();
    auto* overlay = g->AddComponent<AdsOverlay>();
    // The root is set before the overlay is registered as presenter, because everything it
    // presents is built under root_.
    overlay->root_ = g;
    CurrentRef() = overlay;
    Services::MobileAds::SetPresenter(overlay);
    Services::ConsentService::SetPresenter(overlay);
    return overlay;
}

AdsOverlay* AdsOverlay::Current() {
    AdsOverlay* o = CurrentRef().Get();
    // An overlay already being destroyed counts as none, so Create can build a new one in its
    // place.
    return o && !o->IsDestroying() ? o : nullptr;
}

void AdsOverlay::OnDestroy() {
    // Another presenter may have been set in the meantime, and that one must stay.
    if (Services::MobileAds::Presenter() == this) Services::MobileAds::SetPresenter(nullptr);
    Services::ConsentService::SetPresenter(nullptr);
    // Gives the volume back, since no later close will do it once the overlay is gone.
    Duck(false);
    // An ad or a form still on screen ends here, so that nobody waits for it.
    if (fullScreen_) {
        // The callback is taken out and the state cleared first, so fullScreen_ is already empty
        // when the callback runs. It gets false: an ad cut short does not count as watched.
        auto done = std::move(fullScreen_->p.onFinished);
        fullScreen_.reset();
        if (done) done(false);
    }
    // A form still up simply goes: the player answered nothing (the intro's wait has its time-out).
    consentAnswer_ = nullptr;
}

void AdsOverlay::Duck(bool on) {
    // Repeated calls must do nothing. A second Duck(true), as when a form opens over an ad, would
    // otherwise save the lowered volume as the one to restore, and the game would stay quiet.
    if (on == ducked_) return;
    ducked_ = on;
    engine::AudioMixer& mixer = engine::AudioMixer::Get();
    if (on) {
        volumeBeforeDuck_ = mixer.GetMasterVolume();
        mixer.SetMasterVolume(volumeBeforeDuck_ * DUCKED_VOLUME);
    } else {
        mixer.SetMasterVolume(volumeBeforeDuck_);
    }
}

// ---- full-screen ads ----------------------------------------------------------------------------------

void AdsOverlay::PresentFullScreen(const Services::FullScreenPresentation& presentation) {
    // Only one ad can be up. The old one is reported as not watched to the end, so its owner still
    // gets an answer.
    if (fullScreen_) FinishFullScreen(false);
    fullScreen_ = std::make_unique<FullScreen>();
    fullScreen_->p = presentation;
    // Both the close delay and the video length count from this moment. It must be set before
    // BuildFullScreen, which ends with a call to Update.
    fullScreen_->shownAt = engine::Time::realtimeSinceStartup();
    BuildFullScreen();
    Duck(true);
}

void AdsOverlay::BuildFullScreen() {
    engine::World& w = world();
    engine::World::BuildScope scope(w);
    FullScreen& f = *fullScreen_;
    const HouseAdvert& ad = AdvertFor(f.p.creative);
    // Only these two kinds get the progress bar and the status line.
    const bool rewarded = f.p.kind == MobileAdKind::Rewarded || f.p.kind == MobileAdKind::RewardedInterstitial;
    const bool appOpen = f.p.kind == MobileAdKind::AppOpen;

    // The backdrop takes every touch that the ad's own buttons do not.
    Image* back = Box(w, "FullScreenAd", root_, {540, 960}, {1080, 1920}, Color::White(), true, "Ads/Backdrop");
    f.object = back->gameObject();
    Box(w, "Badge", f.object, {110, 1830}, {150, 70}, GOLD, false, "", 14);
    Words(w, "BadgeText", f.object, "Ad", {110, 1830}, {150, 70}, 44, DEEP, true);
    Words(w, "Sponsor", f.object, appOpen ? "Welcome back to Kelvast" : "Kelvast house advert", {540, 1830}, {560, 80}, 40, MIST);

    Box(w, "Card", f.object, {540, 1045}, {920, 1050}, NAVY, false, "", 60);
    auto* picture = Box(w, "Picture", f.object, {540, 1230}, {520, 520}, Color::White(), false, ad.picture);
    picture->SetPreserveAspect(true);
    Words(w, "Title", f.object, ad.title, {540, 850}, {880, 110}, 80, GOLD, true);
    Words(w, "Body", f.object, ad.body, {540, 660}, {840, 220}, 48);
    std::string action = appOpen ? "Continue" : ad.action;
    // The handlers hold a Ref and test it at each press instead of capturing this, so a press that
    // comes after the overlay is gone does nothing.
    engine::Ref<AdsOverlay> self(this);
    Press(w, "Action", f.object, action, {540, 380}, {640, 150}, GOLD, [self, appOpen] {
        if (AdsOverlay* o = self.Get()) {
            // The button of an app-open ad only continues to the game, so it closes instead of
            // reporting a click. Like the close button, it has no effect until the close delay has
            // passed.
            if (appOpen)
                o->CloseFullScreen();
            else
                o->ClickFullScreen();
        }
    });

    f.closeButton = Press(w, "Close", f.object, "", CLOSE_BUTTON, {120, 120}, Color::White(),
                          [self] {
                              if (AdsOverlay* o = self.Get()) o->CloseFullScreen();
                          },
                          "Ads/Close")
                        ->gameObject()
                        ->GetComponent<Image>();
    // The countdown takes the same place as the close button; Update keeps exactly one of the two
    // active.
    f.countdown = Words(w, "Countdown", f.object, "", CLOSE_BUTTON, {140, 120}, 64, INK, true);
    if (rewarded) {
        Box(w, "ProgressBack", f.object, {540, 150}, {900, 28}, DEEP, false, "", 14);
        f.progress = Box(w, "Progress", f.object, {540, 150}, {900, 28}, GOLD, false, "", 14);
        f.progress->SetFillMethod(engine::FillMethod::Horizontal);
        f.progress->SetFillAmount(0);
        f.status = Words(w, "Status", f.object, "", {540, 225}, {900, 70}, 44, INK);
    }
    // Run once at once, so that the first picture does not show the close button and the countdown
    // together.
    Update();
}

bool AdsOverlay::IsCloseButtonShown() const {
    // The button's own active state, set by Update, is what decides whether the ad may be closed.
    return fullScreen_ && fullScreen_->closeButton && fullScreen_->closeButton->gameObject()->activeSelf();
}

bool AdsOverlay::IsReadyToClose() const {
    if (!IsCloseButtonShown()) return false;
    const float elapsed = static_cast<float>(engine::Time::realtimeSinceStartup() - fullScreen_->shownAt);
    // Being closable and being watched to the end are separate things. With a close delay of 5 and
    // a video of 30 seconds, closing after 10 seconds is allowed but reports false; after 30 it
    // reports true.
    return elapsed >= fullScreen_->p.videoSeconds;
}

void AdsOverlay::Update() {
    if (!fullScreen_) return;
    FullScreen& f = *fullScreen_;
    const float elapsed = static_cast<float>(engine::Time::realtimeSinceStartup() - f.shownAt);
    const float left = f.p.closeAfterSeconds - elapsed;
    const bool closable = left <= 0;
    f.closeButton->gameObject()->SetActive(closable);
    f.countdown->gameObject()->SetActive(!closable);
    // Rounded up, so 4.2 seconds left reads 5, and the number never shows 0: at that point the
    // close button has replaced it.
    if (!closable) f.countdown->SetText(std::to_string(static_cast<int>(std::ceil(left))));
    if (f.progress) {
        // A video length of zero counts as fully watched, which also avoids the division. The
        // share stops at 1 however long the ad stays open.
        const float share = f.p.videoSeconds > 0 ? std::min(1.f, elapsed / f.p.videoSeconds) : 1.f;
        f.progress->SetFillAmount(share);
        const int secondsLeft = static_cast<int>(std::ceil(std::max(0.f, f.p.videoSeconds - elapsed)));
        f.status->SetText(share >= 1 ? "Reward earned! Close to collect it."
                                     : "Reward in " + std::to_string(secondsLeft) + " s");
    }
}

void AdsOverlay::CloseFullScreen() {
    // Ignores a close that comes too early, whichever button asked for it.
    if (!fullScreen_ || !IsCloseButtonShown()) return;
    FinishFullScreen(IsReadyToClose());
}

void AdsOverlay::ClickFullScreen() {
    // A click is only reported; the ad stays up and its clock goes on.
    if (fullScreen_ && fullScreen_->p.onClicked) fullScreen_->p.onClicked();
}

void AdsOverlay::FinishFullScreen(bool watchedToEnd) {
    // The state is moved out first. During onFinished the overlay already counts as free, so the
    // callback may present the next ad, and a repeated finish stops at the test below.
    std::unique_ptr<FullScreen> f = std::move(fullScreen_);
    if (!f) return;
    if (f->object) world().Destroy(f->object);
    // An open consent form still needs the lowered volume; AnswerConsent restores it later.
    if (!consent_) Duck(false);
    // Called last, after the ad's object and the volume are dealt with, because it may start
    // something new on this overlay.
    if (f->p.onFinished) f->p.onFinished(watchedToEnd);
}

// ---- banners ------------------------------------------------------------------------------------------

void AdsOverlay::PresentBanner(const Services::BannerPresentation& presentation) {
    // A banner presented again under the same id replaces the old one; banners with other ids
    // stay.
    RemoveBanner(presentation.bannerId);
    Banner& b = banners_[presentation.bannerId];
    b.p = presentation;
    // One flag serves all banners, so the latest presentation decides whether they are laid out
    // expanded.
    bannerExpanded_ = presentation.collapsible;
    LayoutBanner();
}

void AdsOverlay::LayoutBanner() {
    engine::World& w = world();
    engine::World::BuildScope scope(w);
    for (auto& [id, b] : banners_) {
        // Each layout rebuilds every banner from its stored presentation, so a change of size
        // needs no separate update of the parts.
        if (b.object) world().Destroy(b.object);
        b.object = nullptr;
        const HouseAdvert& ad = AdvertFor(b.p.creative);
        // Rounded before the tripling: on the default screen a banner of 50 dp is 131.25, so 131
        // pixels, and 393 when expanded.
        const float h = std::round(static_cast<float>(b.p.size.height) * CanvasPxPerDp()) * (bannerExpanded_ ? 3.f : 1.f);
        const bool top = b.p.position == Services::AdPosition::Top;
        // This is the strip's centre, which puts its edge exactly on the screen's edge. A height
        // of 131 gives 65.5 at the bottom and 1854.5 at the top.
        const float y = top ? 1920 - h / 2 : h / 2;
        engine::Ref<AdsOverlay> self(this);
        const int bannerId = id;
        auto click = [self, bannerId] {
            AdsOverlay* o = self.Get();
            if (!o) return;
            // The banner is looked up by id at the press, not captured, because its entry may have
            // been erased or replaced since the strip was built.
            auto it = o->banners_.find(bannerId);
            if (it != o->banners_.end() && it->second.p.onClicked) it->second.p.onClicked();
        };
        auto* strip = Press(w, "Banner", root_, "", {540, y}, {1080, h}, NAVY, click);
        // A full-width strip should not shrink under the finger or have round ends, so the two
        // defaults of Press are undone.
        strip->pressedScale = 1.f;
        strip->gameObject()->GetComponent<Image>()->SetCornerRadius(0);
        b.object = strip->gameObject();
        // Four fifths of the height, with a cap for tall banners: 104.8 for a height of 131 and
        // 314.4 for 393.
        const float pic = std::min(h * 0.8f, bannerExpanded_ ? 360.f : 150.f);
        auto* picture = Box(w, "Picture", b.object, {pic / 2 + 30, h / 2}, {pic, pic}, Color::White(), false, ad.picture);
        picture->SetPreserveAspect(true);
        Box(w, "Badge", b.object, {pic + 80, h - 34}, {70, 40}, GOLD, false, "", 8);
        Words(w, "BadgeText", b.object, "Ad", {pic + 80, h - 34}, {70, 40}, 28, DEEP, true);
        // The middle of the space between the picture and the 230 pixels kept for the Open label.
        // For a picture of 104.8 it runs from 164.8 to 850, so the centre is 507.4.
        const float textX = pic + 60 + (1080 - pic - 60 - 230) / 2;
        Words(w, "Title", b.object, ad.title, {textX, h / 2 + (bannerExpanded_ ? 60 : 18)}, {560, 60}, bannerExpanded_ ? 58 : 40, GOLD, true);
        if (bannerExpanded_) Words(w, "Body", b.object, ad.body, {textX - 30, h / 2 - 60}, {480, 160}, 36);
        Box(w, "Open", b.object, {1080 - 130, h / 2}, {200, std::min(h * 0.55f, 90.f)}, GOLD, false, "", 30);
        Words(w, "OpenText", b.object, "Open", {1080 - 130, h / 2}, {200, 60}, 38, DEEP, true);
        if (bannerExpanded_) {
            auto* fold = Press(w, "Collapse", b.object, "v", {1080 - 60, h - 45}, {90, 70}, MIST, [self] {
                if (AdsOverlay* o = self.Get()) o->CollapseBanner();
            });
            (void)fold;
        }
        // A hidden banner stays hidden through a rebuild, because its visibility is kept in the
        // entry and not only in the object.
        b.object->SetActive(b.visible);
    }
}

void AdsOverlay::CollapseBanner() {
    if (!bannerExpanded_) return;
    // Cleared before the layout, which reads it for the height and for the parts that only an
    // expanded banner has.
    bannerExpanded_ = false;
    LayoutBanner();
}

void AdsOverlay::SetBannerVisible(int bannerId, bool visible) {
    auto it = banners_.find(bannerId);
    if (it == banners_.end()) return;
    // Stored even when there is no object, so that the next layout can apply it. An unknown id is
    // ignored.
    it->second.visible = visible;
    if (it->second.object) it->second.object->SetActive(visible);
}

void AdsOverlay::RemoveBanner(int bannerId) {
    auto it = banners_.find(bannerId);
    if (it == banners_.end()) return;
    if (it->second.object) world().Destroy(it->second.object);
    // The object has to be destroyed before this, as the entry holds the pointer to it.
    banners_.erase(it);
}

bool AdsOverlay::IsBannerVisible() const {
    for (auto& [id, b] : banners_)
        if (b.visible) return true;
    return false;
}

// ---- consent form -------------------------------------------------------------------------------------

void AdsOverlay::PresentConsentForm(std::function<void(Services::ConsentAnswer)> answer) {
    if (consent_) world().Destroy(consent_);
    consentAnswer_ = std::move(answer);
    engine::World& w = world();
    engine::World::BuildScope scope(w);
    // The backdrop covers the whole canvas and takes touches, so the game behind it cannot be used
    // until the form is answered.
    Image* back = Box(w, "ConsentForm", root_, {540, 960}, {1080, 1920}, Color(0.02f, 0.06f, 0.12f, 0.88f), true);
    consent_ = back->gameObject();
    Box(w, "Panel", consent_, {540, 1000}, {960, 1500}, NAVY, false, "", 48);
    auto* lock = Box(w, "Lock", consent_, {540, 1560}, {200, 200}, Color::White(), false, "Ads/Lock");
    lock->SetPreserveAspect(true);
    Words(w, "Title", consent_, "Kelvast asks for your consent", {540, 1380}, {860, 140}, 62, GOLD, true);
    Words(w, "Body", consent_,
          "Kelvast and its advertising partner would like to use your data to show you ads that match your "
          "interests and to measure how the ads perform. You can say no: you will still see ads, but they will "
          "not be personalised. You can change your choice at any time in the settings.",
          {540, 1020}, {840, 520}, 40);
    engine::Ref<AdsOverlay> self(this);
    Press(w, "Consent", consent_, "Consent", CONSENT_ACCEPT, {700, 130}, GOLD, [self] {
        if (AdsOverlay* o = self.Get()) o->AnswerConsent(Services::ConsentAnswer::Accepted);
    });
    Press(w, "DoNotConsent", consent_, "Do not consent", CONSENT_REJECT, {700, 130}, MIST, [self] {
        if (AdsOverlay* o = self.Get()) o->AnswerConsent(Services::ConsentAnswer::Rejected);
    });
    Words(w, "Manage", consent_, "Manage options in the settings later", {540, 330}, {860, 60}, 34, MIST);
    // Closing the form is reported as an answer of its own, distinct from a refusal.
    Press(w, "Close", consent_, "", CLOSE_BUTTON, {120, 120}, Color::White(),
          [self] {
              if (AdsOverlay* o = self.Get()) o->AnswerConsent(Services::ConsentAnswer::Closed);
          },
          "Ads/Close");
    // Has no effect if an ad has already lowered the volume; the volume saved then stays the one
    // to restore.
    Duck(true);
}

void AdsOverlay::AnswerConsent(Services::ConsentAnswer answer) {
    if (consent_) world().Destroy(consent_);
    consent_ = nullptr;
    // An ad still on screen keeps the volume down, and FinishFullScreen restores it, since
    // consent_ is already null by then.
    if (!fullScreen_) Duck(false);
    auto respond = std::move(consentAnswer_);
    // A moved-from std::function may still hold something, so it is emptied explicitly. The answer
    // goes out last, with the form already cleared, so the receiver may present another one.
    consentAnswer_ = nullptr;
    if (respond) respond(answer);
}

}  // namespace Orvanta
