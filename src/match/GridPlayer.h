#pragma once
// A match board: holds one fleet as ShipInGame objects (the fleet its owner attacks) and answers the
// board queries of the computer and of the automatic turn.
#include <array>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "match/BoardState.h"
#include "match/Grid.h"

namespace Kelvast {

class Square;
class ShipInGame;

class GridPlayer : public Grid {
public:
    // Scene fields (all optional).
    engine::Ref<engine::GameObject> _CanvasGroup;  // an object with a VisualGroup that fades the board
    engine::Ref<engine::GameObject> ShipParentTransform;
    engine::Template ShipInGameSize1_prefab;
    engine::Template ShipInGameSize2_prefab;
    engine::Template ShipInGameSize3_prefab;
    engine::Template ShipInGameSize4_prefab;

    // State.
    ShipDataList _shipsData;
    std::vector<engine::Ref<ShipInGame>> ShipsInGame;  // in the order of _shipsData

    // New squares, the ships, then the occupancy (ship cells only).
    void Inizialize(ShipDataList shipsData, Player* player);

    // The square at a coordinate, or null.
    Square* SquareOf(engine::Vec2Int coord);
    // The first ship of the fleet with a cell there, or null.
    ShipInGame* ShipAt(engine::Vec2Int coord);
    // The board as plain state, for the queries and the computer's choice.
    BoardState Snapshot();

    // Board queries (scan order x 0..9, then y 0..9).
    int GetRevealedCount();
    int GetSunkShips();
    bool AnyUnoccupiedUnreveiled();
    Square* GetRandomUnrevealedSquare();
    Square* GetRandomUnrevealedWater();
    Square* GetRandomUnrevealedOccupied();
    Square* GetRandomTargetBombAttack();
    Square* GeEficientTargetBombAttack();

    // Alpha 0 -> 1 over 0.7 s after 0.8 s; 1 -> 0 over 0.7 s after 0.4 s.
    void FadeIn();
    void FadeOut();

    // Listened to while enabled; the board has nothing to do on a turn change.
    void OnSwitchTurn(Player*) {}

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The match board is set up by Inizialize only.
    void Start() override {}
    engine::Template DefaultSquareTemplate() const override;
    void OnSquaresCreated() override;

private:
    engine::Routine SpawnShips();
    void CreateShips();
    engine::Template ShipTemplate(int size) const;
    void Fade(float from, float to, float delay, float duration);

    std::array<Square*, 100> typed_{};  // index x * 10 + y
    engine::Subscriptions subscriptions_;
    engine::RoutineHandle spawnRoutine_;
};

}  // namespace Kelvast
