#pragma once
// What a match board knows, as plain state: which squares hold a ship, which have been shot, and the
// fleet with its hits. The board queries and the computer's choice of target are plain functions over
// it, so they can be tested and measured without a scene; GridPlayer takes a snapshot of its squares
// and ships when it is asked.
#include <array>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "match/AIMatchBehaviour.h"
#include "data/ShipData.h"

namespace Kelvast {

struct BoardShip {
    ShipData data;
    int partsHit = 0;
    bool sunk = false;
    bool shielded = false;
    // Hit at least once and still afloat.
    bool IsDamaged() const { return partsHit > 0 && !sunk; }
};

struct BoardState {
    static constexpr int SIZE = 10;
    // Indexed x * 10 + y, so that a scan in index order is the boards' scan order (x outer, y inner).
    std::array<bool, 100> revealed{};
    std::array<bool, 100> occupied{};
    std::vector<BoardShip> ships;  // in fleet order

    static constexpr int Index(engine::Vec2Int c) { return c.x * SIZE + c.y; }
    static constexpr engine::Vec2Int Coord(int index) { return {index / SIZE, index % SIZE}; }
    static constexpr bool OnBoard(engine::Vec2Int c) { return c.x >= 0 && c.x < SIZE && c.y >= 0 && c.y < SIZE; }
    bool IsRevealed(engine::Vec2Int c) const { return OnBoard(c) && revealed[size_t(Index(c))]; }
    bool IsOccupied(engine::Vec2Int c) const { return OnBoard(c) && occupied[size_t(Index(c))]; }

    // A board holding this fleet, nothing shot yet (tests and tools).
    static BoardState FromFleet(const std::vector<ShipData>& fleet);
};

// The board queries of the match board, in its scan order; a random choice draws one index from 0 to
// count - 1 with the engine's generator (no draw when nothing matches).
namespace BoardQueries {
int GetRevealedCount(const BoardState& board);
int GetSunkShips(const BoardState& board);
bool AnyUnoccupiedUnreveiled(const BoardState& board);
std::optional<engine::Vec2Int> GetRandomUnrevealedSquare(const BoardState& board);
std::optional<engine::Vec2Int> GetRandomUnrevealedWater(const BoardState& board);
std::optional<engine::Vec2Int> GetRandomUnrevealedOccupied(const BoardState& board);
// x then y, each a random integer from 1 to 8, revealed or not.
engine::Vec2Int GetRandomTargetBombAttack();
// A centre among those whose 3 x 3 blast uncovers the most unrevealed squares.
engine::Vec2Int GeEficientTargetBombAttack(const BoardState& board);
}  // namespace BoardQueries

// The computer's choice of target. aiBoard is the board the computer shoots at (the player's fleet),
// playerBoard the one the player shoots at (the computer's fleet).
namespace AIRules {
constexpr int BOMB_REVEALED_LEAD = 12;  // a revealed lead above this calls for a bomb

std::optional<engine::Vec2Int> WaterByHittedShip(const BoardState& aiBoard);
std::optional<engine::Vec2Int> GetWaterTarget(const BoardState& aiBoard);
std::optional<engine::Vec2Int> GetOccupiedFromHittedShip(const BoardState& aiBoard);
std::optional<engine::Vec2Int> GetOccupiedTarget(const BoardState& aiBoard);

struct Decision {
    std::optional<engine::Vec2Int> target;  // none: nothing left to shoot
    bool bomb = false;
};
Decision Decide(AIMatchBehaviour behaviour, const BoardState& aiBoard, const BoardState& playerBoard);
}  // namespace AIRules

}  // namespace Kelvast
