// The placement screen, built over the match screen as the PreMatch layer.
//
// The board has the match board's geometry (10 squares of 0.5 around (0, 0.3)), so a fleet looks the
// same on both screens. Drawing order: squares 0, footprint markers 1, ship shadows 2, ships 3, the
// dragged ship's preview 4, texts and buttons 10 to 12.
#include "app/scenes/PlacementScene.h"

#include "app/scenes/MatchScene.h"
#include "app/scenes/PreMatchPanelView.h"
#include "app/scenes/SceneKit.h"
#include "data/DataAccess.h"
#include "match/BoardLayout.h"
#include "placement/GridPrematch.h"
#include "placement/PreMatchPanel.h"
#include "placement/ShipPrematch.h"
#include "placement/SquarePrematch.h"
#include "shell/GameManager.h"
#include "shell/GameServices.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Ref;
using engine::Template;
using engine::Text;
using engine::Vec2;
using engine::World;
using namespace Kelvast;
using namespace scenekit;

namespace {

Template SquareTemplate() {
    return [](GameObject* parent) {
        World& w = World::Get();
        Image* water = Picture(w, "Square", parent, "Match/Water", {0, 0}, {CELL * 0.96f, CELL * 0.96f}, 0);
        GameObject* g = water->gameObject();
        auto* square = g->AddComponent<SquarePrematch>();
        Image* marker = Picture(w, "Marker", g, "", {0, 0}, {CELL * 0.96f, CELL * 0.96f}, 1);
        marker->SetColor(Color::Hex(0x4CE0D2, 0.45f));
        marker->SetCornerRadius(0.06f);
        marker->gameObject()->SetActive(false);
        square->_OccupiedMarker = marker->gameObject();
        return g;
    };
}

// A draggable ship in the player's skin, drawn from its origin square along +y like the match's ships.
ShipPrematch* MakeShip(World& w, GameObject* parent, int size) {
    GameObject* g = Node(w, "Ship", parent, {0, 0}, {CELL, CELL});
    auto* ship = g->AddComponent<ShipPrematch>();
    ship->_ShipData = ShipData(size, {0, 0}, ShipDirection::UPWARDS);
    const ShipInfo* skin = DataAccess::ShipItemAt(DataAccess::GetCurrentShipID());
    const float length = CELL * static_cast<float>(size);
    const Vec2 body{CELL * 0.9f, length - CELL * 0.1f};
    const Vec2 pivot{0.5f, (CELL / 2 - CELL * 0.05f) / body.y};
    auto onOrigin = [&](Image* img) {
        img->gameObject()->transform().SetPivot(pivot);
        img->SetPreserveAspect(false);
        return img;
    };
    Image* shadow = onOrigin(Picture(w, "Shadow", g, "", {0.05f, -0.05f}, body, 2));
    Image* hull = onOrigin(Picture(w, "Hull", g, "", {0, 0}, body, 3, true));
    if (skin && size >= 1 && size <= static_cast<int>(skin->Hulls.size())) {
        hull->SetSprite(skin->Hulls[size_t(size - 1)]);
        shadow->SetSprite(skin->Hulls[size_t(size - 1)]);
    }
    shadow->SetColor({0, 0, 0, 0.3f});
    ship->_image = hull;
    return ship;
}

}  // namespace

GameObject* BuildPlacementLayer(World& world, const MatchObjects& m, bool withMenu) {
    World::BuildScope scope(world);
    GameObject* root = Node(world, "PreMatch", nullptr, {0, 0});
    root->SetActive(false);
    auto* panel = root->AddComponent<PreMatchPanel>();

    Text* title = Localized(Label(world, "Title", root, "", {0, 4.2f}, {5.4f, 0.7f}, 0.5f, 10), "placement_title");
    title->SetColor(GOLD);
    title->SetBold(true);
    // With the menu behind it the screen has its panel buttons (home, last play) in the bottom row, and
    // the language button goes under them.
    GameServices::AddLanguageButton(world, root, {0, withMenu ? -4.72f : -4.3f}, {0.8f, 0.4f}, 0.2f, 11);
    if (withMenu) BuildPreMatchPanelButtons(world, root, panel);
    Localized(Label(world, "Hint", root, "", {0, 3.55f}, {5.4f, 0.5f}, 0.2f, 10), "placement_hint");
    Localized(Label(world, "Rule", root, "", {0, 3.08f}, {5.4f, 0.44f}, 0.19f, 10), "placement_rule")
        ->SetColor(Color::Hex(0xBFDBF7));

    GameObject* boardObject = Node(world, "PlacementBoard", root, {0, BOARD_Y});
    GameObject* squares = world.Create("Squares", boardObject);
    squares->AddComponent<BoardLayout>();
    GameObject* ships = world.Create("Ships", boardObject);
    auto* board = boardObject->AddComponent<GridPrematch>();
    board->_GridTransform = squares;
    board->_SquarePrefab = SquareTemplate();
    const ShipDataList fleet = DataAccess::GetNewShipsList();  // held: the loop reads the list it owns
    for (const ShipData& s : *fleet) board->_allShipsList.push_back(MakeShip(world, ships, s.size_));

    Ref<PreMatchPanel> self = panel;
    engine::Button* random = PillButton(
        world, "Random", root, "", {-1.4f, -3.2f}, {2.3f, 0.75f}, 11,
        [self] {
            if (PreMatchPanel* p = self.Get()) p->PressAutoButton();
        },
        "Match/ButtonBlue");
    LocalizedCaption(random, "placement_random");
    engine::Button* ready = PillButton(world, "Ready", root, "", {1.4f, -3.2f}, {2.3f, 0.75f}, 11, [self] {
        if (PreMatchPanel* p = self.Get()) p->PressReadyButton();
    });
    panel->_GridPrematch = board;
    LocalizedCaption(ready, "placement_ready");
    panel->_readyButton = ready;
    m.gameManager->PreMatch = root;
    return root;
}

void BuildPlacementScene(World& world) {
    // After a result the player comes back to arrange the fleet for the next match.
    auto playAgain = [](const MatchObjects& m) {
        if (!m.gameManager) return;
        DataAccess::GenerateNewRandomOpponent();
        m.gameManager->ChangeLayer(Kelvast_Layer::PreMatch);
    };
    MatchObjects m = BuildMatchScreen(world, playAgain);
    BuildPlacementLayer(world, m);
    m.gameManager->ChangeLayer(Kelvast_Layer::PreMatch);
}
