#include "placement/PreMatchPanel.h"

#include "data/DataAccess.h"
#include "engine/Log.h"
#include "placement/GridPrematch.h"
#include "data/Screens.h"

namespace Kelvast {

void PreMatchPanel::PressAutoButton() {
    if (GridPrematch* board = _GridPrematch.Get()) board->RandomPlacement();
}

void PreMatchPanel::UpdateReadyButton(bool allShipPositionAreValid) {
    if (engine::Button* b = _readyButton.Get()) b->SetInteractable(allShipPositionAreValid);
}

void PreMatchPanel::PressReadyButton() {
    engine::Button* ready = _readyButton.Get();
    GridPrematch* board = _GridPrematch.Get();
    if (!board || (ready && !ready->interactable()) || board->IsLayingOut()) return;
    LoadPlayersBoatData();
    Screens::FadeToChangeLayer(Kelvast_Layer::Game);
}

void PreMatchPanel::LoadPlayersBoatData() {
    GridPrematch* board = _GridPrematch.Get();
    if (!board) return;
    DataAccess::SetLocalPlayerShips(MakeShipDataList(board->GetCurrentShipsData()));
    DataAccess::SetAIPlayerShips(MakeShipDataList(GetRandomPlacements()));
}

std::vector<ShipData> PreMatchPanel::GetRandomPlacements() {
    GridPrematch* board = _GridPrematch.Get();
    if (!board) return {};
    // Repeated until the layout is complete, so a match never starts with a partial fleet. The standard
    // fleet needs one or two attempts; the bound only keeps impossible scene data from hanging the game.
    const std::vector<ShipData> sizes = board->GetCurrentShipsData();
    for (int round = 0; round < 100; ++round) {
        std::vector<ShipData> fleet = board->GetRandomFullFleet(sizes);
        if (!fleet.empty() || sizes.empty()) return fleet;
    }
    engine::Log::Error("[PreMatchPanel.GetRandomPlacements] ERROR: the fleet cannot be laid out");
    return {};
}

}  // namespace Kelvast
