#pragma once
// The screen-layer controller of the game scene: which layer is active, the switch between layers (at
// once or behind a black fade), where banners and interstitials come between screens, the tutorial
// start on the first launches, the fake opponent names and the registry of the scene's shared sound
// clips (resource names "Sounds/...").
//
// What each layer shows is one table (LayerTable): the six layer objects on or off, the banner call,
// and the popup a popup layer opens. ChangeLayer sets ActiveLayer (which raises OnLayerChanged) and then
// applies the row. The subsystems below the shell reach these operations through the Screens table,
// which the registered instance fills in Awake and puts back to its defaults when it goes away.
#include <functional>
#include <string>
#include <vector>

#include "data/Screens.h"
#include "data/SoundClips.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "framework/Singleton.h"

namespace Orvanta {
class Popup;
}

namespace Kelvast {

class Fades;

// The shared sound clips are the SoundClips fields, set by the scene; the registered instance is the
// scene's clip registry.
class GameManager : public Orvanta::Singleton<GameManager>, public SoundClips {
public:
    static constexpr int GRID_SIZE = 10;
    static constexpr const char* NAMES_ASSET = Screens::NAMES_ASSET;
    // What an opponent is called when no fake name can be had (an empty or missing "NamesIA").
    static constexpr const char* FALLBACK_OPPONENT_NAME = Screens::FALLBACK_OPPONENT_NAME;
    // Real seconds after the application started before the way back to the menu asks for an interstitial.
    static constexpr double MENU_INTERSTITIAL_AFTER_SECONDS = 40;

    // Fake opponent names; loaded from "NamesIA" on first use when the scene leaves them empty.
    std::vector<std::string> IANames;

    // The six layer objects (each optional).
    engine::Ref<engine::GameObject> MainMenu;
    engine::Ref<engine::GameObject> PreMatch;
    engine::Ref<engine::GameObject> FindingMatch;
    engine::Ref<engine::GameObject> Game;
    engine::Ref<engine::GameObject> WinWindow;
    engine::Ref<engine::GameObject> LoseWindow;
    // The popups of the popup layers.
    engine::Ref<Orvanta::Popup> avatarStorePopup;
    engine::Ref<Orvanta::Popup> shipStorePopup;
    engine::Ref<Orvanta::Popup> coinShopPopup;
    engine::Ref<Orvanta::Popup> settingsPopup;
    engine::Ref<Fades> _Fades;

    // Set by the game scene: when the controller starts it opens the tutorial match or fades in on the
    // menu. Off elsewhere (the headless match graph, the screens shown on their own), where whoever builds
    // the scene changes the layer itself.
    bool openFirstLayerOnStart = false;
    // Scenes that show the match without the menu (the match or placement screen alone) replace what
    // play again and home do; empty: the actions below.
    std::function<void()> playAgainAction;
    std::function<void()> homeAction;
    // Real time since the application started (the 40 s rule); tests inject their own clock.
    std::function<double()> realtimeSinceStartup;

    // Raised with the new layer every time the active layer is set: the same event as Screens'.
    static inline engine::Event<Kelvast_Layer>& OnLayerChanged = Screens::OnLayerChanged();
    engine::Event<int> OnAvatarSelected;
    static inline engine::Event<int> OnShipSelected;

    // The property ActiveLayer: setting stores the old value as the previous layer and raises
    // OnLayerChanged; it switches no objects.
    Kelvast_Layer ActiveLayer() const { return _activeLayer; }
    void SetActiveLayer(Kelvast_Layer layer);
    Kelvast_Layer PreviousLayer() const { return _previousLayer; }
    void SetPreviousLayer(Kelvast_Layer layer) { _previousLayer = layer; }

    // The current avatar and ship skin; setting raises the event with the value, then stores it.
    int AvatarIndex() const;
    void SetAvatarIndex(int index);
    int ShipIndex() const;
    void SetShipIndex(int index);

    void ChangeLayer(Kelvast_Layer layer);
    void FadeToChangeLayer(Kelvast_Layer layer);     // the switch happens while the screen is black
    void FadeOutToChangeLayer(Kelvast_Layer layer);  // the switch happens once the screen is black
    // The MainMenu row of the layer table without changing ActiveLayer.
    void ShowMainMenuLayer();

    std::string GetRandomFakeOpponentName();
    static std::string PickFakeName(std::vector<std::string>& names) { return Screens::PickFakeName(names); }
    static std::vector<std::string> SplitNames(const std::string& text) { return Screens::SplitNames(text); }

    void OpenShop();
    void OpenAvatarPopUp();
    void OpenShipsPopup();
    void OpenSettingsPopUp();

    // Button actions.
    void PressHome();
    void PressButtonJustPlay();
    void OpenPreMatch();
    void PressClosePreMatch();
    void PressLastPlayButton();
    void PlayFakeOnline();
    void EnterMatch();
    void PressPlayAgain();
    // The coin-shop button, wherever it is: opens the shop unless it is the active layer already.
    void PressCoinShopButton();

    // What a layer shows.
    enum class Banner { Untouched, Destroy, Standard, Collapsible, DestroyThenInterstitial };
    enum class Opens { Nothing, Settings, Shop, AvatarStore, ShipStore };
    struct LayerView {
        Kelvast_Layer layer;
        bool switchesObjects;  // false: the objects stay as they are (popup layers)
        bool menu, search, placement, match, win, lose;
        Banner banner;
        Opens opens;
    };
    static const std::vector<LayerView>& LayerTable();
    static const LayerView* ViewOf(Kelvast_Layer layer);

    int ExecutionOrder() const override { return -100; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Show(const LayerView& view);
    void StartTutorialMatch();
    double Now() const;
    void OpenPopup(const engine::Ref<Orvanta::Popup>& popup, const char* what);
    void PlayButtonClip();

    Kelvast_Layer _activeLayer = Kelvast_Layer::MainMenu;
    Kelvast_Layer _previousLayer = Kelvast_Layer::MainMenu;
};

}  // namespace Kelvast
