/*
 * Wires the popup's buttons to the audio, language, fair-opponent and link actions, and keeps its
 * icons and panel height in step with state held elsewhere. A switch click reads the stored state,
 * asks for its opposite and then redraws all the icons from the stored state, so the popup keeps
 * no copy that could drift. The panel is the exception: closedUp_ records which of its two shapes
 * the layout is in.
 */
#include "shell/SettingsPopup.h"

#include "ads/Ads.h"
#include "audio/AudioManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "localization/Localization.h"
#include "match/FairShooter.h"

namespace Kelvast {

namespace {
void Show(const engine::Ref<engine::GameObject>& g, bool on) {
    if (engine::GameObject* o = g.Get()) o->SetActive(on);
}

void OpenLink(const std::string& url) {
    if (url.empty()) return;
    Orvanta::Ads::SetAppPausedInternally();
    if (!engine::Application::OpenURL(url)) engine::Log::Warning("[SettingsPopup] could not open " + url);
}
}  // namespace

void SettingsPopup::Awake() {
    AnimatedPopUp::Awake();
    // The handlers are not unsubscribed here, so they hold this reference and check it on each
    // click instead of capturing a bare this.
    engine::Ref<SettingsPopup> self(this);
    if (engine::Button* b = prevLanguage.Get()) b->onClick.Subscribe([] {
            if (Orvanta::Localization* loc = Orvanta::Localization::Instance()) loc->PrevLanguage();
        });
    if (engine::Button* b = nextLanguage.Get()) b->onClick.Subscribe([] {
            if (Orvanta::Localization* loc = Orvanta::Localization::Instance()) loc->NextLanguage();
        });
    if (engine::Button* b = audioButton.Get()) b->onClick.Subscribe([self] {
            if (SettingsPopup* p = self.Get()) p->Click_SoundButton(!Orvanta::AudioManager::IsAudioEnabled());
        });
    if (engine::Button* b = musicButton.Get()) b->onClick.Subscribe([self] {
            if (SettingsPopup* p = self.Get()) p->Click_MusicButton(!Orvanta::AudioManager::IsMusicEnabled());
        });
    if (engine::Button* b = fairButton.Get()) b->onClick.Subscribe([self] {
            if (SettingsPopup* p = self.Get()) p->Click_FairOpponentButton(!FairOpponent::IsOn());
        });
    if (engine::Button* b = moreGamesButton.Get()) b->onClick.Subscribe([self] {
            if (SettingsPopup* p = self.Get()) p->OpenMoreGames();
        });
    for (int i = 0; i < SOCIAL_NETWORK_COUNT; ++i)
        if (engine::Button* b = socialNetworkButtons[i].Get()) b->onClick.Subscribe([self, i] {
                if (SettingsPopup* p = self.Get()) p->OpenSocialNetwork(static_cast<SocialNetworks>(i));
            });
}

void SettingsPopup::OpenMoreGames() { OpenLink(moreGamesAndroid); }

void SettingsPopup::OpenSocialNetwork(SocialNetworks network) {
    const int i = static_cast<int>(network);
    // NONE (-1) and Count (4) are both valid enum values but not array indices, so they are turned
    // away before the lookup.
    if (i < 0 || i >= SOCIAL_NETWORK_COUNT) return;
    OpenLink(socialNetworkLinks[i]);
}

void SettingsPopup::Start() {
    RefreshIcons();
    FitToRows();
}

// The row can hide itself at any time without telling the popup, so its state is compared each
// frame; LateUpdate also catches a change made during the same frame's Update.
void SettingsPopup::LateUpdate() { FitToRows(); }

void SettingsPopup::Click_SoundButton(bool on) {
    if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance()) audio->SetAudio(on);
    RefreshIcons();
}

void SettingsPopup::Click_MusicButton(bool on) {
    if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance()) audio->SetMusic(on);
    RefreshIcons();
}

void SettingsPopup::Click_FairOpponentButton(bool on) {
    FairOpponent::Set(on);
    RefreshIcons();
}

void SettingsPopup::RefreshIcons() {
    const bool audio = Orvanta::AudioManager::IsAudioEnabled();
    const bool music = Orvanta::AudioManager::IsMusicEnabled();
    const bool fair = FairOpponent::IsOn();
    Show(audioOn, audio);
    Show(audioOff, !audio);
    Show(musicOn, music);
    Show(musicOff, !music);
    Show(fairOn, fair);
    Show(fairOff, !fair);
}

void SettingsPopup::FitToRows() {
    engine::GameObject* row = optionalRow.Get();
    engine::GameObject* body = panel.Get();
    if (!row || !body || optionalRowRoom <= 0) return;
    const bool close = !row->activeSelf();
    // The moves below are relative to the current layout, so they may run only once per change of
    // the row; repeating them would shrink the panel further every frame.
    if (close == closedUp_) return;
    closedUp_ = close;
    // Signed, so that one set of formulas serves both ways. With a room of 80 and the row at y 0,
    // closing gives 40: a child at 100 goes to 60, one at -100 to -60, and the panel loses 80.
    // Opening gives -40 and reverses each step.
    const float half = (close ? 0.5f : -0.5f) * optionalRowRoom;
    const float rowY = row->transform().localPosition().y;
    for (engine::GameObject* child : body->children()) {
        // The row stays put as the dividing line, and the face is resized below rather than moved.
        if (child == row || child == panelFace.Get()) continue;
        engine::Vec3 at = child->transform().localPosition();
        // The side is judged from the child's current position on each pass, so a child has to sit
        // more than half the room away from the row for opening to undo closing.
        at.y += at.y > rowY ? -half : half;
        child->transform().SetLocalPosition(at);
    }
    auto shrink = [&](engine::GameObject* g) {
        if (!g) return;
        engine::Vec2 size = g->transform().sizeDelta();
        size.y -= 2 * half;
        g->transform().SetSizeDelta(size);
    };
    shrink(body);
    shrink(panelFace.Get());
}

}  // namespace Kelvast
