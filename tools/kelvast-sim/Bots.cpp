/*
 * Picks shots for a simulated player and fires them by calling the click handler of the chosen
 * square. Each update reduces the board snapshot to what past shots have shown, and both choosers
 * work from that reduced view alone, so unrevealed ships cannot influence a choice. No targeting
 * state is kept between shots: the hunt is worked out again from the hits on the board.
 */
#include "Bots.h"

#include <vector>

#include "engine/Random.h"
#include "match/Grid.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/Square.h"

namespace sim {

using engine::Vec2Int;
using Kelvast::BoardState;
using Kelvast::Grid;

// Matches the exact lower-case text; on false, out keeps its old value.
bool ParseBotKind(const std::string& text, BotKind& out) {
    if (text == "random") {
        out = BotKind::Random;
    } else if (text == "hunt") {
        out = BotKind::Hunt;
    } else {
        return false;
    }
    return true;
}

VisibleBoard VisibleBoard::From(const BoardState& b) {
    VisibleBoard v;
    for (size_t i = 0; i < 100; ++i) {
        v.shot[i] = b.revealed[i];
        // An occupied cell counts only once revealed, which keeps hidden ships out of the view.
        v.hit[i] = b.revealed[i] && b.occupied[i];
    }
    for (const auto& ship : b.ships) {
        if (!ship.sunk) continue;
        for (Vec2Int c : Grid::GetOccupiedCoordinatesByShipData(ship.data, false))
            if (BoardState::OnBoard(c)) v.sunkCell[size_t(BoardState::Index(c))] = true;
    }
    return v;
}

namespace {

std::optional<Vec2Int> PickRandom(const std::vector<Vec2Int>& list) {
    if (list.empty()) return std::nullopt;
    return list[size_t(engine::Random::Range(0, int(list.size())))];
}

bool Shot(const VisibleBoard& b, Vec2Int c) { return b.shot[size_t(BoardState::Index(c))]; }
// A hit on a ship still afloat. The index is not range-checked, so callers test OnBoard first.
bool LiveHit(const VisibleBoard& b, Vec2Int c) {
    auto i = size_t(BoardState::Index(c));
    return b.hit[i] && !b.sunkCell[i];
}

// Water for sure: diagonal to any hit, or next to a wreck.
std::array<bool, 100> KnownWater(const VisibleBoard& b) {
    std::array<bool, 100> water{};
    for (int i = 0; i < 100; ++i) {
        if (!b.hit[size_t(i)]) continue;
        Vec2Int c = BoardState::Coord(i);
        for (Vec2Int n : Grid::GetSurroundingToAPoint(c)) {
            bool diagonal = n.x != c.x && n.y != c.y;
            // This can also mark a wreck's own cells as water, which does no harm because
            // candidate rejects cells already shot.
            if (diagonal || b.sunkCell[size_t(i)]) water[size_t(BoardState::Index(n))] = true;
        }
    }
    return water;
}

}  // namespace

std::optional<Vec2Int> ChooseRandom(const VisibleBoard& b) {
    std::vector<Vec2Int> open;
    for (int i = 0; i < 100; ++i)
        if (!b.shot[size_t(i)]) open.push_back(BoardState::Coord(i));
    return PickRandom(open);
}

std::optional<Vec2Int> ChooseHunt(const VisibleBoard& b) {
    const auto water = KnownWater(b);
    auto candidate = [&](Vec2Int c) {
        return BoardState::OnBoard(c) && !Shot(b, c) && !water[size_t(BoardState::Index(c))];
    };
    // The first live hit in scan order and the hits in line with it.
    for (int i = 0; i < 100; ++i) {
        Vec2Int c = BoardState::Coord(i);
        if (!LiveHit(b, c)) continue;
        std::vector<Vec2Int> options;
        bool horizontal = (BoardState::OnBoard({c.x + 1, c.y}) && LiveHit(b, {c.x + 1, c.y})) ||
                          (BoardState::OnBoard({c.x - 1, c.y}) && LiveHit(b, {c.x - 1, c.y}));
        bool vertical = (BoardState::OnBoard({c.x, c.y + 1}) && LiveHit(b, {c.x, c.y + 1})) ||
                        (BoardState::OnBoard({c.x, c.y - 1}) && LiveHit(b, {c.x, c.y - 1}));
        // Walks from c over live hits to the first cell beyond them. With hits at (3,4) and (4,4),
        // the two horizontal calls reach (5,4) and (2,4), whichever hit came first in the scan.
        auto extend = [&](Vec2Int step) {
            Vec2Int p = c;
            while (BoardState::OnBoard(p) && LiveHit(b, p)) p = p + step;
            if (candidate(p)) options.push_back(p);
        };
        if (horizontal) {
            extend({1, 0});
            extend({-1, 0});
        } else if (vertical) {
            extend({0, 1});
            extend({0, -1});
        } else {
            for (Vec2Int n : Grid::GetSNeigboringToAPoint(c))
                if (candidate(n)) options.push_back(n);
        }
        // If no cell around this hit qualifies, the scan goes on to the next live hit.
        if (!options.empty()) return PickRandom(options);
    }
    std::vector<Vec2Int> open;
    for (int i = 0; i < 100; ++i)
        if (candidate(BoardState::Coord(i))) open.push_back(BoardState::Coord(i));
    // Every unshot cell is presumed water here, so any of them will do; the result is empty only
    // when all 100 are shot.
    if (open.empty()) return ChooseRandom(b);
    return PickRandom(open);
}

void SimBot::Update() {
    Kelvast::LocalPlayer* p = player.Get();
    // Waiting for the attack animation prevents a second click while a shot is still playing out.
    if (!p || !p->PlayingMatch || !p->IsMyTurn() || p->_isAnimatingAttack) return;
    Kelvast::GridPlayer* board = p->_Grid.Get();
    if (!board) return;
    VisibleBoard seen = VisibleBoard::From(board->Snapshot());
    auto target = kind == BotKind::Hunt ? ChooseHunt(seen) : ChooseRandom(seen);
    if (!target) return;
    if (Kelvast::Square* s = board->SquareOf(*target)) s->OnSquareClicked();
}

}  // namespace sim
