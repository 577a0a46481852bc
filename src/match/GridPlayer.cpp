/*
 * Builds one side's board from a ship list, keeps the ship objects it creates, and answers
 * questions about squares and ships. Set-up makes the squares first, then the ships, then marks
 * the occupied squares; the ships come from a routine when the board is enabled and directly when
 * it is not. A cached array of typed square pointers, filled when the squares are made, backs the
 * lookups and counts. Most target choices are made on a plain snapshot of that state, and the
 * chosen coordinate is then mapped back to a live square.
 */
#include "match/GridPlayer.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "match/MatchController.h"
#include "engine/tween/Tween.h"
#include "match/Player.h"
#include "match/ShipInGame.h"
#include "match/Square.h"

namespace Kelvast {

using engine::Vec2Int;

void GridPlayer::Awake() {
    if (!_GridTransform) _GridTransform = gameObject()->CreateChild("Squares");
    if (!ShipParentTransform) ShipParentTransform = gameObject()->CreateChild("Ships");
}

void GridPlayer::OnEnable() {
    subscriptions_.Add(MatchController::OnSwitchTurn, [this](Player* p) { OnSwitchTurn(p); });
}

void GridPlayer::OnDisable() { subscriptions_.Clear(); }

engine::Template GridPlayer::DefaultSquareTemplate() const {
    return [](engine::GameObject* parent) {
        engine::GameObject* g = engine::World::Get().Create("Square", parent);
        // The component has to be a Square: OnSquaresCreated casts to that type and stores null
        // for anything else.
        g->AddComponent<Square>();
        return g;
    };
}

// Caches the squares already cast and flattened, so x = 3, y = 7 lands in slot 37. A slot can hold
// null, which the loops over typed_ check for.
void GridPlayer::OnSquaresCreated() {
    SquareArray& all = Squares();
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            typed_[size_t(x * GRID_SIZE + y)] = dynamic_cast<Square*>(all[size_t(x)][size_t(y)]);
}

void GridPlayer::Inizialize(ShipDataList shipsData, Player* player) {
    _shipsData = shipsData;
    _Player = player;
    SetupGrid();
    // Inizialize can be called again while an earlier routine is still waiting for ships; without
    // this stop, two routines would each build a fleet.
    StopRoutine(spawnRoutine_);
    if (isActiveAndEnabled()) {
        spawnRoutine_ = StartRoutine(SpawnShips());
    } else {
        // A board that is not enabled yet cannot run routines: its ships are made at once.
        ShipsInGame.clear();
        if (_shipsData && !_shipsData->empty()) CreateShips();
    }
    // Occupancy is taken from the ship list, not from the ship objects, so it does not depend on
    // the spawn routine having finished.
    if (shipsData) SetOccupiedSquares(*shipsData, true);
}

engine::Routine GridPlayer::SpawnShips() {
    ShipsInGame.clear();
    // Reads the member at each call, so a list that is filled while the routine waits ends the
    // wait.
    auto noShips = [this] { return !_shipsData || _shipsData->empty(); };
    if (noShips()) co_await engine::WaitWhile(noShips);
    CreateShips();
    // The squares have their final places after the layout pass of this frame.
    co_await engine::NextFrame();
    for (auto& ship : ShipsInGame)
        if (ShipInGame* s = ship.Get()) s->UpdateShipPosition();
}

// Prefers the prefab set in the scene and falls back to a bare object with a ShipInGame. A size
// outside 1 to 4 gives an empty template, which CreateShips logs and skips.
engine::Template GridPlayer::ShipTemplate(int size) const {
    const engine::Template* chosen = nullptr;
    switch (size) {
        case 1: chosen = &ShipInGameSize1_prefab; break;
        case 2: chosen = &ShipInGameSize2_prefab; break;
        case 3: chosen = &ShipInGameSize3_prefab; break;
        case 4: chosen = &ShipInGameSize4_prefab; break;
        default: return {};
    }
    if (*chosen) return *chosen;
    return [](engine::GameObject* parent) {
        engine::GameObject* g = engine::World::Get().Create("Ship", parent);
        g->AddComponent<ShipInGame>();
        return g;
    };
}

// Needs a non-null _shipsData, since the loop dereferences it; both callers check that first.
void GridPlayer::CreateShips() {
    engine::GameObject* parent = ShipParentTransform.Get();
    if (!parent) parent = gameObject();
    parent->DestroyChildren();
    ShipsInGame.clear();
    for (const ShipData& data : *_shipsData) {
        engine::Template tmpl = ShipTemplate(data.size_);
        if (!tmpl) {
            engine::Log::Error("[GridPlayer.SpawnShips] ERROR: no ship template for size " + std::to_string(data.size_));
            // A skipped entry leaves no gap: ShipsInGame keeps the list's order but can be
            // shorter, so an index into one need not fit the other.
            continue;
        }
        engine::GameObject* object = world().Instantiate(tmpl, parent);
        ShipInGame* ship = object ? object->GetComponent<ShipInGame>() : nullptr;
        if (!ship) {
            engine::Log::Error("[GridPlayer.SpawnShips] ERROR: the ship template made no ShipInGame");
            continue;
        }
        ship->Initialize(data, this);
        ShipsInGame.push_back(ship);
    }
}

Square* GridPlayer::SquareOf(Vec2Int c) {
    // Off-board coordinates give null, so a caller can pass the neighbours of an edge square
    // unfiltered.
    if (!BoardState::OnBoard(c)) return nullptr;
    // Called for its effect, not its result: the lookup below relies on OnSquaresCreated having
    // filled typed_.
    if (!HasSquares()) Squares();
    // BoardState::Index must number cells the same way as OnSquaresCreated, x first and then y.
    return typed_[size_t(BoardState::Index(c))];
}

ShipInGame* GridPlayer::ShipAt(Vec2Int c) {
    for (auto& ref : ShipsInGame)
        if (ShipInGame* s = ref.Get(); s && s->ItsShipPArt(c)) return s;
    return nullptr;
}

BoardState GridPlayer::Snapshot() {
    BoardState b;
    if (!HasSquares()) Squares();
    // Uses the same index for the cache and the state arrays; an empty slot keeps the defaults of
    // BoardState.
    for (size_t i = 0; i < typed_.size(); ++i) {
        if (const Square* s = typed_[i]) {
            b.revealed[i] = s->isRevealed;
            b.occupied[i] = s->isOccupied;
        }
    }
    b.ships.reserve(ShipsInGame.size());
    for (auto& ref : ShipsInGame)
        if (const ShipInGame* s = ref.Get()) b.ships.push_back({s->_ShipData, s->_PartsHit, s->_Sunk, s->Shielded()});
    return b;
}

// Does not ask for the squares to be made, unlike Snapshot: before they exist the slots are null
// and the count is 0.
int GridPlayer::GetRevealedCount() {
    int n = 0;
    for (const Square* s : typed_) n += (s && s->isRevealed) ? 1 : 0;
    return n;
}

int GridPlayer::GetSunkShips() {
    int n = 0;
    for (auto& ref : ShipsInGame)
        if (const ShipInGame* s = ref.Get(); s && s->_Sunk) ++n;
    return n;
}

bool GridPlayer::AnyUnoccupiedUnreveiled() {
    for (const Square* s : typed_)
        if (s && !s->isOccupied && !s->isRevealed) return true;
    return false;
}

namespace {
// Turns "no candidate" into null, which callers have to handle, as LocalPlayer::TimeOver does.
Square* Pick(GridPlayer& g, std::optional<Vec2Int> c) { return c ? g.SquareOf(*c) : nullptr; }
}  // namespace

Square* GridPlayer::GetRandomUnrevealedSquare() { return Pick(*this, BoardQueries::GetRandomUnrevealedSquare(Snapshot())); }
Square* GridPlayer::GetRandomUnrevealedWater() { return Pick(*this, BoardQueries::GetRandomUnrevealedWater(Snapshot())); }
Square* GridPlayer::GetRandomUnrevealedOccupied() {
    return Pick(*this, BoardQueries::GetRandomUnrevealedOccupied(Snapshot()));
}
// Takes no snapshot, so squares already revealed are not passed to the choice.
Square* GridPlayer::GetRandomTargetBombAttack() { return SquareOf(BoardQueries::GetRandomTargetBombAttack()); }
Square* GridPlayer::GeEficientTargetBombAttack() { return SquareOf(BoardQueries::GeEficientTargetBombAttack(Snapshot())); }

void GridPlayer::Fade(float from, float to, float delay, float duration) {
    auto* group = _CanvasGroup ? _CanvasGroup->GetComponent<engine::VisualGroup>() : nullptr;
    if (!group) return;
    engine::Tween::Fade(group, to, duration).From(from).SetDelay(delay);
}

void GridPlayer::FadeIn() { Fade(0.f, 1.f, 0.8f, 0.7f); }
void GridPlayer::FadeOut() { Fade(1.f, 0.f, 0.4f, 0.7f); }

}  // namespace Kelvast
