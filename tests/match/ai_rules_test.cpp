// The board queries and the computer's choice of target, as plain logic over a board's state.
#include <gtest/gtest.h>

#include <map>

#include "engine/Random.h"
#include "match/BoardState.h"
#include "match/Grid.h"

using engine::Vec2Int;
using Kelvast::AIMatchBehaviour;
using Kelvast::BoardState;
using Kelvast::ShipData;
using Kelvast::ShipDirection;
namespace Q = Kelvast::BoardQueries;
namespace R = Kelvast::AIRules;

namespace {

// A 4 at (2,2) pointing up, a 2 at (6,6) pointing right, a 1 at (9,0).
BoardState Board() {
    // The three ships fill 4 + 2 + 1 = 7 of the 100 squares, which leaves 93 of water. The order
    // matters: the tests below address ships by index, so 0 is the 4 on (2,2) to (2,5), 1 is the 2
    // and 2 is the single.
    return BoardState::FromFleet({ShipData(4, {2, 2}, ShipDirection::UPWARDS), ShipData(2, {6, 6}, ShipDirection::RIGHT),
                                  ShipData(1, {9, 0}, ShipDirection::UPWARDS)});
}

void Reveal(BoardState& b, Vec2Int c) { b.revealed[size_t(BoardState::Index(c))] = true; }
// Reveals `count` water squares in scan order, away from the listed ships.
void RevealWater(BoardState& b, int count) {
    // The loop also ends at the last square, so a count larger than the water left simply reveals
    // all of it.
    for (int i = 0; i < 100 && count > 0; ++i)
        if (!b.occupied[size_t(i)] && !b.revealed[size_t(i)]) {
            b.revealed[size_t(i)] = true;
            --count;
        }
}
// Reveals the ship's own cells but not the ring around it, so sinking the single adds exactly one
// revealed square. The lead arithmetic further down counts on that.
void Sink(BoardState& b, size_t ship) {
    b.ships[ship].sunk = true;
    b.ships[ship].partsHit = b.ships[ship].data.size_;
    for (Vec2Int c : Kelvast::Grid::GetOccupiedCoordinatesByShipData(b.ships[ship].data, false)) Reveal(b, c);
}
// Does not check that the cell belongs to the ship or is still unrevealed, and does not mark the
// ship sunk. The caller must pass a fresh cell of that ship, or partsHit no longer agrees with the
// board.
void HitCell(BoardState& b, size_t ship, Vec2Int c) {
    b.ships[ship].partsHit++;
    Reveal(b, c);
}

}  // namespace

TEST(BoardQueries, RandomChoicesDrawOneIndexInScanOrderAndNothingWhenEmpty) {
    BoardState b = Board();
    engine::Random::Seed(7);
    auto water = Q::GetRandomUnrevealedWater(b);
    // Seeding again with the same number replays the draw the query has just made, so the expected
    // square can be worked out independently.
    engine::Random::Seed(7);
    const int k = engine::Random::Range(0, 100 - 7);  // 7 occupied squares
    int seen = -1;
    Vec2Int expected{};
    // Walks the squares in index order and counts only water from zero, so k = 0 means the first
    // water square.
    for (int i = 0; i < 100; ++i)
        if (!b.occupied[size_t(i)] && ++seen == k) expected = BoardState::Coord(i);
    ASSERT_TRUE(water);
    EXPECT_EQ(*water, expected);

    for (auto& r : b.revealed) r = true;
    engine::Random::Seed(7);
    EXPECT_FALSE(Q::GetRandomUnrevealedSquare(b));
    EXPECT_FALSE(Q::GetRandomUnrevealedOccupied(b));
    // If either empty query had drawn a number, this value would be a later one in the sequence
    // than the first value after the same seed.
    const float next = engine::Random::Value();
    engine::Random::Seed(7);
    EXPECT_EQ(engine::Random::Value(), next) << "an empty choice must not draw";
}

TEST(BoardQueries, BombCentreOnAnUntouchedBoardIsAnyInnerSquareWithEqualChance) {
    BoardState b;
    engine::Random::Seed(3);
    std::map<std::pair<int, int>, int> counts;
    // 12800 draws over 64 inner squares give about 200 each. The tolerance of 80 is more than five
    // standard deviations (about 14), so an even choice stays well within it.
    const int draws = 12800;
    for (int i = 0; i < draws; ++i) {
        Vec2Int c = Q::GeEficientTargetBombAttack(b);
        ASSERT_TRUE(c.x >= 1 && c.x <= 8 && c.y >= 1 && c.y <= 8);
        counts[{c.x, c.y}]++;
    }
    // Needed beside the loop below, which sees only squares drawn at least once and would not
    // notice one that is never chosen.
    EXPECT_EQ(counts.size(), 64u);
    for (auto& [c, n] : counts) EXPECT_NEAR(n, draws / 64, 80) << c.first << "," << c.second;
}

TEST(BoardQueries, BombCentreGoesWhereMostSquaresAreUnrevealed) {
    BoardState b;
    for (auto& r : b.revealed) r = true;
    // Opens a 3 by 3 block. Only the centre (6,3) covers all nine squares; a centre one step
    // aside, such as (5,3), covers six. The answer is therefore unique and needs no seed.
    for (int x = 5; x <= 7; ++x)
        for (int y = 2; y <= 4; ++y) b.revealed[size_t(BoardState::Index({x, y}))] = false;
    EXPECT_EQ(Q::GeEficientTargetBombAttack(b), (Vec2Int{6, 3}));
}

TEST(BoardQueries, CountsRevealedSquaresAndSunkShips) {
    BoardState b = Board();
    Sink(b, 2);
    Reveal(b, {0, 0});
    // The two are the sunk single's cell and the water at (0,0).
    EXPECT_EQ(Q::GetRevealedCount(b), 2);
    EXPECT_EQ(Q::GetSunkShips(b), 1);
    EXPECT_TRUE(Q::AnyUnoccupiedUnreveiled(b));
}

TEST(AIRules, CloseDefeatWhileLevelShootsWaterNextToADamagedShipElseRandomWater) {
    // Each state is the board that side fires at: ships sunk on `computer` are the computer's own
    // successes, and the chosen target is a square of that board.
    BoardState computer = Board(), player = Board();
    HitCell(computer, 0, {2, 3});  // the 4's second cell
    // Level at 0 : 0: the first unrevealed water beside the damaged ship, cells from the origin,
    // neighbours (x+1,y) (x-1,y) (x,y+1) (x,y-1).
    auto d = R::Decide(AIMatchBehaviour::CloseDefeat, computer, player);
    ASSERT_TRUE(d.target);
    EXPECT_FALSE(d.bomb);
    EXPECT_EQ(*d.target, (Vec2Int{3, 2}));
    Reveal(computer, {3, 2});
    // With (3,2) gone, the search stays at the origin (2,2) and takes its next neighbour, x - 1.
    EXPECT_EQ(*R::Decide(AIMatchBehaviour::CloseDefeat, computer, player).target, (Vec2Int{1, 2}));

    // No ship is damaged here, so the choice is random water. Fifty seeds are tried because a
    // single draw could miss the ships by luck.
    BoardState fresh = Board();
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        engine::Random::Seed(seed);
        auto w = R::Decide(AIMatchBehaviour::CloseDefeat, fresh, player);
        ASSERT_TRUE(w.target);
        EXPECT_FALSE(fresh.IsOccupied(*w.target)) << "level: the computer never hits";
    }
}

TEST(AIRules, CloseDefeatBehindBombsOnlyWhenTheRevealedLeadIsAboveTwelve) {
    struct Case {
        int lead;
        bool bomb;
    };
    for (Case c : {Case{13, true}, Case{12, false}}) {
        BoardState computer = Board(), player = Board();
        Sink(player, 2);           // the player is one ship ahead (1 revealed square)
        // The sunk single already shows one square, so lead - 1 more make the difference exactly
        // `lead` against an untouched computer board: 1 + 12 = 13 bombs, 1 + 11 = 12 does not.
        RevealWater(player, c.lead - 1);
        auto d = R::Decide(AIMatchBehaviour::CloseDefeat, computer, player);
        ASSERT_TRUE(d.target);
        EXPECT_EQ(d.bomb, c.bomb) << "lead " << c.lead;
        if (!c.bomb) {
            EXPECT_TRUE(computer.IsOccupied(*d.target)) << "a certain hit";
        }
    }
}

TEST(AIRules, CloseVictoryHitsUntilOneShipAhead) {
    BoardState computer = Board(), player = Board();
    Sink(computer, 2);
    Sink(player, 2);
    HitCell(computer, 0, {2, 2});
    HitCell(player, 0, {2, 2});
    // Only the flag is set, to bring the tally level; the cells stay unrevealed. The 4 is then the
    // one ship both damaged and afloat.
    computer.ships[1].sunk = true;  // 2 : 2
    player.ships[1].sunk = true;
    auto level = R::Decide(AIMatchBehaviour::CloseVictory, computer, player);
    ASSERT_TRUE(level.target);
    EXPECT_EQ(*level.target, (Vec2Int{2, 3})) << "the damaged ship's first unrevealed cell";

    computer.ships[0].sunk = true;  // 3 : 2
    auto ahead = R::Decide(AIMatchBehaviour::CloseVictory, computer, player);
    ASSERT_TRUE(ahead.target);
    EXPECT_FALSE(computer.IsOccupied(*ahead.target));
}

TEST(AIRules, SmartBlindedFinishesTheDamagedShipFromItsFirstUnrevealedCell) {
    BoardState computer = Board(), player = Board();
    HitCell(computer, 0, {2, 3});  // second cell of the 4; the origin (2,2) is still unrevealed
    // On this same position CloseDefeat answers with the water at (3,2); here the answer must be a
    // cell of the ship.
    auto d = R::Decide(AIMatchBehaviour::SmartBlinded, computer, player);
    ASSERT_TRUE(d.target);
    EXPECT_EQ(*d.target, (Vec2Int{2, 2}));
}

TEST(AIRules, PassiveBehavioursNeverBomb) {
    BoardState computer = Board(), player = Board();
    Sink(player, 2);
    Sink(player, 1);
    // The player leads by two ships and 1 + 2 + 40 = 43 revealed squares to none, far beyond the
    // lead that sets off a bomb in CloseDefeat.
    RevealWater(player, 40);
    for (auto b : {AIMatchBehaviour::PassiveRandom, AIMatchBehaviour::PassiveDefeat})
        EXPECT_FALSE(R::Decide(b, computer, player).bomb) << Kelvast::AIMatchBehaviourName(b);
    // The control: the same position does make another behaviour bomb, so the results above come
    // from the passive behaviours and not from the position.
    EXPECT_TRUE(R::Decide(AIMatchBehaviour::SmartBlinded, computer, player).bomb);
}

// Why CloseDefeat can still win: once no water is left unrevealed, "water" is a ship cell.
TEST(AIRules, WaterTargetWithNoWaterLeftIsAShipCell) {
    BoardState computer = Board();
    // Asking for 100 when there are 93 reveals all the water and leaves the seven ship cells as
    // the only unrevealed squares.
    RevealWater(computer, 100);
    auto t = R::GetWaterTarget(computer);
    ASSERT_TRUE(t);
    EXPECT_TRUE(computer.IsOccupied(*t));
    for (auto& r : computer.revealed) r = true;
    EXPECT_FALSE(R::GetWaterTarget(computer));
}
