#include "shell/SettingsPopup.h"

#include "ads/Ads.h"
#include "audio/AudioManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "localization/Localization.h"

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
    if (i < 0 || i >= SOCIAL_NETWORK_COUNT) return;
    OpenLink(socialNetworkLinks[i]);
}

void SettingsPopup::Start() { RefreshIcons(); }

void SettingsPopup::Click_SoundButton(bool on) {
    if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance()) audio->SetAudio(on);
    RefreshIcons();
}

void SettingsPopup::Click_MusicButton(bool on) {
    if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance()) audio->SetMusic(on);
    RefreshIcons();
}

void SettingsPopup::RefreshIcons() {
    const bool audio = Orvanta::AudioManager::IsAudioEnabled();
    const bool music = Orvanta::AudioManager::IsMusicEnabled();
    Show(audioOn, audio);
    Show(audioOff, !audio);
    Show(musicOn, music);
    Show(musicOff, !music);
}

}  // namespace Kelvast
