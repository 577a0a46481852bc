/*
 * Maps a ship direction to its name, cell step and drawing rotation in three separate switches, so
 * a new direction needs a case in each.
 */
#include "data/ShipData.h"

namespace Kelvast {

const char* ShipDirectionName(ShipDirection d) {
    switch (d) {
        case ShipDirection::UPWARDS: return "UPWARDS";
        case ShipDirection::LEFT: return "LEFT";
        case ShipDirection::DOWNWARDS: return "DOWNWARDS";
        case ShipDirection::RIGHT: return "RIGHT";
    }
    // For a value outside the enum, the name falls back to UPWARDS.
    return "UPWARDS";
}

// Size 3 from (4, 2) facing LEFT covers (4, 2), (3, 2) and (2, 2).
engine::Vec2Int DirectionStep(ShipDirection d) {
    switch (d) {
        case ShipDirection::UPWARDS: return {0, 1};
        case ShipDirection::LEFT: return {-1, 0};
        case ShipDirection::DOWNWARDS: return {0, -1};
        case ShipDirection::RIGHT: return {1, 0};
    }
    return {0, 0};
}

float DirectionRotationDegrees(ShipDirection d) {
    switch (d) {
        case ShipDirection::UPWARDS: return 0.f;
        case ShipDirection::LEFT: return 90.f;
        case ShipDirection::DOWNWARDS: return 180.f;
        case ShipDirection::RIGHT: return 270.f;
    }
    return 0.f;
}

}  // namespace Kelvast
