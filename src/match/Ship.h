#pragma once
// A ship lying on a board: the in-match ShipInGame and the draggable placement ship derive from it.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "data/ShipData.h"

namespace Kelvast {

class Grid;

class Ship : public engine::Component, public IShipData {
public:
    Kelvast::ShipData _ShipData;
    engine::Ref<Grid> _Grid;

    Kelvast::ShipData ShipData() const override { return _ShipData; }
    void SetShipData(const Kelvast::ShipData& data) override { _ShipData = data; }

    // The ship's cells, origin first (no ring).
    std::vector<engine::Vec2Int> GetOccupiedCoordinates() const;
    // Moves the ship onto the scene position of its origin square (z = 0). The origin must be on the board.
    void UpdateShipPosition();
    // Turns the drawing to the direction's angle (0° for a value outside 0..3).
    virtual void UpdateShipRotation();
};

}  // namespace Kelvast
