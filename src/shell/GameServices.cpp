/*
 * Brings up the app-wide managers for a world and joins them through tables of callbacks. Install
 * runs the steps in order: app services, localization, audio, scene loading with its ad and
 * consent hooks, ads setup, and last the sound and text functions the match calls. Those callbacks
 * look their manager up each time they run instead of holding a pointer, so they can be handed
 * over before the manager is awake. Until Localization has an instance, texts come from a packaged
 * table.
 */
#include "shell/GameServices.h"

#include <memory>

#include "ads/Ads.h"
#include "ads/AdsManager.h"
#include "ads/AdsSetup.h"
#include "analytics/AppServices.h"
#include "audio/AudioClips.h"
#include "audio/AudioManager.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "localization/Localization.h"
#include "localization/SetText.h"
#include "localization/TextsContainer.h"
#include "data/MatchServices.h"
#include "data/KelvastEvents.h"
#include "framework/DataSaver.h"
#include "framework/SceneLoader.h"
#include "shell/StartScreens.h"

namespace Kelvast {

using Orvanta::AudioManager;
using Orvanta::Localization;
using Orvanta::SoundEffect;
using Orvanta::SystemLanguage;

namespace {

// Texts asked for before the manager has woken (while the first scene is still being built): the
// packaged table in English.
std::string EarlyText(const std::string& code) {
    // Loaded on the first call and kept for the rest of the run; a resource that could not be read
    // is not tried again.
    static const std::shared_ptr<const Orvanta::TextsContainer> texts = [] {
        auto table = engine::Resources::LoadText("Texts");
        return std::make_shared<const Orvanta::TextsContainer>(table ? *table : std::string());
    }();
    // With no languages in the table the code itself is returned, so the caller still has
    // something to show.
    if (texts->GetLanguages().empty()) return code;
    return texts->GetText(SystemLanguage::English, code);
}

// The world search also finds a manager that exists but has no registered instance yet, so a
// second call during scene building creates no duplicate.
void EnsureLocalization(engine::World& world) {
    if (Localization::Instance() || world.FindObjectOfType<Localization>(true)) return;
    Orvanta::LocalizationPlatform platform = Localization::DefaultPlatform();
    // The name arrives as a view and is copied into a string for the event, so nothing here
    // depends on how long the view lives.
    platform.languageChosen = [](std::string_view name) { KelvastEvents::LaguageChangedButton(std::string(name)); };
    // Set before the component is added, so the hook is in place whenever the new manager first
    // needs it.
    Localization::SetPlatform(std::move(platform));
    engine::World::BuildScope scope(world);
    engine::GameObject* g = world.Create("Localization");
    g->DontDestroyOnLoad();
    auto* loc = g->AddComponent<Localization>();
    // Filled in while the build scope is still open, as part of building the object.
    loc->_languages = {SystemLanguage::English, SystemLanguage::Spanish, SystemLanguage::French, SystemLanguage::German};
}

// Same double check as for localization: a registered instance or one merely present in the world
// ends the call, and its catalogue is left alone.
void EnsureAudio(engine::World& world) {
    if (AudioManager::Instance() || world.FindObjectOfType<AudioManager>(true)) return;
    engine::World::BuildScope scope(world);
    AudioManager* audio = AudioManager::Create(world);
    audio->gameObject()->DontDestroyOnLoad();
    audio->_soundEffects->_soundEffects = GameServices::SoundCatalogue();
}

}  // namespace

// Each entry's name serves twice: as the name the effect is found by and as the end of its
// resource path, so "missClip" loads "Sounds/missClip". Renaming an entry therefore needs a
// resource of the new name as well.
std::vector<SoundEffect> GameServices::SoundCatalogue() {
    struct Entry {
        const char* name;
        float volume;
        float minPitch, maxPitch;
    };
    // The numbers are volume, lowest pitch and highest pitch. Equal pitches give a range of no
    // width, so the clip sounds the same each time; missClip with 0.92 to 1.08 may vary by 8
    // percent either way.
    static const Entry entries[] = {
        {"buttonClip", 1, 1, 1},          {"tapClip", 1, 1, 1},
        {"OpenPopUpClip", 1, 1, 1},       {"ClosePopUpClip", 1, 1, 1},
        {"selectAvatarClip", 1, 1, 1},    {"alertClip", 1, 1, 1},
        {"AddPowerUpClip", 1, 1, 1},      {"powerUpMarkClip", 1, 1, 1},
        {"coinClip", 0.8f, 0.95f, 1.05f}, {"spendCoinsClip", 1, 1, 1},
        {"buyCoinsClip", 1, 1, 1},        {"starClip", 1, 1, 1},
        {"zoomInClip", 1, 1, 1},          {"missClip", 1, 0.92f, 1.08f},
        {"explosionClip0", 1, 0.9f, 1.1f}, {"explosionClip1", 1, 0.9f, 1.1f},
        {"explosionClip2", 1, 0.9f, 1.1f}, {"longExplosionClip", 1, 1, 1},
        {"fireClip", 1, 0.95f, 1.05f},    {"atomicExplosioClip", 1, 1, 1},
        {"atomicFallingClip", 1, 1, 1},   {"attackOrderClip0", 1, 1, 1},
        {"attackOrderClip1", 1, 1, 1},    {"attackOrderClip2", 1, 1, 1},
        {"AttackSeagullClip", 1, 1, 1},   {"AttackDroneClip", 1, 1, 1},
        {"AttackPlaneClip", 1, 1, 1},     {"AttackJetClip", 1, 1, 1},
        {"winClip", 1, 1, 1},             {"loseClip", 1, 1, 1},
        {"powerUpMusicClip", 1, 1, 1},    {"splashIntroClip", 1, 1, 1},
    };
    std::vector<SoundEffect> out;
    for (const Entry& e : entries) {
        SoundEffect effect;
        effect._name = e.name;
        // Clips are loaded here, while the list is built, not when an effect is first played.
        effect._clip = Orvanta::AudioClips::Load(std::string("Sounds/") + e.name);
        effect._soundOptions._volume = e.volume;
        effect._soundOptions._pitchRange = {e.minPitch, e.maxPitch};
        out.push_back(std::move(effect));
    }
    return out;
}

// Hands over the hooks first and installs the loader and saver last, so the loader finds its ads,
// consent step and texts ready. There is no early return, so a repeated call sets the hooks again.
static void EnsureSceneLoading(engine::World& world) {
    Orvanta::SceneLoaderAds ads;
    ads.willInterstitialBeShown = [] { return Orvanta::Ads::WillInterstitialBeShown(); };
    ads.showInterstitial = [] { Orvanta::Ads::ShowInterstitialAd(); };
    ads.isInterstitialShowing = [] {
        Orvanta::IAdsProvider* provider = Orvanta::Ads::Provider();
        // No provider counts as no interstitial showing.
        return provider && provider->IsInterstitialShowing();
    };
    // The address of the ads event is passed, not a copy, so the loader listens to the very event
    // the ads raise.
    ads.interstitialClosed = &Orvanta::Ads::OnInterstitialClosed();
    Orvanta::SceneLoaderAds::Install(std::move(ads));

    // The intro waits for the ads manager's consent step; without a manager there is nothing to wait for.
    Intro::ConsentStep consent;
    consent.showConsentFormToInitialize = [] {
        if (Orvanta::AdsManager* ads = Orvanta::AdsManager::Instance()) ads->ShowConsentFormToInitialize();
    };
    consent.waitConsentFormCompleteOrFail = [](float interval, float timeOut) {
        Orvanta::AdsManager* ads = Orvanta::AdsManager::Instance();
        return ads ? ads->WaitConsentFormCompleteOrFail(interval, timeOut) : engine::Routine();
    };
    Intro::SetConsentStep(std::move(consent));
    // A loading screen can ask for a text before Localization has woken; the packaged English
    // table answers then.
    Orvanta::LoadingScreen::TextOf = [](const std::string& code) -> std::string {
        if (Localization* loc = Localization::Instance()) return loc->GetText(code);
        return EarlyText(code);
    };
    Orvanta::SceneLoader::Install(world);
    Orvanta::DataSaver::Install(world);
}

void GameServices::Install(engine::World& world) {
    Orvanta::AppServices::Install(world);
    EnsureLocalization(world);
    EnsureAudio(world);
    EnsureSceneLoading(world);
    // Can come after the ad hooks, since they ask for the provider only when called.
    Orvanta::AdsSetup::InstallIfConfigured(world);

    MatchServices::Table table;
    // The clip argument is a full resource path, not a catalogue name; without an audio manager
    // the sound is dropped.
    table.playSound = [](const std::string& clip, float volume) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(Orvanta::AudioClips::Load(clip), volume);
    };
    table.getText = [](const std::string& code) -> std::string {
        if (Localization* loc = Localization::Instance()) return loc->GetText(code);
        return EarlyText(code);
    };
    MatchServices::Install(table);
}

engine::GameObject* GameServices::AddLanguageButton(engine::World& world, engine::GameObject* parent, engine::Vec2 at,
                                                    engine::Vec2 size, float fontSize, int sortingOrder) {
    engine::World::BuildScope scope(world);
    engine::GameObject* g = world.CreateUI("LanguageButton", parent);
    g->transform().SetSizeDelta(size);
    g->transform().SetLocalPosition({at.x, at.y, 0});
    auto* back = g->AddComponent<engine::Image>();
    back->SetSprite(engine::Resources::LoadSprite("Match/Button"));
    back->SetSortingOrder(sortingOrder);
    auto* button = g->AddComponent<engine::Button>();
    // Captures nothing, so the handler does not depend on this function's arguments.
    button->onClick.Subscribe([] {
        if (Localization* loc = Localization::Instance()) loc->NextLanguage();
    });
    g->AddComponent<Orvanta::OnClickSound>()->audioName = "buttonClip";

    engine::GameObject* label = world.CreateUI("Text", g);
    label->transform().SetSizeDelta(size);
    auto* text = label->AddComponent<engine::Text>();
    text->SetFontSize(fontSize);
    text->SetBold(true);
    text->SetColor(engine::Color::Hex(0xE8F1F2));
    // One above the picture: with sortingOrder 5 the button draws at 5 and its label at 6.
    text->SetSortingOrder(sortingOrder + 1);
    // The label covers the whole button, so it must let presses through to it.
    text->SetRaycastTarget(false);
    // Attached by text code instead of written once, so the label can follow the language.
    Orvanta::SetText::Attach(text, "language_short");
    return g;
}

}  // namespace Kelvast
