#pragma once
// The in-match square: it can be shot at, shows the markers of a shot, and passes the player's touch
// to the local player when the square may be chosen.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "match/ISquare.h"

namespace Kelvast {

class GridPlayer;
class Player;

class Square : public engine::Component, public ISquare {
public:
    // Scene fields (all optional: a headless board runs without visuals). Markers start hidden.
    engine::Template _Explotion_prefab;      // burning hit
    engine::Template _SinkExplotion_prefab;  // on each cell of a sunk ship
    engine::Template _FailParticles;         // splash of a miss
    engine::Ref<engine::GameObject> _targetingMark;
    engine::Ref<engine::GameObject> _CrossMark;
    engine::Ref<engine::GameObject> _AtomickMark;
    engine::Ref<engine::GameObject> _RangeImage;

    // State.
    engine::Ref<engine::GameObject> _explotion;  // the hit effect made for this square
    engine::Vec2Int coordinates;
    bool isOccupied = false;
    bool isRevealed = false;
    engine::Ref<Player> player;           // the board's owner: the participant that attacks this square
    engine::Ref<Kelvast::GridPlayer> GridPlayer;  // the board
    bool _boombSelected = false;

    // ISquare.
    void Initialize(engine::Vec2Int position, Grid* grid) override;
    engine::Vec2Int GetPosition() const override { return coordinates; }
    engine::Vec2 GetWorldPosition() const override;
    bool RevealSquare(bool fromBomb) override;
    bool IsRevealed() const override { return isRevealed; }
    void SetOcupied(bool occupied) override { isOccupied = occupied; }
    bool IsOcupied() const override { return isOccupied; }

    // Rebinds the coordinate and clears the flags; board and owner stay.
    void Initialize(engine::Vec2Int position);

    void SinkExplotion();
    void OnSquareClicked();
    bool CanBeSelected() const;
    // A border square (x or y is 0 or 9).
    bool IsCorner() const;
    void SetTargeting(bool targeting);
    void SetBombTargeting(bool targeting);

    unsigned HandledPointerEvents() const override { return engine::kPointerDown; }
    void OnPointerDown(engine::PointerEventData&) override { OnSquareClicked(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowMissMark();
    engine::Subscriptions subscriptions_;
};

}  // namespace Kelvast
