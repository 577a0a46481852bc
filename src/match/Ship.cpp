/*
 * Turns a ship's data into its cells, its place in the scene and its angle, with the board
 * supplying the square positions.
 */
#include "match/Ship.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "match/Grid.h"

namespace Kelvast {

std::vector<engine::Vec2Int> Ship::GetOccupiedCoordinates() const {
    return Grid::GetOccupiedCoordinatesByShipData(_ShipData, false);
}

void Ship::UpdateShipPosition() {
    Grid* grid = _Grid.Get();
    ISquare* square = grid ? grid->SquareAt(_ShipData.originSquare_) : nullptr;
    // Without a board or an origin square the ship stays where it was.
    if (!square) {
        engine::Log::Warning("[Ship.UpdateShipPosition] the origin square is not on the board");
        return;
    }
    engine::Vec2 p = square->GetWorldPosition();
    transform().SetPosition({p.x, p.y, 0.f});
}

void Ship::UpdateShipRotation() { transform().SetLocalRotation(DirectionRotationDegrees(_ShipData.direction_)); }

}  // namespace Kelvast
