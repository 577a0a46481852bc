#pragma once
// The object graph of a match without any visuals: what tests, the simulator and the benchmarks play on,
// and what the match scene builder dresses with pictures. Every object is created inside one build
// scope, so the fields are in place before anything wakes up.
//
//   GameManager (root)                    the layer controller: names, clips, result layers
//   Match (root, Game)                    the match layer; activating it starts a match
//     MatchController, MatchAnimations
//     LocalPlayer   -> its board "LocalBoard" (GridPlayer + BoardLayout), ShipCounts
//     AIPlayer      -> its board "AIBoard"
//   Placement (root, inactive GridPrematch) the whole-fleet random layout for the fleets of a match
//
// AddTutorial adds the tutorial to such a graph (the game scene has it; the match screen alone, the
// simulator and most tests do not, and play normal matches whatever the stored progress says):
//   Tutorial (root, Tutorial)         there from the scene's start, whether or not a match runs
//   Match
//     TutorialSteps                   the overlays, shown and hidden with the match layer
//       Step0 .. Step3 (TutorialStepAnimation, text "tutorial_step_<k>")
//         Veil (VisualGroup), Captain, Bubble -> Text
#include <array>
#include <vector>

#include "engine/Object.h"
#include "engine/World.h"
#include "data/ShipData.h"

namespace Kelvast {

class AIPlayer;
class Game;
class GameManager;
class GridPlayer;
class GridPrematch;
class LocalPlayer;
class MatchAnimations;
class MatchController;
class ShipCounts;
class Tutorial;
class TutorialStepAnimation;

struct MatchObjects {
    engine::Ref<GameManager> gameManager;
    engine::Ref<engine::GameObject> matchRoot;  // the Game layer object
    engine::Ref<Game> game;
    engine::Ref<MatchController> controller;
    engine::Ref<MatchAnimations> animations;
    engine::Ref<LocalPlayer> localPlayer;
    engine::Ref<AIPlayer> aiPlayer;
    engine::Ref<GridPlayer> localBoard;  // the board the local player shoots at (computer's fleet)
    engine::Ref<GridPlayer> aiBoard;     // the board the computer shoots at (local player's fleet)
    engine::Ref<ShipCounts> shipCounts;
    engine::Ref<GridPrematch> placement;
};

struct TutorialObjects {
    engine::Ref<Tutorial> tutorial;
    engine::Ref<engine::GameObject> overlay;  // TutorialSteps
    std::array<engine::Ref<TutorialStepAnimation>, 4> steps;
};

class MatchSetup {
public:
    // Builds the graph with the match layer inactive (nothing starts until it is activated).
    static MatchObjects Build(engine::World& world);
    // Two random full fleets from the placement board, the player's first, into the player data store.
    static bool DealRandomFleets(GridPrematch& placement);
    // The tutorial under the match layer, with its four step overlays (objects without pictures).
    static TutorialObjects AddTutorial(engine::World& world, const MatchObjects& m);
};

}  // namespace Kelvast
