#pragma once
// A square of the placement board: it only keeps an occupied flag (a placed ship's squares and ring)
// and shows a marker while a dragged ship's footprint covers it. It is never shot at.
#include "engine/Component.h"
#include "engine/Object.h"
#include "match/ISquare.h"

namespace Kelvast {

class SquarePrematch : public engine::Component, public ISquare {
public:
    engine::Ref<engine::GameObject> _OccupiedMarker;
    engine::Vec2Int coordinates;
    bool isOccupied = false;

    void Initialize(engine::Vec2Int position, Grid*) override { coordinates = position; }
    void Initialize(engine::Vec2Int position) { coordinates = position; }
    engine::Vec2Int GetPosition() const override { return coordinates; }
    engine::Vec2 GetWorldPosition() const override { return transform().position().xy(); }
    bool RevealSquare(bool) override { return false; }
    bool IsRevealed() const override { return false; }
    void SetOcupied(bool occupied) override { isOccupied = occupied; }
    bool IsOcupied() const override { return isOccupied; }
    void SetMarkerVisible(bool on) {
        if (engine::GameObject* g = _OccupiedMarker.Get()) g->SetActive(on);
    }
};

}  // namespace Kelvast
