#pragma once
// One square of a board: the in-match Square and the placement board's square implement it.
#include "engine/Math.h"

namespace Kelvast {

class Grid;

class ISquare {
public:
    virtual ~ISquare() = default;
    // Binds the square to a coordinate and a board.
    virtual void Initialize(engine::Vec2Int position, Grid* grid) = 0;
    virtual engine::Vec2Int GetPosition() const = 0;
    // x and y of the square's position in the scene.
    virtual engine::Vec2 GetWorldPosition() const = 0;
    // Shoots at the square; true when a ship was hit.
    virtual bool RevealSquare(bool fromBomb) = 0;
    virtual bool IsRevealed() const = 0;
    virtual void SetOcupied(bool occupied) = 0;
    virtual bool IsOcupied() const = 0;
};

}  // namespace Kelvast
