#pragma once
// The placement of one ship: size, first cell and the direction in which the other cells follow.
// ShipDirection values are stored as ints; the step and the drawing's rotation per direction:
//   UPWARDS 0 (0,+1) 0°   LEFT 1 (-1,0) 90°   DOWNWARDS 2 (0,-1) 180°   RIGHT 3 (+1,0) 270°
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace Kelvast {

enum class ShipDirection : int { UPWARDS = 0, LEFT = 1, DOWNWARDS = 2, RIGHT = 3 };

const char* ShipDirectionName(ShipDirection d);
// The step from one cell to the next; (0, 0) for a value outside 0..3 (all cells on the origin).
engine::Vec2Int DirectionStep(ShipDirection d);
// The rotation of a ship's drawing about the viewer axis, counter-clockwise, in degrees (0 for a value
// outside 0..3).
float DirectionRotationDegrees(ShipDirection d);

// A value record: copied, never shared.
struct ShipData {
    int size_ = 1;
    engine::Vec2Int originSquare_;
    ShipDirection direction_ = ShipDirection::UPWARDS;

    ShipData() = default;
    ShipData(int size, engine::Vec2Int origin, ShipDirection direction)
        : size_(size), originSquare_(origin), direction_(direction) {}
    bool operator==(const ShipData&) const = default;
};

// A fleet as the player data store holds it: the list object itself is shared (whoever writes the list
// of the next match replaces the held object; readers keep the one they were given).
using ShipDataList = std::shared_ptr<std::vector<ShipData>>;

inline ShipDataList MakeShipDataList(std::vector<ShipData> ships = {}) {
    return std::make_shared<std::vector<ShipData>>(std::move(ships));
}

// Anything that carries a placement.
class IShipData {
public:
    virtual ~IShipData() = default;
    // The property `ShipData`: getter ShipData(), setter SetShipData(v). Inside classes that carry it the
    // record's type is spelled Kelvast::ShipData, since the getter hides the type's name there.
    virtual Kelvast::ShipData ShipData() const = 0;
    virtual void SetShipData(const Kelvast::ShipData& data) = 0;
};

}  // namespace Kelvast
