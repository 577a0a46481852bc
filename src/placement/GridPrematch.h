#pragma once
// The placement board: the player's fleet before a match, laid out at random on every visit, with ships
// the player drags to another place or taps to turn. A square is occupied when it belongs to a placed
// ship or to its ring; ships that overlap or touch (even at a corner) show red and keep the ready button
// off.
//
// The whole-fleet random layout lives here too; it also produces the computer's fleet and the tutorial
// fleets: ships in fleet order, each at a random legal place, the occupied flags keeping them apart.
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "match/Grid.h"
#include "data/ShipData.h"

namespace Kelvast {

class ShipPrematch;
class SquarePrematch;

class GridPrematch : public Grid {
public:
    static constexpr int MAX_DRAWS = 1000;     // draws per ship before a layout attempt gives up
    static constexpr int MAX_ATTEMPTS = 1000;  // whole-fleet attempts per frame before trying again later

    // Scene field: every ship of the fleet, in fleet order.
    std::vector<engine::Ref<ShipPrematch>> _allShipsList;
    // The ships placed, in the order they were placed.
    std::vector<engine::Ref<ShipPrematch>> _shipsPlacedOnGrid;

    // Stops a layout still running and starts a new one (also run every time the board is enabled).
    void RandomPlacement();
    bool IsLayingOut() const { return layingOut_; }
    // The placement of every ship of _allShipsList, in that order, as it is now.
    std::vector<ShipData> GetCurrentShipsData() const;

    // A random legal layout for ships of the given sizes, in the same order, or an empty list when some
    // ship found no place. Uses, and leaves behind, the board's occupied flags.
    std::vector<ShipData> GetRandomPlacements(const std::vector<ShipData>& shipDatas);
    // Up to 1000 draws of (direction, x, y); (size, (-1, -1), DOWNWARDS) when none fits.
    ShipData GetRandomValidPlacement(int shipSize);
    // Every square of the ship is on the board and not occupied.
    bool CanPlaceShip(engine::Vec2Int origin, ShipDirection direction, int size);
    // The whole-fleet procedure repeated until a full fleet results (at most MAX_ATTEMPTS times; an
    // empty list after that, which the standard fleet never reaches). `attempts` counts the tries.
    std::vector<ShipData> GetRandomFullFleet(const std::vector<ShipData>& shipDatas, int* attempts = nullptr);

    // Adds the ship, moves it onto `targetPosition`, recomputes the flags, colours every placed ship by
    // its validity and tells the pre-match panel whether all are valid. Nothing if already placed.
    void PlaceShipOnGrid(ShipPrematch* ship, const ShipData& targetPosition);
    // Removes a placed ship and recomputes the flags (colours and ready button wait for the next
    // placement). Nothing if it is not placed.
    void RemoveShipFromGrid(ShipPrematch* ship);
    bool IsPlaced(const ShipPrematch* ship) const;
    // Flags: the squares and rings of every placed ship.
    void UpdateOccupiedSquares();
    // One entry per placed ship, in placed order: false for both ships of every pair that overlaps or
    // touches.
    std::vector<bool> GetShipsPositionIsValidList() const;
    static std::vector<bool> GetShipsPositionIsValidList(const std::vector<ShipData>& placed);

    // The square nearest to a point, pulled inward so that a ship of that size and direction fits.
    SquarePrematch* GetValidSquareInsideGrid(engine::Vec3 worldPosition, int size, ShipDirection direction);
    // The same inward pull applied to a coordinate.
    static engine::Vec2Int PullInside(engine::Vec2Int coord, int size, ShipDirection direction);
    // Every square of the ship (no ring) is free on the board.
    bool CanBePlacedOnGrid(const ShipData& target);

    void ClearVisiblyOccupiedCoordinates();
    void UpdateVisiblyOccupiedCoordinates(const std::vector<engine::Vec2Int>& coordinates);

protected:
    void OnEnable() override;
    engine::Template DefaultSquareTemplate() const override;

private:
    engine::Routine RandomPlacementRoutine();
    SquarePrematch* TypedSquare(engine::Vec2Int coord);

    engine::RoutineHandle layoutRoutine_;
    bool layingOut_ = false;
};

}  // namespace Kelvast
