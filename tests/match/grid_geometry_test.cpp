// The board's fixed geometry: neighbours, ship cells and rings.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "match/Grid.h"

using engine::Vec2Int;
using Kelvast::Grid;
using Kelvast::ShipData;
using Kelvast::ShipDirection;
using V = std::vector<Vec2Int>;

TEST(GridGeometry, NeighboursKeepTheirOrderAndDropSquaresOffTheBoard) {
    struct Case {
        Vec2Int at;
        V all, orthogonal;
    };
    // The order is x + 1, x - 1, y + 1, y - 1, then the diagonals (+,+), (-,+), (+,-), (-,-).
    // Squares off the board drop out without moving the others: at (5,0) both lists lose every
    // entry with y - 1. The comparison is by position in the list, so a changed order fails even
    // with the right squares.
    const std::vector<Case> cases = {
        {{0, 0}, {{1, 0}, {0, 1}, {1, 1}}, {{1, 0}, {0, 1}}},
        {{9, 9}, {{8, 9}, {9, 8}, {8, 8}}, {{8, 9}, {9, 8}}},
        {{5, 0}, {{6, 0}, {4, 0}, {5, 1}, {6, 1}, {4, 1}}, {{6, 0}, {4, 0}, {5, 1}}},
        {{5, 5}, {{6, 5}, {4, 5}, {5, 6}, {5, 4}, {6, 6}, {4, 6}, {6, 4}, {4, 4}}, {{6, 5}, {4, 5}, {5, 6}, {5, 4}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Grid::GetSurroundingToAPoint(c.at).ToVector(), c.all) << c.at.x << "," << c.at.y;
        EXPECT_EQ(Grid::GetSNeigboringToAPoint(c.at).ToVector(), c.orthogonal) << c.at.x << "," << c.at.y;
    }
}

TEST(GridGeometry, ShipCellsFollowTheDirectionFromTheOrigin) {
    struct Case {
        ShipDirection d;
        V cells;
    };
    // Each list starts at the origin and takes one step per cell: up raises y and right raises x.
    const std::vector<Case> cases = {
        {ShipDirection::UPWARDS, {{2, 2}, {2, 3}, {2, 4}}},
        {ShipDirection::LEFT, {{2, 2}, {1, 2}, {0, 2}}},
        {ShipDirection::DOWNWARDS, {{2, 2}, {2, 1}, {2, 0}}},
        {ShipDirection::RIGHT, {{2, 2}, {3, 2}, {4, 2}}},
        {static_cast<ShipDirection>(7), {{2, 2}, {2, 2}, {2, 2}}},  // unknown direction: copies of the origin
    };
    for (const Case& c : cases)
        EXPECT_EQ(Grid::GetOccupiedCoordinatesByShipData(ShipData(3, {2, 2}, c.d), false), c.cells)
            << static_cast<int>(c.d);
}

TEST(GridGeometry, RingsAreFirstSeenOrderedWithoutDuplicatesAndOnTheBoard) {
    EXPECT_EQ(Grid::GetSurroundingShipCoordinates(ShipData(1, {0, 0}, ShipDirection::UPWARDS)), (V{{1, 0}, {0, 1}, {1, 1}}));
    // Walking the cells from (0,0) to (3,0) and adding each one's neighbours in order gives this
    // list. The first cell adds (0,1) and (1,1), the next two add (2,1) and (3,1), and the last
    // adds (4,0) and then (4,1).
    EXPECT_EQ(Grid::GetSurroundingShipCoordinates(ShipData(4, {0, 0}, ShipDirection::RIGHT)),
              (V{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {4, 1}}));
    // Away from the edges the ring is a block of 3 by (size + 2) less the ship: 12 - 2 = 10 here
    // and 18 - 4 = 14 for the next.
    EXPECT_EQ(Grid::GetSurroundingShipCoordinates(ShipData(2, {5, 5}, ShipDirection::UPWARDS)).size(), 10u);
    EXPECT_EQ(Grid::GetSurroundingShipCoordinates(ShipData(4, {4, 3}, ShipDirection::UPWARDS)).size(), 14u);

    // Every placement of every size in every direction: no cell of the ship, no duplicate, all on the board.
    for (int size = 1; size <= 4; ++size)
        for (int d = 0; d < 4; ++d)
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y) {
                    // This includes ships that run off the board, such as a size 4 going right
                    // from (9,9). Their rings must still hold only squares on the board.
                    ShipData s(size, {x, y}, static_cast<ShipDirection>(d));
                    V cells = Grid::GetOccupiedCoordinatesByShipData(s, false);
                    V ring = Grid::GetSurroundingShipCoordinates(s);
                    std::set<std::pair<int, int>> seen;
                    for (Vec2Int c : ring) {
                        ASSERT_TRUE(Grid::IsInsideGrid(c));
                        // Inserting into a set reports false for a value already there, which
                        // exposes a duplicate.
                        ASSERT_TRUE(seen.insert({c.x, c.y}).second);
                        for (Vec2Int cell : cells) ASSERT_FALSE(cell == c);
                    }
                    V both = Grid::GetOccupiedCoordinatesByShipData(s, true);
                    // The sizes add up because ring and ship were just shown to share no square.
                    ASSERT_EQ(both.size(), cells.size() + ring.size());
                }
}

TEST(GridGeometry, InsideMeansZeroToNine) {
    // Both ends count as inside; -1 and 10 are the first values beyond them.
    EXPECT_TRUE(Grid::IsInsideGrid({0, 9}));
    EXPECT_TRUE(Grid::IsInsideGrid({9, 0}));
    EXPECT_FALSE(Grid::IsInsideGrid({-1, 0}));
    EXPECT_FALSE(Grid::IsInsideGrid({0, 10}));
}
