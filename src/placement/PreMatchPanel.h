#pragma once
// The placement screen around the board: home, a new random layout, the ready button (which stores the
// player's fleet and a random fleet for the computer and moves on to the match) and the last-play
// button (straight into a match with the fleets stored last in the run).
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "framework/Singleton.h"
#include "data/ShipData.h"

namespace Kelvast {

class GridPrematch;

class PreMatchPanel : public Orvanta::Singleton<PreMatchPanel> {
public:
    engine::Ref<GridPrematch> _GridPrematch;
    engine::Ref<engine::Button> _readyButton;

    // Fades to the main menu.
    void PressHomeButton();
    void PressAutoButton();
    // Interactable exactly when every placed ship is valid (false during every drag movement).
    void UpdateReadyButton(bool allShipPositionAreValid);
    // Stores the fleets, then fades to the match. Ignored while the ready button is off.
    void PressReadyButton();
    // Only on the placement layer: the button sound, then the match with the fleets stored last in this
    // run. With none stored yet both fleets are drawn at random first (the default lists put every ship
    // on one square, a match that could never end).
    void PressLastPlayButton();
    // The fleets of a last-play match: kept when the run has stored some, else both drawn at random.
    // False when no complete layout can be drawn (no board, or impossible scene data).
    bool PrepareLastPlayFleets();
    // The board's fleet as shown, in fleet order, for the player; a complete random fleet of the same
    // sizes for the computer.
    void LoadPlayersBoatData();
    // A complete random layout for the board's fleet.
    std::vector<ShipData> GetRandomPlacements();

    int ExecutionOrder() const override { return -50; }

private:
    std::vector<ShipData> RandomFullFleet(const std::vector<ShipData>& sizes);
};

}  // namespace Kelvast
