// A board's squares: occupancy, nearest square, shooting and selection.
#include <gtest/gtest.h>

#include "MatchTestWorld.h"
#include "placement/GridPrematch.h"

using engine::Vec2Int;
using Kelvast::Grid;
using V = std::vector<Vec2Int>;

namespace kt {

class BoardTest : public MatchTestWorld {};

TEST_F(BoardTest, OccupancyIsAddedOrRestartedAndSkipsSquaresOffTheArray) {
    Kelvast::GridPlayer& board = playerBoard();
    // The second argument restarts the board's occupancy when true and adds to it when false.
    board.SetOccupiedSquares(V{{1, 1}, {2, 1}}, true, true);
    // Two of these lie off the board, (-1,3) and (10,0), and (0,5) comes twice. Only one new
    // square may result, and it is listed before the older ones because the result follows board
    // order, not the order of adding.
    board.SetOccupiedSquares(V{{0, 5}, {-1, 3}, {10, 0}, {0, 5}}, false, true);
    EXPECT_EQ(board.GetOccupiedCoordinates(), (V{{0, 5}, {1, 1}, {2, 1}})) << "x outer, y inner";
    board.SetOccupiedSquares(V{{9, 9}}, true, true);
    EXPECT_EQ(board.GetOccupiedCoordinates(), (V{{9, 9}}));
    EXPECT_EQ(board.GetEmptyCoordinates().size(), 99u);
}

TEST_F(BoardTest, NearestSquareKeepsTheFirstOneOnATie) {
    Kelvast::GridPlayer& board = playerBoard();
    board.Squares();
    // Gives the point half-way between two neighbouring squares, equally far from both, so that
    // only the scan order can decide.
    auto mid = [&](Vec2Int a, Vec2Int b) {
        engine::Vec2 p = board.SquareAt(a)->GetWorldPosition(), q = board.SquareAt(b)->GetWorldPosition();
        return engine::Vec3((p.x + q.x) / 2, (p.y + q.y) / 2, 0);
    };
    EXPECT_EQ(board.GetSquareFromWorldPosition(mid({3, 4}, {4, 4}))->GetPosition(), (Vec2Int{3, 4}));
    EXPECT_EQ(board.GetSquareFromWorldPosition(mid({6, 2}, {6, 3}))->GetPosition(), (Vec2Int{6, 2}));
    engine::Vec2 far = board.SquareAt({9, 0})->GetWorldPosition();
    // A point 40 units outside still yields the nearest square, here the corner. The result alone
    // never tells a caller that the point was off the board.
    EXPECT_EQ(board.GetSquareFromWorldPosition({far.x + 40, far.y - 40, 0})->GetPosition(), (Vec2Int{9, 0}));
}

TEST_F(BoardTest, AMatchSquareOnAPlacementBoardIsRefused) {
    engine::LogCapture log;
    auto* placement = eng->world().Create("P")->AddComponent<Kelvast::GridPrematch>();
    // The factory puts a match Square on each object, which is the wrong kind for this board;
    // setting up the grid must report it in the log.
    placement->_SquarePrefab = [](engine::GameObject* parent) {
        auto* g = engine::World::Get().Create("S", parent);
        g->AddComponent<Kelvast::Square>();
        return g;
    };
    placement->SetupGrid();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "invalid board type"));
}

TEST_F(BoardTest, ShootingARevealedSquareDoesNothing) {
    StartStandardMatch();
    Kelvast::Square& water = P(5, 5);
    // False means that no ship was hit, not that the shot failed: the square is revealed all the
    // same. A repeated shot returns false too, so the sound count is what tells the two apart.
    EXPECT_FALSE(water.RevealSquare(false));
    EXPECT_TRUE(water.isRevealed);
    const size_t sounds = Kelvast::MatchServices::PlayedSoundCount();
    EXPECT_FALSE(water.RevealSquare(false));
    EXPECT_EQ(Kelvast::MatchServices::PlayedSoundCount(), sounds);
}

TEST_F(BoardTest, ANormalShotAtAShieldedShipIsAbsorbedAndTakesTheShield) {
    StartStandardMatch();
    Kelvast::ShipInGame* ship = playerBoard().ShipAt({9, 0});
    ASSERT_NE(ship, nullptr);
    ship->SetShielded(true);
    // The shield turns the hit into a false result and leaves the square unrevealed, so the same
    // square can be shot again. The second shot lands and sinks the single-square ship.
    EXPECT_FALSE(P(9, 0).RevealSquare(false));
    EXPECT_FALSE(P(9, 0).isRevealed);
    EXPECT_FALSE(ship->Shielded());
    EXPECT_TRUE(P(9, 0).RevealSquare(false));
    EXPECT_TRUE(ship->_Sunk);
}

TEST_F(BoardTest, DuringBombSelectionOnlyInnerSquaresMayBeChosenRevealedOrNot) {
    StartStandardMatch();
    P(4, 6).RevealSquare(false);
    EXPECT_FALSE(P(4, 6).CanBeSelected());
    EXPECT_TRUE(P(0, 6).CanBeSelected());
    // Choosing the bomb swaps the rule: before it, being unrevealed decides; after it, only the
    // position does. Both squares therefore change their answer without being touched.
    local().UsePowerUp(Kelvast::AttackType::ATOMIC);
    EXPECT_TRUE(P(4, 6).CanBeSelected()) << "revealed inner square";
    EXPECT_FALSE(P(0, 6).CanBeSelected()) << "unrevealed border square";
    EXPECT_FALSE(C(4, 4).CanBeSelected()) << "the computer's board is never selectable";
}

TEST_F(BoardTest, SinkingRevealsTheRingAsWater) {
    struct Case {
        Vec2Int at;
        int ring;
    };
    // The second fleet lies on the board the player fires at. Its ships are far enough apart that
    // no ring overlaps another, so each sinking can be counted on its own.
    StartMatch(StandardFleet(), {Ship(1, 0, 0), Ship(1, 5, 5), Ship(3, 9, 7)});
    for (Case c : {Case{{0, 0}, 3}, Case{{5, 5}, 8}}) {
        const int before = Revealed(playerBoard());
        EXPECT_TRUE(P(c.at.x, c.at.y).RevealSquare(false));
        // The ship's cell plus its ring: 1 + 3 = 4 in the corner, where the board cuts the ring
        // short, and 1 + 8 = 9 in the open.
        EXPECT_EQ(Revealed(playerBoard()) - before, 1 + c.ring) << c.at.x << "," << c.at.y;
    }
    Kelvast::ShipInGame* three = playerBoard().ShipAt({9, 8});
    EXPECT_TRUE(P(9, 7).RevealSquare(false));
    EXPECT_TRUE(P(9, 8).RevealSquare(false));
    EXPECT_FALSE(three->_Sunk) << "two hits of three";
    EXPECT_TRUE(P(9, 9).RevealSquare(false));
    EXPECT_TRUE(three->_Sunk);
}

}  // namespace kt
