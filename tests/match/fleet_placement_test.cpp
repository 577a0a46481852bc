// The whole-fleet random layout of the placement board.
#include <gtest/gtest.h>

#include "data/DataAccess.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "match/Grid.h"
#include "placement/GridPrematch.h"

using engine::Vec2Int;
using Kelvast::Grid;
using Kelvast::GridPrematch;
using Kelvast::ShipData;
using Kelvast::ShipDirection;

namespace {

class FleetPlacement : public ::testing::Test {
protected:
    void SetUp() override { board = world.Create("Placement")->AddComponent<GridPrematch>(); }
    engine::World world;
    // Null until SetUp runs. The component hangs on an object of `world`, and the fixture itself
    // never deletes it.
    GridPrematch* board = nullptr;
};

// No two ships share a square or touch, even at a corner.
bool Legal(const std::vector<ShipData>& fleet) {
    // An empty fleet passes, so callers must check the number of ships as well.
    for (size_t i = 0; i < fleet.size(); ++i) {
        for (Vec2Int c : Grid::GetOccupiedCoordinatesByShipData(fleet[i], false))
            if (!Grid::IsInsideGrid(c)) return false;
        // Starting at i + 1 compares each pair once and never a ship with itself. Cells touch when
        // both differences are at most 1: (3,3) and (4,4) do, (3,3) and (5,3) do not. A shared
        // square has differences of 0 and is caught by the same test.
        for (size_t j = i + 1; j < fleet.size(); ++j)
            for (Vec2Int a : Grid::GetOccupiedCoordinatesByShipData(fleet[i], false))
                for (Vec2Int b : Grid::GetOccupiedCoordinatesByShipData(fleet[j], false))
                    if (std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1) return false;
    }
    return true;
}

}  // namespace

TEST_F(FleetPlacement, EveryLayoutIsEmptyOrCompleteInOrderAndNeverTouching) {
    const auto sizes = *Kelvast::DataAccess::GetNewShipsList();
    int complete = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        engine::Random::Seed(seed);
        auto fleet = board->GetRandomPlacements(sizes);
        // Running out of room is an allowed result, reported as an empty fleet and never as a
        // partial one. The final count limits how often it may happen: at most 19 times in 300
        // seeds.
        if (fleet.empty()) continue;
        ++complete;
        ASSERT_EQ(fleet.size(), sizes.size());
        for (size_t i = 0; i < fleet.size(); ++i) ASSERT_EQ(fleet[i].size_, sizes[i].size_);
        ASSERT_TRUE(Legal(fleet)) << "seed " << seed;
        // The board keeps the footprints with their rings as occupied.
        size_t expected = 0;
        // Rings of neighbouring ships may overlap, so squares are counted once each rather than by
        // adding up sizes. The index is x * 10 + y, so (3,7) is 37.
        std::array<bool, 100> seen{};
        for (const ShipData& s : fleet)
            for (Vec2Int c : Grid::GetOccupiedCoordinatesByShipData(s, true))
                if (!seen[size_t(c.x * 10 + c.y)]) seen[size_t(c.x * 10 + c.y)] = true, ++expected;
        ASSERT_EQ(board->GetOccupiedCoordinates().size(), expected);
    }
    EXPECT_GT(complete, 280);
}

TEST_F(FleetPlacement, AShipWithNoRoomGivesTheFailureMarkerAfterExactly1000Draws) {
    // Marks every free square as occupied, so no draw can succeed.
    board->SetOccupiedSquares(board->GetEmptyCoordinates(), true, true);
    engine::Random::Seed(5);
    ShipData failed = board->GetRandomValidPlacement(2);
    // The origin lies off the board, which sets a failure apart from any real placement; the
    // requested size is kept.
    EXPECT_EQ(failed.originSquare_, (Vec2Int{-1, -1}));
    EXPECT_EQ(failed.direction_, ShipDirection::DOWNWARDS);
    EXPECT_EQ(failed.size_, 2);
    const float after = engine::Random::Value();
    engine::Random::Seed(5);
    // Replays 1000 draws of three numbers each. The same bounds serve for all of them, so the
    // comparison relies on every Range call advancing the generator equally, whatever its bounds.
    for (int i = 0; i < 3000; ++i) engine::Random::Range(0, 4);
    EXPECT_EQ(engine::Random::Value(), after) << "direction, x and y per draw, 1000 draws";
    // The board is still completely occupied at this point, so even a single-square ship fits only
    // if the layout clears it first.
    EXPECT_TRUE(board->GetRandomPlacements({ShipData(1, {0, 0}, ShipDirection::UPWARDS)}).size() == 1u)
        << "a new layout starts from a clear board";
}

TEST_F(FleetPlacement, CanPlaceShipNeedsEverySquareOnTheBoardAndFree) {
    board->SetOccupiedSquares(std::vector<Vec2Int>{{5, 5}}, true, true);
    // Four squares to the right from x = 6 end at 9, the last column; from x = 7 they would end at
    // 10.
    EXPECT_TRUE(board->CanPlaceShip({6, 0}, ShipDirection::RIGHT, 4));
    EXPECT_FALSE(board->CanPlaceShip({7, 0}, ShipDirection::RIGHT, 4));
    // Going up from y = 2 covers 2 to 5, and the last square is the occupied (5,5).
    EXPECT_FALSE(board->CanPlaceShip({5, 2}, ShipDirection::UPWARDS, 4));
    // Going down from y = 2 reaches -1, while from y = 3 it ends exactly on 0.
    EXPECT_FALSE(board->CanPlaceShip({0, 2}, ShipDirection::DOWNWARDS, 4));
    EXPECT_TRUE(board->CanPlaceShip({0, 3}, ShipDirection::DOWNWARDS, 4));
}

TEST_F(FleetPlacement, AFullFleetIsRetriedUntilItIsComplete) {
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        engine::Random::Seed(seed);
        auto fleet = board->GetRandomFullFleet(*Kelvast::DataAccess::GetNewShipsList());
        // Unlike the single attempt above, an empty fleet is a failure here. The size is checked
        // first because Legal would accept an empty one.
        ASSERT_EQ(fleet.size(), 10u);
        ASSERT_TRUE(Legal(fleet));
    }
}
