#pragma once
// The board base shared by the match boards (GridPlayer) and the placement board (GridPrematch): a
// 10 x 10 array of squares indexed [x][y], created as children of _GridTransform, and the fixed
// neighbourhood functions (cells, rings, neighbours) that need no board at all.
#include <array>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "match/ISquare.h"
#include "data/ShipData.h"

namespace Kelvast {

class Player;
class Ship;

// Up to 8 neighbours of a square, without allocating.
struct NeighbourList {
    std::array<engine::Vec2Int, 8> items{};
    int count = 0;
    const engine::Vec2Int* begin() const { return items.data(); }
    const engine::Vec2Int* end() const { return items.data() + count; }
    int size() const { return count; }
    const engine::Vec2Int& operator[](int i) const { return items[static_cast<size_t>(i)]; }
    std::vector<engine::Vec2Int> ToVector() const { return {begin(), end()}; }
};

class Grid : public engine::Component {
public:
    static constexpr int GRID_SIZE = 10;
    using SquareArray = std::array<std::array<ISquare*, GRID_SIZE>, GRID_SIZE>;

    // Scene fields.
    engine::Ref<engine::GameObject> _GridTransform;  // parent of the squares; its layout places them
    engine::Template _SquarePrefab;                  // copied 100 times
    engine::Ref<Player> _Player;                     // owner of a match board; null on the placement board

    // --- Geometry (no board needed) ---
    static bool IsInsideGrid(engine::Vec2Int position);
    // The ship's cells from the origin (no bounds check), then its ring when includeSurrounding.
    static std::vector<engine::Vec2Int> GetOccupiedCoordinatesByShipData(const ShipData& shipData,
                                                                         bool includeSurrounding);
    // The squares around a ship that lie on the board, without duplicates, in first-seen order.
    static std::vector<engine::Vec2Int> GetSurroundingShipCoordinates(const ShipData& shipData);
    // Neighbours on the board in the order (x+1,y) (x-1,y) (x,y+1) (x,y-1) (x+1,y+1) (x-1,y+1)
    // (x+1,y-1) (x-1,y-1).
    static NeighbourList GetSurroundingToAPoint(engine::Vec2Int coord);
    // Orthogonal neighbours on the board in the order (x+1,y) (x-1,y) (x,y+1) (x,y-1).
    static NeighbourList GetSNeigboringToAPoint(engine::Vec2Int coord);

    // --- The board ---
    // The squares; the first read builds them (SetupGrid).
    SquareArray& Squares();
    void SetSquares(const SquareArray& squares);
    bool HasSquares() const { return squares_ != nullptr; }
    // The square at a coordinate, or null off the board.
    ISquare* SquareAt(engine::Vec2Int coord);

    // Destroys the squares of an earlier set-up and creates 100 new ones, row by row (x fastest).
    virtual void SetupGrid();

    void SetOccupiedSquares(const std::vector<ShipData>& shipsData, bool restart);
    void SetOccupiedSquares(const std::vector<Ship*>& ships, bool restart);
    // Coordinates off the array are skipped silently; duplicates count once.
    void SetOccupiedSquares(const std::vector<engine::Vec2Int>& squaresCoordinates, bool restart, bool occupied);
    void SetOccupiedSquares(const std::vector<ISquare*>& squares, bool restart, bool occupied);
    void ClearOccupied();
    // Scanning x from 0 to 9 and, within each x, y from 0 to 9.
    std::vector<engine::Vec2Int> GetOccupiedCoordinates();
    std::vector<engine::Vec2Int> GetEmptyCoordinates();
    // The square nearest to a point of the scene (z counts); ties keep the square met first.
    ISquare* GetSquareFromWorldPosition(engine::Vec3 worldPosition);

protected:
    // The board's start: sets the board up. The match board overrides it with nothing.
    void Start() override;
    // What SetupGrid copies when the scene gave no template.
    virtual engine::Template DefaultSquareTemplate() const = 0;
    // Called at the end of SetupGrid, once the new array is in place.
    virtual void OnSquaresCreated() {}

private:
    std::unique_ptr<SquareArray> squares_;
};

}  // namespace Kelvast
