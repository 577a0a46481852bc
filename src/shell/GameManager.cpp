#include "shell/GameManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"

namespace Kelvast {

const char* Kelvast_LayerName(Kelvast_Layer layer) {
    switch (layer) {
        case Kelvast_Layer::NONE: return "NONE";
        case Kelvast_Layer::MainMenu: return "MainMenu";
        case Kelvast_Layer::Settings: return "Settings";
        case Kelvast_Layer::PreMatch: return "PreMatch";
        case Kelvast_Layer::FindingMatch: return "FindingMatch";
        case Kelvast_Layer::Game: return "Game";
        case Kelvast_Layer::Win: return "Win";
        case Kelvast_Layer::Lose: return "Lose";
        case Kelvast_Layer::Shop: return "Shop";
        case Kelvast_Layer::AvatarStore: return "AvatarStore";
        case Kelvast_Layer::ShipStore: return "ShipStore";
    }
    return "NONE";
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

std::vector<std::string> GameManager::SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::string current;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!current.empty()) names.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) names.push_back(current);
    return names;
}

std::string GameManager::PickFakeName(std::vector<std::string>& names) {
    if (names.empty()) {
        if (auto text = engine::Resources::LoadText(NAMES_ASSET)) names = SplitNames(*text);
    }
    if (names.empty()) {
        engine::Log::Warning("[GameManager.GetRandomFakeOpponentName] WARNING: no fake opponent names; using \"" +
                             std::string(FALLBACK_OPPONENT_NAME) + "\"");
        return FALLBACK_OPPONENT_NAME;
    }
    return names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
}

std::string GameManager::GetRandomFakeOpponentName() { return PickFakeName(IANames); }

}  // namespace Kelvast
