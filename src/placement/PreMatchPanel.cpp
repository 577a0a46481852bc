/*
 * Turns button presses on the placement screen into calls on the board and writes to DataAccess,
 * which carries both fleets over to the match. Both ways into a match have the fleets stored
 * before they change the screen. Random fleets meant for a match come from RandomFullFleet, which
 * repeats the board's draw and reports failure as an empty list.
 */
#include "placement/PreMatchPanel.h"

#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "data/Screens.h"
#include "data/SoundClips.h"
#include "engine/Log.h"
#include "placement/GridPrematch.h"

namespace Kelvast {

void PreMatchPanel::PressHomeButton() { Screens::FadeToChangeLayer(Kelvast_Layer::MainMenu); }

void PreMatchPanel::PressAutoButton() {
    if (GridPrematch* board = _GridPrematch.Get()) board->RandomPlacement();
}

void PreMatchPanel::UpdateReadyButton(bool allShipPositionAreValid) {
    if (engine::Button* b = _readyButton.Get()) b->SetInteractable(allShipPositionAreValid);
}

void PreMatchPanel::PressReadyButton() {
    engine::Button* ready = _readyButton.Get();
    GridPrematch* board = _GridPrematch.Get();
    // A missing button does not block the press, but a missing board does, as there would be no
    // fleet to store. While the board is laying out, its fleet is not yet settled, so the press is
    // dropped.
    if (!board || (ready && !ready->interactable()) || board->IsLayingOut()) return;
    LoadPlayersBoatData();
    Screens::FadeToChangeLayer(Kelvast_Layer::Game);
}

void PreMatchPanel::PressLastPlayButton() {
    // Tested before the sound, so a press while another layer is active has no effect at all.
    if (Screens::ActiveLayer() != Kelvast_Layer::PreMatch) return;
    if (SoundClips* clips = SoundClips::Scene()) MatchServices::PlaySound(clips->buttonClip, 1.f);
    if (!PrepareLastPlayFleets()) return;
    Screens::EnterMatch();
}

bool PreMatchPanel::PrepareLastPlayFleets() {
    if (DataAccess::HasStoredFleets()) return true;
    const std::vector<ShipData> sizes = *DataAccess::GetNewShipsList();
    std::vector<ShipData> local = RandomFullFleet(sizes);
    std::vector<ShipData> ai = RandomFullFleet(sizes);
    // Both fleets are drawn before either is stored, so a failure on one side stores nothing.
    if (local.empty() || ai.empty()) {
        engine::Log::Error("[PreMatchPanel.PressLastPlayButton] ERROR: no fleet to play with");
        return false;
    }
    DataAccess::SetLocalPlayerShips(MakeShipDataList(std::move(local)));
    DataAccess::SetAIPlayerShips(MakeShipDataList(std::move(ai)));
    return true;
}

void PreMatchPanel::LoadPlayersBoatData() {
    GridPrematch* board = _GridPrematch.Get();
    // Without a board nothing is written, and fleets stored earlier stay as they were.
    if (!board) return;
    DataAccess::SetLocalPlayerShips(MakeShipDataList(board->GetCurrentShipsData()));
    DataAccess::SetAIPlayerShips(MakeShipDataList(GetRandomPlacements()));
}

std::vector<ShipData> PreMatchPanel::GetRandomPlacements() {
    GridPrematch* board = _GridPrematch.Get();
    if (!board) return {};
    return RandomFullFleet(board->GetCurrentShipsData());
}

std::vector<ShipData> PreMatchPanel::RandomFullFleet(const std::vector<ShipData>& sizes) {
    GridPrematch* board = _GridPrematch.Get();
    if (!board) return {};
    // Repeated until the layout is complete, so a match never starts with a partial fleet. The standard
    // fleet needs one or two attempts; the bound only keeps impossible scene data from hanging the game.
    for (int round = 0; round < 100; ++round) {
        std::vector<ShipData> fleet = board->GetRandomFullFleet(sizes);
        // An empty fleet means a failed attempt, unless no ships were asked for: then the first
        // result is returned at once, without 100 rounds and an error.
        if (!fleet.empty() || sizes.empty()) return fleet;
    }
    engine::Log::Error("[PreMatchPanel.GetRandomPlacements] ERROR: the fleet cannot be laid out");
    return {};
}

}  // namespace Kelvast
