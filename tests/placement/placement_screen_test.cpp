// The placement screen through the pointer: a fresh random layout on every visit, drags that snap and
// show conflicts at once, taps that turn, and a ready button that only works for a legal fleet.
#include "PlacementWorld.h"
#include "match/AIPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "shell/Fades.h"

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

namespace {

// Puts the fleet where a test wants it, through the board's own placement path.
void Layout(GridPrematch* board, const std::vector<ShipData>& fleet) {
    board->_shipsPlacedOnGrid.clear();
    for (size_t i = 0; i < fleet.size(); ++i) board->PlaceShipOnGrid(board->_allShipsList[i].Get(), fleet[i]);
}

ShipData S(int size, int x, int y, ShipDirection d = ShipDirection::UPWARDS) { return ShipData(size, {x, y}, d); }

// A legal fleet with the middle rows free: ships in rows 0, 2, 4 and 8, singles along the top row.
std::vector<ShipData> SpreadFleet() {
    return {S(4, 0, 0, ShipDirection::RIGHT), S(3, 0, 2, ShipDirection::RIGHT), S(3, 5, 0, ShipDirection::RIGHT),
            S(2, 0, 4, ShipDirection::RIGHT), S(2, 3, 4, ShipDirection::RIGHT), S(2, 0, 8, ShipDirection::RIGHT),
            S(1, 3, 9), S(1, 5, 9), S(1, 7, 9), S(1, 9, 9)};
}

}  // namespace

TEST_F(Placement, DraggingSnapsInsideTheBoardAndKeepsReadyOffUntilTheDrop) {
    Layout(board, SpreadFleet());
    ShipPrematch* four = ShipAt(0);
    // Pressed on its origin, moved towards (8, 7): a size-4 ship pointing RIGHT is pulled in to x = 6.
    engine::Vec2 from = ScreenOfSquare({0, 0});
    engine::Vec2 to = ScreenOfSquare({8, 7});
    engine::Input::PushPointerDown(0, from);
    Step();
    for (int i = 1; i <= 4; ++i) {
        engine::Input::PushPointerMove(0, from + (to - from) * (static_cast<float>(i) / 4.f));
        Step();
        EXPECT_FALSE(panel->_readyButton->interactable()) << "no ready while a ship is dragged";
    }
    ASSERT_TRUE(four->_previewShipImage);
    EXPECT_EQ(four->_previewShipImage->color(), ShipPrematch::PREVIEW_FITS_COLOR);
    EXPECT_EQ(four->_image->alpha(), 0.f) << "the ship itself is unseen during the drag";
    EXPECT_FALSE(board->IsPlaced(four));
    engine::Input::PushPointerUp(0, to);
    Step();
    EXPECT_EQ(four->_ShipData.originSquare_, (Vec2Int{6, 7}));
    EXPECT_EQ(four->_ShipData.direction_, ShipDirection::RIGHT);
    EXPECT_TRUE(board->IsPlaced(four));
    EXPECT_FALSE(four->_previewShipImage);
    EXPECT_EQ(four->_image->color(), ShipPrematch::VALID_COLOR);
    EXPECT_TRUE(panel->_readyButton->interactable());
}

TEST_F(Placement, ADropThatTouchesAnotherShipIsKeptButBothShowRedAndReadyStaysOff) {
    Layout(board, SpreadFleet());
    ShipPrematch* single = ShipAt(6);  // (3, 9)
    Drag(single, {4, 1});              // diagonal to the size-4 ship's end at (3, 0)
    EXPECT_EQ(single->_ShipData.originSquare_, (Vec2Int{4, 1}));
    EXPECT_FALSE(single->validPosition());
    EXPECT_FALSE(ShipAt(0)->validPosition());
    EXPECT_EQ(single->_image->color(), ShipPrematch::INVALID_COLOR);
    EXPECT_FALSE(panel->_readyButton->interactable());
    // Pressing ready now does nothing.
    Tap(ScreenOf(panel->_readyButton->transform().position()));
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::PreMatch);
    // Moved one more square away, the row of water makes both valid again.
    Drag(single, {5, 2});
    EXPECT_TRUE(single->validPosition());
    EXPECT_TRUE(ShipAt(0)->validPosition());
    EXPECT_TRUE(panel->_readyButton->interactable());
}

TEST_F(Placement, TappingTurnsClockwiseAboutTheOriginPulledInward) {
    Layout(board, SpreadFleet());
    ShipPrematch* four = ShipAt(0);
    board->RemoveShipFromGrid(four);
    board->PlaceShipOnGrid(four, S(4, 0, 6));
    const struct {
        ShipDirection direction;
        Vec2Int origin;
    } expected[] = {{ShipDirection::RIGHT, {0, 6}},
                    {ShipDirection::DOWNWARDS, {0, 6}},
                    {ShipDirection::LEFT, {3, 6}},
                    {ShipDirection::UPWARDS, {3, 6}}};
    for (const auto& e : expected) {
        Tap(ScreenOfSquare(four->_ShipData.originSquare_));
        EXPECT_EQ(four->_ShipData.direction_, e.direction);
        EXPECT_EQ(four->_ShipData.originSquare_, e.origin) << ShipDirectionName(e.direction);
        EXPECT_TRUE(board->IsPlaced(four));
    }
}

TEST_F(Placement, RandomGivesANewLegalLayoutAndReadyStoresBothFleetsAndStartsTheMatch) {
    const auto before = board->GetCurrentShipsData();
    engine::GameObject* random = gm->PreMatch->Find("Random");
    ASSERT_NE(random, nullptr);
    Tap(ScreenOf(random->transform().position()));
    Step();
    const auto after = board->GetCurrentShipsData();
    EXPECT_NE(before, after);
    for (bool v : board->GetShipsPositionIsValidList()) EXPECT_TRUE(v);

    Tap(ScreenOf(panel->_readyButton->transform().position()));
    for (int i = 0; i < 60 && gm->_Fades->IsFading(); ++i) Step();  // the layer changes behind the black fade
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::Game);
    EXPECT_FALSE(gm->PreMatch->activeSelf());
    EXPECT_EQ(*DataAccess::LocalPlayerShips(), after) << "the player's fleet exactly as shown";
    const auto ai = *DataAccess::AIPlayerShips();
    ASSERT_EQ(ai.size(), 10u);
    for (size_t i = 0; i < ai.size(); ++i) EXPECT_EQ(ai[i].size_, after[i].size_);
    for (bool v : GridPrematch::GetShipsPositionIsValidList(ai)) EXPECT_TRUE(v);

    // The match is played on those fleets; after the result, "Play again" comes back here with a new layout.
    auto* controller = MatchController::Instance();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->localPlayer->PlayingMatch);
    EXPECT_EQ(*controller->aiPlayer->_shipsData, after);
    gm->ChangeLayer(Kelvast_Layer::Lose);
    engine::GameObject* again = gm->LoseWindow->Find("BottomButtons/PlayAgain");
    ASSERT_NE(again, nullptr);
    eng->StepSeconds(4.f);  // the window's entrance
    Tap(again->transform().position().xy());  // the window is laid out in screen pixels
    Step();
    EXPECT_EQ(gm->ActiveLayer(), Kelvast_Layer::PreMatch);
    EXPECT_TRUE(gm->PreMatch->activeSelf());
    EXPECT_FALSE(gm->Game->activeSelf());
    EXPECT_EQ(board->_shipsPlacedOnGrid.size(), 10u);
    EXPECT_NE(board->GetCurrentShipsData(), after) << "each visit starts from a fresh layout";
}

// The rule on its own: pairs that overlap or touch, even at a corner, are both invalid.
TEST(PlacementRule, ValidityListMarksBothShipsOfEveryConflict) {
    const struct {
        const char* what;
        std::vector<ShipData> ships;
        std::vector<bool> valid;
    } cases[] = {
        {"apart by a row of water", {S(2, 0, 0, ShipDirection::RIGHT), S(2, 0, 2, ShipDirection::RIGHT)}, {true, true}},
        {"side by side", {S(2, 0, 0, ShipDirection::RIGHT), S(2, 0, 1, ShipDirection::RIGHT)}, {false, false}},
        {"corner to corner", {S(1, 4, 4), S(1, 5, 5)}, {false, false}},
        {"overlapping", {S(3, 2, 2), S(3, 1, 3, ShipDirection::RIGHT)}, {false, false}},
        {"one conflict among three", {S(1, 0, 0), S(1, 9, 9), S(1, 1, 1)}, {false, true, false}},
        {"hanging over the edge", {S(3, 9, 8)}, {false}},
    };
    for (const auto& c : cases) EXPECT_EQ(GridPrematch::GetShipsPositionIsValidList(c.ships), c.valid) << c.what;
}

TEST(PlacementRule, PullInsideKeepsTheWholeShipOnTheBoard) {
    const struct {
        Vec2Int at;
        int size;
        ShipDirection d;
        Vec2Int pulled;
    } cases[] = {
        {{8, 3}, 4, ShipDirection::RIGHT, {6, 3}},   {{1, 3}, 4, ShipDirection::LEFT, {3, 3}},
        {{5, 9}, 3, ShipDirection::UPWARDS, {5, 7}}, {{5, 0}, 3, ShipDirection::DOWNWARDS, {5, 2}},
        {{4, 4}, 4, ShipDirection::RIGHT, {4, 4}},   {{9, 9}, 1, ShipDirection::UPWARDS, {9, 9}},
    };
    for (const auto& c : cases) EXPECT_EQ(GridPrematch::PullInside(c.at, c.size, c.d), c.pulled);
}
