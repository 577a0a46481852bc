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

class MatchSetup {
public:
    // Builds the graph with the match layer inactive (nothing starts until it is activated).
    static MatchObjects Build(engine::World& world);
    // Two random full fleets from the placement board, the player's first, into the player data store.
    static bool DealRandomFleets(GridPrematch& placement);
};

}  // namespace Kelvast
