/*
 * Moves the game between its screens. A layer change records the new layer, raises OnLayerChanged
 * and then applies that layer's table row, which switches scene objects, handles the banner and
 * may open a popup. Button handlers mostly reach this through a fade, so the change itself happens
 * later, behind black. Other code gets the same operations through the Screens table, which Awake
 * fills and OnDestroy resets. At start the controller opens either the tutorial match or the main
 * menu.
 */
#include "shell/GameManager.h"

#include "ads/Ads.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "data/MatchServices.h"
#include "placement/PreMatchPanel.h"
#include "popups/Popup.h"
#include "popups/RemoteConfigPopup.h"
#include "popups/RemoteConfigPopupsManager.h"
#include "shell/DebugSystem.h"
#include "shell/Fades.h"
#include "data/KelvastEvents.h"

namespace Kelvast {

namespace {

// An interstitial between two screens. A popup of the remote rules may come first (before_ad): the
// interstitial then follows when that popup closes.
void AskForInterstitial() {
    // The popup is tried only when an interstitial would really be shown. If BeforeInterstitial
    // returns true, the popup has taken over and asking here as well would put the ad on top of
    // it.
    if (Orvanta::RemoteConfigPopupsManager* popups = Orvanta::RemoteConfigPopupsManager::Instance();
        popups && Orvanta::Ads::WillInterstitialBeShown() && popups->BeforeInterstitial({}))
        return;
    Orvanta::Ads::ShowInterstitialAd();
}

// The controller whose functions fill the Screens table (only it puts the defaults back).
const GameManager*& Installed() {
    // Compared by address to tell whether the object being destroyed is the one that filled the
    // table.
    static const GameManager* installed = nullptr;
    return installed;
}

void Switch(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.Get()) g->SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The layer table

const std::vector<GameManager::LayerView>& GameManager::LayerTable() {
    using L = Kelvast_Layer;
    using B = Banner;
    using O = Opens;
    //                               objects  menu   search placem match  win    lose   banner                    opens
    static const std::vector<LayerView> table = {
        {L::MainMenu,     true,  true,  false, false, false, false, false, B::DestroyThenInterstitial, O::Nothing},
        {L::Settings,     false, false, false, false, false, false, false, B::Untouched,               O::Settings},
        {L::PreMatch,     true,  false, false, true,  false, false, false, B::Destroy,                 O::Nothing},
        {L::FindingMatch, true,  false, true,  false, false, false, false, B::Untouched,               O::Nothing},
        {L::Game,         true,  false, false, false, true,  false, false, B::Standard,                O::Nothing},
        {L::Win,          true,  false, false, false, true,  true,  false, B::Collapsible,             O::Nothing},
        {L::Lose,         true,  false, false, false, true,  false, true,  B::Collapsible,             O::Nothing},
        {L::Shop,         false, false, false, false, false, false, false, B::Untouched,               O::Shop},
        {L::AvatarStore,  false, false, false, false, false, false, false, B::Untouched,               O::AvatarStore},
        {L::ShipStore,    false, false, false, false, false, false, false, B::Untouched,               O::ShipStore},
    };
    return table;
}

const GameManager::LayerView* GameManager::ViewOf(Kelvast_Layer layer) {
    for (const LayerView& v : LayerTable())
        if (v.layer == layer) return &v;
    // A layer without a row gives null. ChangeLayer checks for that, while the menu and tutorial
    // paths dereference directly and so rely on the MainMenu and Game rows staying in the table.
    return nullptr;
}

void GameManager::Show(const LayerView& view) {
    // Popup layers skip this block, so the screen beneath stays as it was. Going from Game to Win,
    // the match object is on in both rows and is never switched off, so the running match is not
    // enabled afresh.
    if (view.switchesObjects) {
        // Off before on, so that a layer's OnEnable finds the others already gone.
        const std::pair<const engine::Ref<engine::GameObject>*, bool> objects[] = {
            {&MainMenu, view.menu},    {&FindingMatch, view.search}, {&PreMatch, view.placement},
            {&Game, view.match},       {&WinWindow, view.win},       {&LoseWindow, view.lose}};
        for (auto& [object, on] : objects)
            if (!on) Switch(*object, false);
        for (auto& [object, on] : objects)
            if (on) Switch(*object, true);
    }
    switch (view.banner) {
        case Banner::Untouched: break;
        case Banner::Destroy: Orvanta::Ads::DestroyBanner(); break;
        case Banner::Standard: Orvanta::Ads::ShowBanner(false); break;
        case Banner::Collapsible:
            Orvanta::Ads::DestroyBanner();
            Orvanta::Ads::ShowBanner(true);
            break;
        case Banner::DestroyThenInterstitial:
            Orvanta::Ads::DestroyBanner();
            // The menu shown at launch comes through here too; the time limit keeps such an early
            // visit from asking for an interstitial.
            if (Now() > MENU_INTERSTITIAL_AFTER_SECONDS) AskForInterstitial();
            break;
    }
    switch (view.opens) {
        case Opens::Nothing: break;
        case Opens::Settings: OpenSettingsPopUp(); break;
        case Opens::Shop: OpenShop(); break;
        case Opens::AvatarStore: OpenAvatarPopUp(); break;
        case Opens::ShipStore: OpenShipsPopup(); break;
    }
}

double GameManager::Now() const {
    // The clock can be replaced by setting realtimeSinceStartup; left empty, engine time is used.
    return realtimeSinceStartup ? realtimeSinceStartup() : engine::Time::realtimeSinceStartup();
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void GameManager::Awake() {
    Singleton<GameManager>::Awake();
    // A duplicate stops here, before it can replace the sounds or screen functions of the
    // registered controller.
    if (!IsRegisteredInstance()) return;
    Installed() = this;
    SoundClips::Register(this);
    // The table's functions may be called after this object is gone. They hold a reference and
    // look it up on each call: actions then do nothing, and queries return a fallback.
    engine::Ref<GameManager> self(this);
    Screens::Table t;
    t.activeLayer = [self] { return self ? self->ActiveLayer() : Kelvast_Layer::MainMenu; };
    t.setActiveLayer = [self](Kelvast_Layer layer) {
        if (GameManager* gm = self.Get()) gm->SetActiveLayer(layer);
    };
    t.changeLayer = [self](Kelvast_Layer layer) {
        if (GameManager* gm = self.Get()) gm->ChangeLayer(layer);
    };
    t.fadeToChangeLayer = [self](Kelvast_Layer layer) {
        if (GameManager* gm = self.Get()) gm->FadeToChangeLayer(layer);
    };
    t.fakeOpponentName = [self] {
        GameManager* gm = self.Get();
        return gm ? gm->GetRandomFakeOpponentName() : std::string(FALLBACK_OPPONENT_NAME);
    };
    t.openPreMatch = [self] {
        if (GameManager* gm = self.Get()) gm->OpenPreMatch();
    };
    t.enterMatch = [self] {
        if (GameManager* gm = self.Get()) gm->EnterMatch();
    };
    t.pressHome = [self] {
        if (GameManager* gm = self.Get()) gm->PressHome();
    };
    t.pressPlayAgain = [self] {
        if (GameManager* gm = self.Get()) gm->PressPlayAgain();
    };
    Screens::Install(t);
}

void GameManager::OnDestroy() {
    SoundClips::Unregister(this);
    // A duplicate being destroyed must not reset the table that the live controller installed.
    if (Installed() != this) return;
    Installed() = nullptr;
    Screens::ResetToDefaults();
}

void GameManager::Start() {
    if (!openFirstLayerOnStart) return;
    Fades* fades = _Fades.Get();
    engine::Ref<GameManager> self(this);
    if (DataAccess::IsInTutorial()) {
        // Black from the first moment, so that the match layer is switched on unseen.
        if (fades) fades->SetInstantFade(true);
        auto start = [self] {
            if (GameManager* gm = self.Get()) gm->StartTutorialMatch();
        };
        if (fades)
            fades->FadeIn(start, {});
        else
            start();
        return;
    }
    auto menu = [self] {
        if (GameManager* gm = self.Get()) gm->ShowMainMenuLayer();
    };
    if (fades)
        fades->FadeIn({}, menu);
    else
        menu();
}

void GameManager::StartTutorialMatch() {
    PreMatchPanel* panel = PreMatchPanel::Instance();
    // At the scene's start the placement layer has never been shown, so its panel has not registered.
    if (!panel && PreMatch) panel = PreMatch->GetComponentInChildren<PreMatchPanel>(true);
    if (!panel) {
        engine::Log::Warning("[GameManager.Start] WARNING: no placement board for the tutorial fleets");
    } else {
        // Two separate draws give the sides independent layouts. Both are stored before the match
        // layer is shown, because enabling it schedules the match start. Without a panel the match
        // is still entered, with whatever fleets are stored.
        DataAccess::SetLocalPlayerShips(MakeShipDataList(panel->GetRandomPlacements()));
        DataAccess::SetAIPlayerShips(MakeShipDataList(panel->GetRandomPlacements()));
    }
    SetActiveLayer(Kelvast_Layer::Game);
    Show(*ViewOf(Kelvast_Layer::Game));
}

// ---------------------------------------------------------------------------------------------------
// Layers

void GameManager::SetActiveLayer(Kelvast_Layer layer) {
    // Both fields are updated before the event, so listeners see the new state. Setting the active
    // layer again would make the previous layer equal to it and lose the way back.
    _previousLayer = _activeLayer;
    _activeLayer = layer;
    OnLayerChanged.Invoke(layer);
}

void GameManager::ChangeLayer(Kelvast_Layer layer) {
    // The event goes out before the objects are switched, so a component that this change is about
    // to enable has not subscribed yet and must set its initial state itself.
    SetActiveLayer(layer);
    if (const LayerView* view = ViewOf(layer)) Show(*view);
}

// Applies the menu row without touching the active layer or raising OnLayerChanged.
void GameManager::ShowMainMenuLayer() { Show(*ViewOf(Kelvast_Layer::MainMenu)); }

void GameManager::FadeToChangeLayer(Kelvast_Layer layer) {
    engine::Ref<GameManager> self(this);
    // Runs at the midpoint of the fade. Until then _activeLayer keeps its old value, so handlers
    // that test it would still pass; the overlay blocks touches meanwhile.
    auto change = [self, layer] {
        if (GameManager* gm = self.Get()) gm->ChangeLayer(layer);
    };
    if (Fades* fades = _Fades.Get())
        fades->FadeOutIn({}, change, {});
    else
        change();
}

void GameManager::FadeOutToChangeLayer(Kelvast_Layer layer) {
    engine::Ref<GameManager> self(this);
    auto change = [self, layer] {
        if (GameManager* gm = self.Get()) gm->ChangeLayer(layer);
    };
    // The change waits for the end of the fade to black, and this fade does not block touches.
    if (Fades* fades = _Fades.Get())
        fades->FadeOut({}, change);
    else
        change();
}

int GameManager::AvatarIndex() const { return DataAccess::GetCurrentAvatarID(); }
void GameManager::SetAvatarIndex(int index) {
    // Raised before the index is stored, so listeners must use the argument: AvatarIndex() still
    // returns the old one at this point.
    OnAvatarSelected.Invoke(index);
    DataAccess::SetCurrentAvatar(index);
}
int GameManager::ShipIndex() const { return DataAccess::GetCurrentShipID(); }
void GameManager::SetShipIndex(int index) {
    // Same order as for avatars: the event first, then the stored value.
    OnShipSelected.Invoke(index);
    DataAccess::SetCurrentShip(index);
}

std::string GameManager::GetRandomFakeOpponentName() { return PickFakeName(IANames); }

// ---------------------------------------------------------------------------------------------------
// Popups and buttons

void GameManager::OpenPopup(const engine::Ref<Orvanta::Popup>& popup, const char* what) {
    if (Orvanta::Popup* p = popup.Get()) {
        p->Open();
        return;
    }
    // A missing popup is logged and otherwise ignored; a layer already made active by the caller
    // is not rolled back.
    engine::Log::Warning(std::string("[GameManager] WARNING: the scene has no ") + what);
}

void GameManager::OpenShop() { OpenPopup(coinShopPopup, "coin shop"); }
void GameManager::OpenAvatarPopUp() { OpenPopup(avatarStorePopup, "avatar store"); }
void GameManager::OpenShipsPopup() { OpenPopup(shipStorePopup, "ship store"); }
void GameManager::OpenSettingsPopUp() { OpenPopup(settingsPopup, "settings popup"); }

void GameManager::PlayButtonClip() { MatchServices::PlaySound(buttonClip, 1.f); }

void GameManager::PressHome() {
    // When set, homeAction replaces the default entirely, including the fade.
    if (homeAction) return homeAction();
    FadeToChangeLayer(Kelvast_Layer::MainMenu);
}

void GameManager::PressButtonJustPlay() {
    // The layer test belongs to the button. OpenPreMatch itself has none, since the Screens table
    // also calls it from other layers.
    if (_activeLayer == Kelvast_Layer::MainMenu) OpenPreMatch();
}

void GameManager::OpenPreMatch() {
    PlayButtonClip();
    FadeToChangeLayer(Kelvast_Layer::PreMatch);
}

void GameManager::PressClosePreMatch() {
    if (_activeLayer != Kelvast_Layer::PreMatch) return;
    PlayButtonClip();
    FadeToChangeLayer(Kelvast_Layer::MainMenu);
}

void GameManager::PressLastPlayButton() { PlayFakeOnline(); }

void GameManager::PlayFakeOnline() {
    // Ignores presses once the placement layer is no longer active, for instance after the fade
    // has switched to the match.
    if (_activeLayer != Kelvast_Layer::PreMatch) return;
    PlayButtonClip();
    // The fleets stored last in this run; the first time, a random layout for both.
    if (PreMatchPanel* panel = PreMatchPanel::Instance()) panel->PrepareLastPlayFleets();
    EnterMatch();
}

void GameManager::EnterMatch() {
    // The match starts only after the fade's midpoint enables the match layer, so fleets must be
    // stored before this call. The debug line below is printed right away, while the old screen is
    // still visible.
    FadeToChangeLayer(Kelvast_Layer::Game);
    if (DebugSystem* debug = DebugSystem::Instance()) debug->Print("ENTER MATCH");
}

void GameManager::PressPlayAgain() {
    if (playAgainAction) return playAgainAction();
    // The PreMatch row destroys the banner as well, but only at the fade's midpoint; doing it here
    // removes it before the interstitial is requested.
    Orvanta::Ads::DestroyBanner();
    AskForInterstitial();
    KelvastEvents::StartGame(StartGameSource::replay);
    // A replay goes back to ship placement rather than straight into a match.
    FadeToChangeLayer(Kelvast_Layer::PreMatch);
}

void GameManager::PressCoinShopButton() {
    // A second press would record Shop as its own previous layer.
    if (_activeLayer == Kelvast_Layer::Shop) return;
    // Equivalent to ChangeLayer(Shop), whose row switches no objects, leaves the banner alone and
    // just opens this popup.
    SetActiveLayer(Kelvast_Layer::Shop);
    OpenShop();
}

}  // namespace Kelvast
