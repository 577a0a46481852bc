/*
 * Answers questions about a board snapshot and picks the computer's next target from them. The
 * queries count or scan the 100 squares; the AIRules helpers combine them into a shot at water or
 * at a ship, and Decide chooses between these by behaviour and by how the two boards compare.
 * Nothing here changes a board after FromFleet has built it, so a caller has to apply the chosen
 * shot itself.
 */
#include "match/BoardState.h"

#include "engine/Random.h"
#include "match/Grid.h"

namespace Kelvast {

using engine::Vec2Int;

BoardState BoardState::FromFleet(const std::vector<ShipData>& fleet) {
    BoardState b;
    for (const ShipData& s : fleet) {
        b.ships.push_back({s});
        // Cells that fall off the board are skipped, since their index could land on another
        // square or outside the array; the ship stays in the list all the same.
        for (Vec2Int c : Grid::GetOccupiedCoordinatesByShipData(s, false))
            if (OnBoard(c)) b.occupied[size_t(Index(c))] = true;
    }
    return b;
}

namespace {

// The k-th (random) of the squares that match, in scan order.
template <class Pred>
std::optional<Vec2Int> RandomMatching(const BoardState& b, Pred pred) {
    // The first pass counts the matches and the second walks to the chosen one, so each match is
    // equally likely and no list is built. With 5 matches and a pick of 2, two are passed over and
    // the third is returned.
    int count = 0;
    for (int i = 0; i < 100; ++i) count += pred(b, i) ? 1 : 0;
    if (count == 0) return std::nullopt;
    int pick = engine::Random::Range(0, count);
    for (int i = 0; i < 100; ++i) {
        if (!pred(b, i)) continue;
        if (pick-- == 0) return BoardState::Coord(i);
    }
    return std::nullopt;
}

// Function objects rather than functions, so that the scans inline them.
constexpr auto Unrevealed = [](const BoardState& b, int i) { return !b.revealed[size_t(i)]; };
constexpr auto UnrevealedWater = [](const BoardState& b, int i) { return !b.revealed[size_t(i)] && !b.occupied[size_t(i)]; };
constexpr auto UnrevealedOccupied = [](const BoardState& b, int i) { return !b.revealed[size_t(i)] && b.occupied[size_t(i)]; };

}  // namespace

namespace BoardQueries {

int GetRevealedCount(const BoardState& b) {
    int n = 0;
    for (bool r : b.revealed) n += r ? 1 : 0;
    return n;
}

int GetSunkShips(const BoardState& b) {
    int n = 0;
    for (const BoardShip& s : b.ships) n += s.sunk ? 1 : 0;
    return n;
}

bool AnyUnoccupiedUnreveiled(const BoardState& b) {
    for (int i = 0; i < 100; ++i)
        if (UnrevealedWater(b, i)) return true;
    return false;
}

std::optional<Vec2Int> GetRandomUnrevealedSquare(const BoardState& b) { return RandomMatching(b, Unrevealed); }
std::optional<Vec2Int> GetRandomUnrevealedWater(const BoardState& b) { return RandomMatching(b, UnrevealedWater); }
std::optional<Vec2Int> GetRandomUnrevealedOccupied(const BoardState& b) {
    return RandomMatching(b, UnrevealedOccupied);
}

Vec2Int GetRandomTargetBombAttack() {
    // The upper bound is exclusive. Staying within 1 to 8 keeps the whole 3 x 3 blast on the
    // board.
    int x = engine::Random::Range(1, 9);
    int y = engine::Random::Range(1, 9);
    return {x, y};
}

Vec2Int GeEficientTargetBombAttack(const BoardState& b) {
    // Candidates with their score; a higher score starts the list anew, an equal one joins it.
    std::array<Vec2Int, 64> best{};
    int bestCount = 0;
    // Scores run from 0 to 9, so starting at -1 lets the first centre in even when every square is
    // revealed.
    int bestScore = -1;
    for (int y = 1; y <= 8; ++y) {
        for (int x = 1; x <= 8; ++x) {
            int score = 0;
            // Centres keep one square from the edge, so these indexes need no bounds check. On a
            // fresh board all 64 centres score 9 and all of them tie, which just fills the array.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) score += b.revealed[size_t((x + dx) * 10 + (y + dy))] ? 0 : 1;
            if (score > bestScore) {
                bestScore = score;
                bestCount = 0;
            }
            if (score == bestScore) best[size_t(bestCount++)] = {x, y};
        }
    }
    if (bestCount == 0) return GetRandomTargetBombAttack();
    return best[size_t(engine::Random::Range(0, bestCount))];
}

}  // namespace BoardQueries

namespace AIRules {

std::optional<Vec2Int> WaterByHittedShip(const BoardState& b) {
    // Ships are tried in fleet order and the first fitting neighbour is taken without a random
    // draw. A damaged ship with no such neighbour passes the search on to the next.
    for (const BoardShip& ship : b.ships) {
        if (!ship.IsDamaged()) continue;
        for (Vec2Int cell : Grid::GetOccupiedCoordinatesByShipData(ship.data, false))
            for (Vec2Int n : Grid::GetSNeigboringToAPoint(cell))
                if (!b.IsRevealed(n) && !b.IsOccupied(n)) return n;
    }
    return std::nullopt;
}

std::optional<Vec2Int> GetWaterTarget(const BoardState& b) {
    if (auto t = WaterByHittedShip(b)) return t;
    // Once no hidden water is left, the fallback can only find a ship's square, so a shot meant to
    // miss then hits. The result is empty only when the whole board is revealed.
    if (BoardQueries::AnyUnoccupiedUnreveiled(b)) return BoardQueries::GetRandomUnrevealedWater(b);
    return BoardQueries::GetRandomUnrevealedSquare(b);
}

std::optional<Vec2Int> GetOccupiedFromHittedShip(const BoardState& b) {
    for (const BoardShip& ship : b.ships) {
        if (!ship.IsDamaged()) continue;
        // This reads the ship's real cells, so the shot is a certain hit. The board test comes
        // first because IsRevealed also answers false for a cell outside.
        for (Vec2Int cell : Grid::GetOccupiedCoordinatesByShipData(ship.data, false))
            if (BoardState::OnBoard(cell) && !b.IsRevealed(cell)) return cell;
    }
    return std::nullopt;
}

std::optional<Vec2Int> GetOccupiedTarget(const BoardState& b) {
    if (auto t = GetOccupiedFromHittedShip(b)) return t;
    return BoardQueries::GetRandomUnrevealedOccupied(b);
}

Decision Decide(AIMatchBehaviour behaviour, const BoardState& aiBoard, const BoardState& playerBoard) {
    using namespace BoardQueries;
    // Each board holds the other side's fleet, so the ships sunk on aiBoard are the computer's
    // successes.
    const int sunkByComputer = GetSunkShips(aiBoard);
    const int sunkByPlayer = GetSunkShips(playerBoard);
    // Positive when the player has uncovered more. At 40 against 28 the lead is 12 and no bomb is
    // called for; at 40 against 27 it is 13 and one is.
    const int revealedLead = GetRevealedCount(playerBoard) - GetRevealedCount(aiBoard);
    const bool farBehind = revealedLead > BOMB_REVEALED_LEAD;

    switch (behaviour) {
        case AIMatchBehaviour::PassiveRandom:
            return {GetRandomUnrevealedSquare(aiBoard), false};
        case AIMatchBehaviour::PassiveDefeat:
            // A tie counts as being ahead, so at 0 to 0 the computer already aims for water.
            if (sunkByComputer >= sunkByPlayer) return {GetWaterTarget(aiBoard), false};
            return {GetRandomUnrevealedSquare(aiBoard), false};
        case AIMatchBehaviour::CloseDefeat:
            // This test precedes the bomb, so a computer that is level or ahead in sunk ships
            // never bombs here, however far behind it is in revealed squares.
            if (sunkByComputer >= sunkByPlayer) return {GetWaterTarget(aiBoard), false};
            if (farBehind) return {GeEficientTargetBombAttack(aiBoard), true};
            return {GetOccupiedTarget(aiBoard), false};
        case AIMatchBehaviour::CloseVictory:
            // Here the bomb comes first, even when the computer leads in sunk ships. After that a
            // tie aims at a ship, the reverse of CloseDefeat.
            if (farBehind) return {GeEficientTargetBombAttack(aiBoard), true};
            if (sunkByComputer - sunkByPlayer <= 0) return {GetOccupiedTarget(aiBoard), false};
            return {GetWaterTarget(aiBoard), false};
        case AIMatchBehaviour::SmartBlinded:
            if (farBehind) return {GeEficientTargetBombAttack(aiBoard), true};
            // Hidden ship positions are used only for a ship already hit; otherwise the shot is
            // blind.
            if (auto t = GetOccupiedFromHittedShip(aiBoard)) return {t, false};
            return {GetRandomUnrevealedSquare(aiBoard), false};
    }
    return {GetRandomUnrevealedSquare(aiBoard), false};
}

}  // namespace AIRules

}  // namespace Kelvast
