/*
 * Lays out fleets by random trial and keeps the placed ships, the occupied flags and the ship
 * colours in step. The flags cover each placed ship and its ring, so a new ship needs only its own
 * squares tested to stay clear of the others. The layout routine draws a whole fleet on the flags
 * first and then places the real ships one by one. Validity is worked out separately from the ship
 * data, because dragged ships may overlap, which the flags alone cannot attribute to a pair.
 */
#include "placement/GridPrematch.h"

#include <array>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "placement/PreMatchPanel.h"
#include "placement/ShipPrematch.h"
#include "placement/SquarePrematch.h"

namespace Kelvast {

using engine::Vec2Int;

engine::Template GridPrematch::DefaultSquareTemplate() const {
    return [](engine::GameObject* parent) {
        engine::GameObject* g = engine::World::Get().Create("SquarePrematch", parent);
        g->AddComponent<SquarePrematch>();
        return g;
    };
}

// ---------------------------------------------------------------------------------------------------
// Random layout

void GridPrematch::OnEnable() { RandomPlacement(); }

void GridPrematch::RandomPlacement() {
    StopRoutine(layoutRoutine_);
    // Reset before the early return, so a board without ships does not go on reporting a layout in
    // progress.
    layingOut_ = false;
    // A board without ships (the one that only deals fleets) has nothing to lay out.
    if (_allShipsList.empty()) return;
    layingOut_ = true;
    layoutRoutine_ = StartRoutine(RandomPlacementRoutine());
}

engine::Routine GridPrematch::RandomPlacementRoutine() {
    for (;;) {
        co_await engine::NextFrame();  // the squares are made when the board starts
        for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
            // PlaceShipOnGrid ignores ships that are already listed, so without this a second
            // layout would leave them where they were.
            _shipsPlacedOnGrid.clear();
            std::vector<ShipData> layout = GetRandomPlacements(GetCurrentShipsData());
            if (layout.empty()) continue;
            for (size_t i = 0; i < _allShipsList.size() && i < layout.size(); ++i)
                PlaceShipOnGrid(_allShipsList[i].Get(), layout[i]);
            UpdateOccupiedSquares();
            layingOut_ = false;
            co_return;
        }
        // 1000 failed attempts in one frame: try again next frame, for ever.
    }
}

std::vector<ShipData> GridPrematch::GetCurrentShipsData() const {
    std::vector<ShipData> out;
    out.reserve(_allShipsList.size());
    for (const auto& ref : _allShipsList)
        if (const ShipPrematch* s = ref.Get()) out.push_back(s->_ShipData);
    return out;
}

std::vector<ShipData> GridPrematch::GetRandomPlacements(const std::vector<ShipData>& shipDatas) {
    ClearOccupied();
    std::vector<ShipData> result;
    result.reserve(shipDatas.size());
    for (const ShipData& wanted : shipDatas) {
        ShipData placed = GetRandomValidPlacement(wanted.size_);
        // A negative origin means that no draw fitted. The flags of the ships placed so far stay
        // set, and the next attempt clears them at its start.
        if (placed.originSquare_.x < 0 || placed.originSquare_.y < 0) return {};
        // The ring is flagged along with the ship: a ship of 3 from (2,2) to the RIGHT covers x 2
        // to 4, and its ring blocks x 1 to 5 on rows 1 to 3 for the ships that follow.
        SetOccupiedSquares(GetOccupiedCoordinatesByShipData(placed, true), false, true);
        result.push_back(placed);
    }
    return result;
}

ShipData GridPrematch::GetRandomValidPlacement(int shipSize) {
    for (int attempt = 0; attempt < MAX_DRAWS; ++attempt) {
        auto direction = static_cast<ShipDirection>(engine::Random::Range(0, 4));
        int x = engine::Random::Range(0, GRID_SIZE);
        int y = engine::Random::Range(0, GRID_SIZE);
        if (CanPlaceShip({x, y}, direction, shipSize)) return ShipData(shipSize, {x, y}, direction);
    }
    return ShipData(shipSize, {-1, -1}, ShipDirection::DOWNWARDS);
}

// Walks from the origin along the direction and stops at the first bad square. A ship of 4 from
// (7,5) to the RIGHT fails at its last square, x = 10. The bounds test comes before the square is
// looked up.
bool GridPrematch::CanPlaceShip(Vec2Int origin, ShipDirection direction, int size) {
    const Vec2Int step = DirectionStep(direction);
    for (int i = 0; i < size; ++i) {
        Vec2Int c = origin + step * i;
        if (!IsInsideGrid(c)) return false;
        ISquare* s = SquareAt(c);
        if (!s || s->IsOcupied()) return false;
    }
    return true;
}

std::vector<ShipData> GridPrematch::GetRandomFullFleet(const std::vector<ShipData>& shipDatas, int* attempts) {
    for (int attempt = 1; attempt <= MAX_ATTEMPTS; ++attempt) {
        std::vector<ShipData> fleet = GetRandomPlacements(shipDatas);
        // An empty request rightly gives an empty fleet on the first try; for any other request an
        // empty list means failure and leads to another attempt.
        if (!fleet.empty() || shipDatas.empty()) {
            if (attempts) *attempts = attempt;
            return fleet;
        }
    }
    if (attempts) *attempts = MAX_ATTEMPTS;
    engine::Log::Error("[GridPrematch.GetRandomFullFleet] ERROR: no legal layout found for the fleet");
    return {};
}

// ---------------------------------------------------------------------------------------------------
// Placed ships

bool GridPrematch::IsPlaced(const ShipPrematch* ship) const {
    for (const auto& ref : _shipsPlacedOnGrid)
        if (ref.Get() == ship) return true;
    return false;
}

// A ship that is to move must first go through RemoveShipFromGrid, or this returns without moving
// it. All placed ships are recoloured, not just the new one, because its arrival can make a
// neighbour invalid and the removal before it can make one valid again.
void GridPrematch::PlaceShipOnGrid(ShipPrematch* ship, const ShipData& targetPosition) {
    if (!ship || IsPlaced(ship)) return;
    _shipsPlacedOnGrid.push_back(ship);
    ship->Initialize(targetPosition, this);
    UpdateOccupiedSquares();
    std::vector<bool> valid = GetShipsPositionIsValidList();
    bool all = true;
    for (size_t i = 0; i < valid.size(); ++i) {
        if (ShipPrematch* s = _shipsPlacedOnGrid[i].Get()) s->UpdateShipColor(valid[i]);
        all = all && valid[i];
    }
    if (PreMatchPanel* panel = PreMatchPanel::Instance()) panel->UpdateReadyButton(all);
}

void GridPrematch::RemoveShipFromGrid(ShipPrematch* ship) {
    for (auto it = _shipsPlacedOnGrid.begin(); it != _shipsPlacedOnGrid.end(); ++it) {
        if (it->Get() != ship) continue;
        _shipsPlacedOnGrid.erase(it);
        UpdateOccupiedSquares();
        return;
    }
}

// Rebuilt from nothing each time because rings may share squares: clearing just the ring of a
// removed ship could free squares that another ship still blocks.
void GridPrematch::UpdateOccupiedSquares() {
    ClearOccupied();
    for (const auto& ref : _shipsPlacedOnGrid)
        if (const ShipPrematch* s = ref.Get())
            SetOccupiedSquares(GetOccupiedCoordinatesByShipData(s->_ShipData, true), false, true);
}

std::vector<bool> GridPrematch::GetShipsPositionIsValidList() const {
    std::vector<ShipData> placed;
    placed.reserve(_shipsPlacedOnGrid.size());
    // A ship that no longer exists still gets an entry, of size 0, so that the results keep the
    // same indexes as _shipsPlacedOnGrid.
    for (const auto& ref : _shipsPlacedOnGrid) placed.push_back(ref ? ref->_ShipData : ShipData(0, {}, {}));
    return GetShipsPositionIsValidList(placed);
}

// Each ship's squares and ring are compared with the bare squares of the ships before it, then its
// own bare squares are recorded. With a ship on (0,0) and (1,0), one starting at (2,1) has (1,0)
// in its ring and both become false; one starting at (3,0) and running RIGHT has a ring from x = 2
// and both stay true. Recording rings as well would forbid two rings from sharing a square.
std::vector<bool> GridPrematch::GetShipsPositionIsValidList(const std::vector<ShipData>& placed) {
    std::array<int, GRID_SIZE * GRID_SIZE> owner;
    owner.fill(-1);
    auto at = [&owner](Vec2Int c) -> int& { return owner[static_cast<size_t>(c.x * GRID_SIZE + c.y)]; };
    std::vector<bool> valid(placed.size(), true);
    for (size_t i = 0; i < placed.size(); ++i) {
        for (Vec2Int c : GetOccupiedCoordinatesByShipData(placed[i], true)) {
            if (!IsInsideGrid(c)) continue;
            if (int j = at(c); j != -1) {
                valid[i] = false;
                valid[static_cast<size_t>(j)] = false;
            }
        }
        for (Vec2Int c : GetOccupiedCoordinatesByShipData(placed[i], false))
            if (IsInsideGrid(c)) at(c) = static_cast<int>(i);
            else valid[i] = false;  // a ship hanging over the edge breaks the rule too
    }
    return valid;
}

// ---------------------------------------------------------------------------------------------------
// Dragging

Vec2Int GridPrematch::PullInside(Vec2Int c, int size, ShipDirection direction) {
    // Only the coordinate along the ship is moved; the other must already be on the board. For
    // size 4, UPWARDS limits y to 6, covering 6 to 9, and DOWNWARDS raises y to at least 3,
    // covering 3 to 0.
    switch (direction) {
        case ShipDirection::UPWARDS: c.y = std::min(c.y, GRID_SIZE - size); break;
        case ShipDirection::DOWNWARDS: c.y = std::max(c.y, size - 1); break;
        case ShipDirection::RIGHT: c.x = std::min(c.x, GRID_SIZE - size); break;
        case ShipDirection::LEFT: c.x = std::max(c.x, size - 1); break;
    }
    return c;
}

SquarePrematch* GridPrematch::TypedSquare(Vec2Int coord) { return dynamic_cast<SquarePrematch*>(SquareAt(coord)); }

SquarePrematch* GridPrematch::GetValidSquareInsideGrid(engine::Vec3 worldPosition, int size, ShipDirection direction) {
    ISquare* nearest = GetSquareFromWorldPosition(worldPosition);
    if (!nearest) return nullptr;
    // The result fits within the edges but may still be occupied; CanBePlacedOnGrid answers that.
    return TypedSquare(PullInside(nearest->GetPosition(), size, direction));
}

// Reads the current flags, so a ship being dragged must have been removed first, or its own
// squares and ring count against it.
bool GridPrematch::CanBePlacedOnGrid(const ShipData& target) {
    return CanPlaceShip(target.originSquare_, target.direction_, target.size_);
}

void GridPrematch::ClearVisiblyOccupiedCoordinates() {
    for (auto& column : Squares())
        for (ISquare* s : column)
            if (auto* sq = dynamic_cast<SquarePrematch*>(s)) sq->SetMarkerVisible(false);
}

void GridPrematch::UpdateVisiblyOccupiedCoordinates(const std::vector<Vec2Int>& coordinates) {
    // The old markers go first, so the new list replaces them and an empty list just clears the
    // board.
    ClearVisiblyOccupiedCoordinates();
    for (Vec2Int c : coordinates)
        if (SquarePrematch* sq = TypedSquare(c)) sq->SetMarkerVisible(true);
}

}  // namespace Kelvast
