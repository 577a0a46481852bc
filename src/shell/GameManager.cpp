#include "shell/GameManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"

namespace Kelvast {

void GameManager::Awake() {
    Singleton<GameManager>::Awake();
    if (!IsRegisteredInstance()) return;
    SoundClips::Register(this);
    Screens::Table table;
    table.activeLayer = [] {
        GameManager* gm = Instance();
        return gm ? gm->ActiveLayer() : Kelvast_Layer::MainMenu;
    };
    table.setActiveLayer = [](Kelvast_Layer layer) {
        if (GameManager* gm = Instance()) gm->SetActiveLayer(layer);
    };
    table.changeLayer = [](Kelvast_Layer layer) {
        if (GameManager* gm = Instance()) gm->ChangeLayer(layer);
    };
    table.fakeOpponentName = [] {
        GameManager* gm = Instance();
        return gm ? gm->GetRandomFakeOpponentName() : std::string(FALLBACK_OPPONENT_NAME);
    };
    Screens::Install(table);
}

void GameManager::OnDestroy() {
    if (!IsRegisteredInstance()) return;
    SoundClips::Unregister(this);
    Screens::ResetToDefaults();
}

void GameManager::SetActiveLayer(Kelvast_Layer layer) {
    _previousLayer = _activeLayer;
    _activeLayer = layer;
    OnLayerChanged.Invoke(layer);
}

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.Get()) g->SetActive(on);
}
}  // namespace

void GameManager::ChangeLayer(Kelvast_Layer layer) {
    SetActiveLayer(layer);
    switch (layer) {
        case Kelvast_Layer::PreMatch:
            Show(PreMatch, true);
            Show(Game, false);
            Show(WinWindow, false);
            Show(LoseWindow, false);
            break;
        case Kelvast_Layer::Game:
            Show(PreMatch, false);
            Show(Game, true);
            Show(WinWindow, false);
            Show(LoseWindow, false);
            break;
        case Kelvast_Layer::Win:
            Show(PreMatch, false);
            Show(Game, true);
            Show(WinWindow, true);
            Show(LoseWindow, false);
            break;
        case Kelvast_Layer::Lose:
            Show(PreMatch, false);
            Show(Game, true);
            Show(WinWindow, false);
            Show(LoseWindow, true);
            break;
        case Kelvast_Layer::Shop:
            OpenShop();
            break;
        default:
            break;
    }
}

void GameManager::OpenShop() {
    if (!coinShopPopup) {
        engine::Log::Warning("[GameManager.OpenShop] WARNING: the scene has no coin shop");
        return;
    }
    coinShopPopup->SetActive(true);
}

void GameManager::CloseShop() {
    if (engine::GameObject* shop = coinShopPopup.Get(); shop && shop->activeSelf()) shop->SetActive(false);
    if (_activeLayer == Kelvast_Layer::Shop) SetActiveLayer(_previousLayer);
}

std::string GameManager::GetRandomFakeOpponentName() { return PickFakeName(IANames); }

}  // namespace Kelvast
