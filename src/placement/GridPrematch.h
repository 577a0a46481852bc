#pragma once
// The placement board. For now it carries the whole-fleet random layout, which also produces the
// computer's fleet and the tutorial fleets: ships in fleet order, each at a random legal place, with
// the board's occupied flags (ship squares and rings) keeping them apart. The draggable ships of the
// placement screen build on this board later.
#include <vector>

#include "match/Grid.h"
#include "match/ShipData.h"

namespace Kelvast {

class GridPrematch : public Grid {
public:
    static constexpr int MAX_DRAWS = 1000;     // draws per ship before a layout attempt gives up
    static constexpr int MAX_ATTEMPTS = 1000;  // whole-fleet attempts before a caller tries again later

    // A random legal layout for ships of the given sizes, in the same order, or an empty list when some
    // ship found no place. Uses, and leaves behind, the board's occupied flags.
    std::vector<ShipData> GetRandomPlacements(const std::vector<ShipData>& shipDatas);
    // Up to 1000 draws of (direction, x, y); (size, (-1, -1), DOWNWARDS) when none fits.
    ShipData GetRandomValidPlacement(int shipSize);
    // Every square of the ship is on the board and not occupied.
    bool CanPlaceShip(engine::Vec2Int origin, ShipDirection direction, int size);

    // The whole-fleet procedure repeated until a full fleet results (at most MAX_ATTEMPTS times; an
    // empty list after that, which the standard fleet never reaches).
    std::vector<ShipData> GetRandomFullFleet(const std::vector<ShipData>& shipDatas);

protected:
    engine::Template DefaultSquareTemplate() const override;
};

}  // namespace Kelvast
