#pragma once
// The placement screen around the board: a button for a new random layout and the ready button, which
// stores the player's fleet and a random fleet for the computer and moves on to the match.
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

    void PressAutoButton();
    // Interactable exactly when every placed ship is valid (false during every drag movement).
    void UpdateReadyButton(bool allShipPositionAreValid);
    // Stores the fleets, then opens the match layer. Ignored while the ready button is off.
    void PressReadyButton();
    // The board's fleet as shown, in fleet order, for the player; a complete random fleet of the same
    // sizes for the computer.
    void LoadPlayersBoatData();
    // A complete random layout for the board's fleet.
    std::vector<ShipData> GetRandomPlacements();

    int ExecutionOrder() const override { return -50; }
};

}  // namespace Kelvast
