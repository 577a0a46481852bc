// The placement screen through the pointer: a fresh random layout on every visit, drags that snap and
// show conflicts at once, taps that turn, and a ready button that only works for a legal fleet.
#include "PlacementWorld.h"

using namespace Kelvast;
using engine::Vec2Int;

using Placement = pt::PlacementWorld;

TEST_F(Placement, TheScreenOpensWithALegalRandomFleetAndReadyOn) {
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::PreMatch);
    ASSERT_EQ(board->_shipsPlacedOnGrid.size(), 10u);
    for (bool v : board->GetShipsPositionIsValidList()) EXPECT_TRUE(v);
    EXPECT_TRUE(panel->_readyButton->interactable());
}
