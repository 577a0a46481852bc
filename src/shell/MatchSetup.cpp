/*
 * Builds the object tree of a match in code and returns handles to its parts. Build makes the
 * layer controller, a match root holding boards, players, counts and animations, and a separate
 * placement object. AddTutorial extends that result with the tutorial and its step overlays.
 * DealRandomFleets adds nothing to the tree: it draws two fleets from the placement grid and
 * stores them in DataAccess.
 */
#include "shell/MatchSetup.h"

#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "match/AIPlayer.h"
#include "match/BoardLayout.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchAnimations.h"
#include "match/MatchController.h"
#include "match/RadarEffect.h"
#include "match/ShipCounts.h"
#include "match/Tutorial.h"
#include "match/TutorialStepAnimation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "placement/GridPrematch.h"
#include "shell/Game.h"
#include "shell/GameManager.h"

namespace Kelvast {

namespace {

// The squares and the ships get separate child objects, so the grid can address either group
// without touching the other.
GridPlayer* MakeBoard(engine::World& world, const char* name, engine::GameObject* parent) {
    engine::GameObject* board = world.Create(name, parent);
    engine::GameObject* squares = world.Create("Squares", board);
    squares->AddComponent<BoardLayout>();
    engine::GameObject* ships = world.Create("Ships", board);
    auto* grid = board->AddComponent<GridPlayer>();
    grid->_GridTransform = squares;
    grid->ShipParentTransform = ships;
    return grid;
}

}  // namespace

MatchObjects MatchSetup::Build(engine::World& world) {
    MatchObjects m;
    // Stays open until the function returns, so the references between components are set within
    // one build.
    engine::World::BuildScope scope(world);

    engine::GameObject* managerObject = world.Create("GameManager");
    m.gameManager = managerObject->AddComponent<GameManager>();

    engine::GameObject* root = world.Create("Match");
    // The match starts switched off; the layer controller turns it on through the Game reference
    // it is given below.
    root->SetActive(false);
    m.matchRoot = root;
    m.game = root->AddComponent<Game>();
    m.controller = world.Create("MatchController", root)->AddComponent<MatchController>();
    m.animations = world.Create("MatchAnimations", root)->AddComponent<MatchAnimations>();
    m.game->_MatchController = m.controller;

    // Boards and counts are made before the players, which take references to them.
    GridPlayer* localBoard = MakeBoard(world, "LocalBoard", root);
    GridPlayer* aiBoard = MakeBoard(world, "AIBoard", root);
    m.localBoard = localBoard;
    m.aiBoard = aiBoard;

    auto* counts = world.Create("ShipCounts", root)->AddComponent<ShipCounts>();
    m.shipCounts = counts;

    auto* local = world.Create("LocalPlayer", root)->AddComponent<LocalPlayer>();
    local->_Grid = localBoard;
    local->ShipCounts = counts;
    // The radar runs its clock even where nothing is drawn; the scene dresses it with a picture.
    local->Radar_Prefab = [](engine::GameObject* parent) {
        // Asks for the current world when the radar is made instead of capturing the parameter,
        // since the player keeps this function after Build has returned.
        engine::GameObject* g = engine::World::Get().Create("Radar", parent);
        g->AddComponent<RadarEffect>();
        return g;
    };
    auto* ai = world.Create("AIPlayer", root)->AddComponent<AIPlayer>();
    ai->_Grid = aiBoard;
    m.localPlayer = local;
    m.aiPlayer = ai;
    m.controller->localPlayer = local;
    m.controller->aiPlayer = ai;
    // The same counts object the local player uses, so both work on one display.
    m.animations->_ShipCounts = counts;

    m.gameManager->Game = root;

    // Outside the match root, so switching the match on or off leaves placement as it is.
    engine::GameObject* placementObject = world.Create("Placement");
    m.placement = placementObject->AddComponent<GridPrematch>();
    return m;
}

// Needs the result of Build, because the overlays are hung under its match root.
TutorialObjects MatchSetup::AddTutorial(engine::World& world, const MatchObjects& m) {
    TutorialObjects t;
    engine::World::BuildScope scope(world);
    // The tutorial itself is a root object: it must be there from the scene's start, when the layer
    // controller asks whether the tutorial runs. Its overlays go with the match layer.
    auto* tutorial = world.Create("Tutorial")->AddComponent<Tutorial>();
    t.tutorial = tutorial;
    engine::GameObject* root = world.CreateUI("TutorialSteps", m.matchRoot.Get());
    t.overlay = root;
    // Pointers to the tutorial's own fields, so the loop can fill them by index. Fields, texts and
    // returned steps share that index: k = 2 makes "Step2" with text "tutorial_step_2" and stores
    // it in _Tutorial_Step_2 and t.steps[2].
    engine::Ref<engine::GameObject>* fields[] = {&tutorial->_Tutorial_Step_0, &tutorial->_Tutorial_Step_1,
                                                  &tutorial->_Tutorial_Step_2, &tutorial->_Tutorial_Step_3};
    static const char* const TEXTS[] = {"tutorial_step_0", "tutorial_step_1", "tutorial_step_2", "tutorial_step_3"};
    // STEPS must not exceed four, the number of entries in both arrays above.
    for (int k = 0; k < Tutorial::STEPS; ++k) {
        engine::GameObject* step = world.CreateUI("Step" + std::to_string(k), root);
        auto* anim = step->AddComponent<TutorialStepAnimation>();
        anim->_textCode = TEXTS[k];
        engine::GameObject* veil = world.CreateUI("Veil", step);
        auto* group = veil->AddComponent<engine::VisualGroup>();
        group->blocksRaycasts = false;  // the board and the step's button stay touchable under it
        // The veil begins fully transparent and switched off, so a step shows no veil until
        // something raises it.
        group->alpha = 0;
        veil->SetActive(false);
        anim->_Velo = group;
        anim->_Captain = world.CreateUI("Captain", step);
        engine::GameObject* bubble = world.CreateUI("Bubble", step);
        anim->_TextContainer = bubble;
        anim->_Text = world.CreateUI("Text", bubble)->AddComponent<engine::Text>();
        // The bubble's text takes no touches, so it does not block what lies beneath it.
        anim->_Text->SetRaycastTarget(false);
        *fields[k] = step;
        t.steps[size_t(k)] = anim;
    }
    return t;
}

// Draws both fleets from the same list of sizes. The ships list must exist, as it is dereferenced
// unchecked.
bool MatchSetup::DealRandomFleets(GridPrematch& placement) {
    auto sizes = *DataAccess::GetNewShipsList();
    auto local = placement.GetRandomFullFleet(sizes);
    auto ai = placement.GetRandomFullFleet(sizes);
    // Checked before anything is stored: if either draw fails, the fleets already in DataAccess
    // stay as they were, never one new and one old.
    if (local.empty() || ai.empty()) return false;
    DataAccess::SetLocalPlayerShips(MakeShipDataList(std::move(local)));
    DataAccess::SetAIPlayerShips(MakeShipDataList(std::move(ai)));
    return true;
}

}  // namespace Kelvast
