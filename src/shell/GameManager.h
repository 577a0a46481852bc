#pragma once
// The screen-layer controller of the game scene, in the small form the match needs so far: which layer
// is active, the layer change at the end of a match (match object kept, win or lose banner shown), the
// fake opponent names and the registry of the scene's shared sound clips (resource names "Sounds/...").
// The menu, the popups, the fades and the ads arrive with the screen-layer work and extend this class.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "framework/Singleton.h"
#include "data/Screens.h"
#include "data/SoundClips.h"

namespace Kelvast {

// The shared sound clips are the SoundClips fields, set by the scene; the registered instance is the
// scene's clip registry and fills the Screens table.
class GameManager : public Orvanta::Singleton<GameManager>, public SoundClips {
public:
    static constexpr int GRID_SIZE = 10;
    static constexpr const char* NAMES_ASSET = Screens::NAMES_ASSET;
    // What an opponent is called when no fake name can be had (an empty or missing "NamesIA").
    static constexpr const char* FALLBACK_OPPONENT_NAME = Screens::FALLBACK_OPPONENT_NAME;

    // Fake opponent names; loaded from "NamesIA" on first use when the scene leaves them empty.
    std::vector<std::string> IANames;

    // Layer objects switched by ChangeLayer (optional).
    engine::Ref<engine::GameObject> PreMatch;
    engine::Ref<engine::GameObject> Game;
    engine::Ref<engine::GameObject> WinWindow;
    engine::Ref<engine::GameObject> LoseWindow;
    // The coin shop; a plain panel until the popups exist.
    engine::Ref<engine::GameObject> coinShopPopup;

    // The same event as Screens::OnLayerChanged.
    static inline engine::Event<Kelvast_Layer>& OnLayerChanged = Screens::OnLayerChanged();

    // The property ActiveLayer: setting stores the old value as the previous layer and raises
    // OnLayerChanged; it switches no objects.
    Kelvast_Layer ActiveLayer() const { return _activeLayer; }
    void SetActiveLayer(Kelvast_Layer layer);
    Kelvast_Layer PreviousLayer() const { return _previousLayer; }
    void SetPreviousLayer(Kelvast_Layer layer) { _previousLayer = layer; }

    // Sets the active layer and shows it. PreMatch, Game, Win and Lose switch the placement and match
    // objects and the result windows; Shop opens the coin shop over whatever is shown; the other layers
    // only become active until their screens exist.
    void ChangeLayer(Kelvast_Layer layer);
    void OpenShop();
    // The coin shop closes: the layer that was active before it is active again (objects unchanged).
    void CloseShop();

    std::string GetRandomFakeOpponentName();
    static std::string PickFakeName(std::vector<std::string>& names) { return Screens::PickFakeName(names); }
    static std::vector<std::string> SplitNames(const std::string& text) { return Screens::SplitNames(text); }

    int ExecutionOrder() const override { return -100; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Kelvast_Layer _activeLayer = Kelvast_Layer::MainMenu;
    Kelvast_Layer _previousLayer = Kelvast_Layer::MainMenu;
};

}  // namespace Kelvast
