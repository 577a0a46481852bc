/*
 * Keeps a board's 10 x 10 array of squares and works out which coordinates a ship covers or
 * borders. The array is built on first use: whatever reads it goes through Squares(), which runs
 * SetupGrid when there is none yet. Marking occupancy is a funnel: ships or ship data become
 * coordinates, coordinates become distinct square pointers, and one last overload sets the flags.
 * A slot stays null when the template made no square, so the loops over the array test each
 * pointer. The geometry functions touch no board state.
 */
#include "match/Grid.h"

#include <limits>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "match/BoardLayout.h"
#include "match/Ship.h"

namespace Kelvast {

using engine::Vec2Int;

namespace {

// The count is not checked against the array's eight slots, so a caller may offer at most eight
// candidates per list.
void AddIfInside(NeighbourList& list, Vec2Int c) {
    if (Grid::IsInsideGrid(c)) list.items[static_cast<size_t>(list.count++)] = c;
}

bool Contains(const std::vector<Vec2Int>& list, Vec2Int c) {
    for (const Vec2Int& v : list)
        if (v == c) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Geometry

bool Grid::IsInsideGrid(Vec2Int p) { return p.x >= 0 && p.x <= 9 && p.y >= 0 && p.y <= 9; }

// With the ring requested this calls GetSurroundingShipCoordinates, which calls back with false;
// that flag is what ends the mutual recursion.
std::vector<Vec2Int> Grid::GetOccupiedCoordinatesByShipData(const ShipData& shipData, bool includeSurrounding) {
    std::vector<Vec2Int> cells;
    // A negative size becomes 0 before the cast below, where it would otherwise turn into a huge
    // reservation.
    const int size = shipData.size_ > 0 ? shipData.size_ : 0;
    // A straight ship of length n clear of the edges has 2n + 6 squares around it, so 14 fits
    // length 4; a longer one just makes the vector grow.
    cells.reserve(static_cast<size_t>(size) + (includeSurrounding ? 14u : 0u));
    const Vec2Int step = DirectionStep(shipData.direction_);
    for (int i = 0; i < size; ++i) cells.push_back(shipData.originSquare_ + step * i);
    if (includeSurrounding) {
        auto ring = GetSurroundingShipCoordinates(shipData);
        cells.insert(cells.end(), ring.begin(), ring.end());
    }
    return cells;
}

std::vector<Vec2Int> Grid::GetSurroundingShipCoordinates(const ShipData& shipData) {
    std::vector<Vec2Int> kept;
    // Cells off the board are dropped first, so the ring surrounds only the part on it. Cells
    // (8,0), (9,0), (10,0) keep the first two and give the ring (7,0), (8,1), (9,1), (7,1).
    for (Vec2Int c : GetOccupiedCoordinatesByShipData(shipData, false))
        if (IsInsideGrid(c)) kept.push_back(c);
    std::vector<Vec2Int> ring;
    ring.reserve(14);
    // Neighbouring cells share neighbours and are neighbours of each other, hence both checks: one
    // keeps the ship out of its own ring, the other keeps out repeats.
    for (Vec2Int c : kept)
        for (Vec2Int n : GetSurroundingToAPoint(c))
            if (!Contains(kept, n) && !Contains(ring, n)) ring.push_back(n);
    return ring;
}

NeighbourList Grid::GetSurroundingToAPoint(Vec2Int c) {
    NeighbourList list;
    AddIfInside(list, {c.x + 1, c.y});
    AddIfInside(list, {c.x - 1, c.y});
    AddIfInside(list, {c.x, c.y + 1});
    AddIfInside(list, {c.x, c.y - 1});
    AddIfInside(list, {c.x + 1, c.y + 1});
    AddIfInside(list, {c.x - 1, c.y + 1});
    AddIfInside(list, {c.x + 1, c.y - 1});
    AddIfInside(list, {c.x - 1, c.y - 1});
    return list;
}

NeighbourList Grid::GetSNeigboringToAPoint(Vec2Int c) {
    NeighbourList list;
    AddIfInside(list, {c.x + 1, c.y});
    AddIfInside(list, {c.x - 1, c.y});
    AddIfInside(list, {c.x, c.y + 1});
    AddIfInside(list, {c.x, c.y - 1});
    return list;
}

// ---------------------------------------------------------------------------------------------------
// The board

void Grid::Start() { SetupGrid(); }

// The reference lasts only until SetupGrid or SetSquares replaces the array, so don't hold it
// across either.
Grid::SquareArray& Grid::Squares() {
    if (!squares_) SetupGrid();
    return *squares_;
}

// Copies the pointers, not the squares, and leaves the squares held before in the scene.
void Grid::SetSquares(const SquareArray& squares) { squares_ = std::make_unique<SquareArray>(squares); }

// On-board coordinates can also give null, when the template made no square there.
ISquare* Grid::SquareAt(Vec2Int c) {
    if (!IsInsideGrid(c)) return nullptr;
    return Squares()[static_cast<size_t>(c.x)][static_cast<size_t>(c.y)];
}

void Grid::SetupGrid() {
    if (!_GridTransform) _GridTransform = gameObject()->CreateChild("Squares");
    engine::GameObject* container = _GridTransform.Get();
    container->DestroyChildren();
    auto fresh = std::make_unique<SquareArray>();
    for (auto& column : *fresh) column.fill(nullptr);
    squares_ = std::move(fresh);  // visible at once: a square may look at its board while initialising

    engine::Template tmpl = _SquarePrefab ? _SquarePrefab : DefaultSquareTemplate();
    for (int y = 0; y < GRID_SIZE; ++y) {
        for (int x = 0; x < GRID_SIZE; ++x) {
            engine::GameObject* object = world().Instantiate(tmpl, container);
            ISquare* square = object ? object->GetComponent<ISquare>() : nullptr;
            if (!square) {
                engine::Log::Error("[Grid.SetupGrid] the square template made no square");
                continue;
            }
            // The square enters the array only after this call, so while initialising it finds its
            // own slot still null.
            square->Initialize({x, y}, this);
            (*squares_)[static_cast<size_t>(x)][static_cast<size_t>(y)] = square;
        }
    }
    // Arranging waits until all the children exist.
    if (auto* layout = container->GetComponent<BoardLayout>()) layout->Arrange();
    OnSquaresCreated();
}

void Grid::SetOccupiedSquares(const std::vector<ShipData>& shipsData, bool restart) {
    std::vector<Vec2Int> coords;
    coords.reserve(shipsData.size() * 4);
    for (const ShipData& s : shipsData) {
        auto cells = GetOccupiedCoordinatesByShipData(s, false);
        coords.insert(coords.end(), cells.begin(), cells.end());
    }
    SetOccupiedSquares(coords, restart, true);
}

void Grid::SetOccupiedSquares(const std::vector<Ship*>& ships, bool restart) {
    std::vector<Vec2Int> coords;
    for (Ship* s : ships) {
        if (!s) continue;
        auto cells = s->GetOccupiedCoordinates();
        coords.insert(coords.end(), cells.begin(), cells.end());
    }
    SetOccupiedSquares(coords, restart, true);
}

void Grid::SetOccupiedSquares(const std::vector<Vec2Int>& squaresCoordinates, bool restart, bool occupied) {
    SquareArray& all = Squares();
    std::vector<ISquare*> list;
    list.reserve(squaresCoordinates.size());
    for (Vec2Int c : squaresCoordinates) {
        if (!IsInsideGrid(c)) continue;
        ISquare* s = all[static_cast<size_t>(c.x)][static_cast<size_t>(c.y)];
        if (!s) continue;
        bool seen = false;
        // Compares pointers linearly, which is cheap for the few cells of a fleet.
        for (ISquare* t : list) seen = seen || t == s;
        if (!seen) list.push_back(s);
    }
    SetOccupiedSquares(list, restart, occupied);
}

void Grid::SetOccupiedSquares(const std::vector<ISquare*>& squares, bool restart, bool occupied) {
    // Clearing must come before marking, or it would wipe the new marks. With restart and an empty
    // list the board simply ends up empty.
    if (restart) ClearOccupied();
    for (ISquare* s : squares)
        if (s) s->SetOcupied(occupied);
}

void Grid::ClearOccupied() {
    for (auto& column : Squares())
        for (ISquare* s : column)
            if (s) s->SetOcupied(false);
}

std::vector<Vec2Int> Grid::GetOccupiedCoordinates() {
    std::vector<Vec2Int> out;
    SquareArray& all = Squares();
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (ISquare* s = all[size_t(x)][size_t(y)]; s && s->IsOcupied()) out.push_back({x, y});
    return out;
}

// Null slots appear neither here nor in GetOccupiedCoordinates, so the two lists together can hold
// fewer than 100 entries.
std::vector<Vec2Int> Grid::GetEmptyCoordinates() {
    std::vector<Vec2Int> out;
    SquareArray& all = Squares();
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (ISquare* s = all[size_t(x)][size_t(y)]; s && !s->IsOcupied()) out.push_back({x, y});
    return out;
}

// There is no distance limit: a point far outside the board still gets its nearest square, so a
// caller that cares must check the range itself.
ISquare* Grid::GetSquareFromWorldPosition(engine::Vec3 p) {
    float best = std::numeric_limits<float>::max();
    ISquare* found = nullptr;
    SquareArray& all = Squares();
    for (int x = 0; x < GRID_SIZE; ++x) {
        for (int y = 0; y < GRID_SIZE; ++y) {
            ISquare* s = all[size_t(x)][size_t(y)];
            if (!s) continue;
            engine::Vec2 w = s->GetWorldPosition();
            float d = engine::Vec3::Distance({w.x, w.y, 0.f}, p);
            if (d < best) {
                best = d;
                found = s;
            }
        }
    }
    return found;
}

}  // namespace Kelvast
