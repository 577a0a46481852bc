#include "match/FairShooter.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "engine/Prefs.h"
#include "match/BoardState.h"
#include "match/Grid.h"

namespace Kelvast {

using engine::Vec2Int;

namespace {

// A set of board squares, bit x * 10 + y.
struct Mask {
    uint64_t lo = 0, hi = 0;

    constexpr Mask operator&(Mask o) const { return {lo & o.lo, hi & o.hi}; }
    constexpr Mask operator|(Mask o) const { return {lo | o.lo, hi | o.hi}; }
    constexpr Mask Without(Mask o) const { return {lo & ~o.lo, hi & ~o.hi}; }
    Mask& operator|=(Mask o) { return *this = *this | o; }
    constexpr bool Any() const { return (lo | hi) != 0; }
    constexpr bool operator==(const Mask&) const = default;
    int Count() const { return std::popcount(lo) + std::popcount(hi); }
    bool Test(int i) const { return i < 64 ? (lo >> i) & 1u : (hi >> (i - 64)) & 1u; }
    void Set(int i) { (i < 64 ? lo : hi) |= uint64_t{1} << (i < 64 ? i : i - 64); }
    // Bit i of the result is bit i + n of this (0 < n < 64).
    constexpr Mask Down(int n) const { return {(lo >> n) | (hi << (64 - n)), hi >> n}; }
    constexpr Mask Up(int n) const { return {lo << n, (hi << n) | (lo >> (64 - n))}; }
    // Calls f(index) for every square in the set, in index order.
    template <class F>
    void ForEach(F&& f) const {
        for (uint64_t b = lo; b; b &= b - 1) f(std::countr_zero(b));
        for (uint64_t b = hi; b; b &= b - 1) f(64 + std::countr_zero(b));
    }
    // The index of the r-th square of the set (0 <= r < Count()).
    int Nth(int r) const {
        const int inLo = std::popcount(lo);
        uint64_t b = r < inLo ? lo : hi;
        int k = r < inLo ? r : r - inLo;
        // Byte steps first, then bits.
        int base = r < inLo ? 0 : 64;
        for (;;) {
            const int inByte = std::popcount(b & 0xFFu);
            if (k < inByte) break;
            k -= inByte;
            b >>= 8;
            base += 8;
        }
        for (; k > 0; --k) b &= b - 1;
        return base + std::countr_zero(b);
    }
};

constexpr Mask MakeBoard() {
    Mask m;
    m.lo = ~uint64_t{0};
    m.hi = (uint64_t{1} << 36) - 1;
    return m;
}
constexpr Mask BOARD = MakeBoard();

Mask Row(int y) {
    Mask m;
    for (int x = 0; x < 10; ++x) m.Set(x * 10 + y);
    return m;
}

// The set with every square's eight neighbours added.
Mask Dilate(Mask m) {
    static const Mask notTop = BOARD.Without(Row(9)), notBottom = BOARD.Without(Row(0));
    Mask d = m | (m & notTop).Up(1) | (m & notBottom).Down(1);
    return (d | d.Up(10) | d.Down(10)) & BOARD;
}

// Origins (bit i) from which a ship of `size` fits wholly inside `free`: along x (step 10) or along y
// (step 1, staying in its column).
Mask OriginsAlongX(Mask free, int size) {
    Mask o = free;
    for (int k = 1; k < size; ++k) o = o & free.Down(10 * k);
    return o;
}
Mask OriginsAlongY(Mask free, int size) {
    static const std::array<Mask, 5> fits = [] {
        std::array<Mask, 5> f{};
        for (int s = 1; s <= 4; ++s)
            for (int y = 0; y + s <= 10; ++y) f[size_t(s)] |= Row(y);
        return f;
    }();
    Mask o = free & fits[size_t(size)];
    for (int k = 1; k < size; ++k) o = o & free.Down(k);
    return o;
}

struct Placement {
    Mask cells, halo;
};

// Every placement of sizes 1 to 4: [size][0 along x, 1 along y][origin]. A size-1 ship has one
// placement per square (its x entry).
struct PlacementTable {
    Placement at[5][2][100];
    PlacementTable() {
        for (int s = 1; s <= 4; ++s)
            for (int dir = 0; dir < 2; ++dir)
                for (int i = 0; i < 100; ++i) {
                    const int x = i / 10, y = i % 10;
                    Placement p;
                    bool fits = true;
                    for (int k = 0; k < s; ++k) {
                        const int cx = dir == 0 ? x + k : x, cy = dir == 0 ? y : y + k;
                        if (cx > 9 || cy > 9) fits = false;
                        else p.cells.Set(cx * 10 + cy);
                    }
                    if (fits) p.halo = Dilate(p.cells);
                    at[s][dir][i] = p;
                }
    }
};

const PlacementTable& Placements() {
    static const PlacementTable table;
    return table;
}

// The squares 8-connected to `seed` within `set`.
Mask Component(Mask set, int seed) {
    Mask c;
    c.Set(seed);
    for (;;) {
        Mask grown = Dilate(c) & set;
        if (grown == c) return c;
        c = grown;
    }
}

// One straight run of cells as a placement, or none.
std::optional<Placement> AsPlacement(Mask cells) {
    const int n = cells.Count();
    if (n < 1 || n > 4) return std::nullopt;
    const auto& table = Placements();
    int first = -1;
    cells.ForEach([&](int i) {
        if (first < 0) first = i;
    });
    for (int dir = 0; dir < 2; ++dir)
        if (table.at[n][dir][first].cells == cells) return table.at[n][dir][first];
    return std::nullopt;
}

}  // namespace

// The consistent fleets of the last decision: for each, the cells of all its ships together, each
// ship's cells in fleet order, and its weight; and what the board showed then.
struct FairShooter::Kept {
    std::vector<Mask> fleets, ships;
    std::vector<double> weights;
    std::vector<uint32_t> batches;  // the decision that drew it
    uint32_t decisions = 0;
    Mask prevWater, prevHits, prevWrecks;
};

// ---- the view -------------------------------------------------------------------------------------

ShooterView ShooterView::Of(const BoardState& board) {
    // Which ship lies on each square, only to tell a hit from a wreck on the squares already shot.
    std::array<int, 100> shipAt;
    shipAt.fill(-1);
    for (size_t s = 0; s < board.ships.size(); ++s)
        for (Vec2Int c : Grid::GetOccupiedCoordinatesByShipData(board.ships[s].data, false))
            if (BoardState::OnBoard(c)) shipAt[size_t(BoardState::Index(c))] = int(s);
    ShooterView v;
    for (size_t i = 0; i < 100; ++i) {
        if (!board.revealed[i]) continue;
        if (!board.occupied[i] || shipAt[i] < 0) {
            v.squares_[i] = SeenSquare::Water;
        } else {
            v.squares_[i] = board.ships[size_t(shipAt[i])].sunk ? SeenSquare::Sunk : SeenSquare::Hit;
        }
    }
    return v;
}

// ---- the shooter ----------------------------------------------------------------------------------

const std::vector<int>& FairShooter::StandardFleet() {
    static const std::vector<int> fleet = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
    return fleet;
}

FairShooter::FairShooter(uint64_t seed, std::vector<int> fleetSizes)
    : FairShooter(seed, Settings{}, std::move(fleetSizes)) {}

FairShooter::FairShooter(uint64_t seed, Settings settings, std::vector<int> fleetSizes)
    : settings_(settings), fleet_(std::move(fleetSizes)), kept_(std::make_unique<Kept>()) {
    std::erase_if(fleet_, [](int s) { return s < 1 || s > 4; });
    // The pool's room is taken once, so that no decision waits on memory.
    const size_t room = size_t(std::max(0, settings_.samples));
    kept_->fleets.reserve(room);
    kept_->weights.reserve(room);
    kept_->batches.reserve(room);
    kept_->ships.reserve(room * fleet_.size());
    // splitmix64 spreads the seed over the generator's state.
    uint64_t z = seed;
    for (uint64_t& word : rng_) {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t t = z;
        t = (t ^ (t >> 30)) * 0xBF58476D1CE4E5B9ull;
        t = (t ^ (t >> 27)) * 0x94D049BB133111EBull;
        word = t ^ (t >> 31);
    }
}

FairShooter::~FairShooter() = default;

uint64_t FairShooter::Next() {  // xoshiro256**
    const uint64_t result = std::rotl(rng_[1] * 5, 7) * 9;
    const uint64_t t = rng_[1] << 17;
    rng_[2] ^= rng_[0];
    rng_[3] ^= rng_[1];
    rng_[1] ^= rng_[2];
    rng_[0] ^= rng_[3];
    rng_[2] ^= t;
    rng_[3] = std::rotl(rng_[3], 45);
    return result;
}

uint64_t FairShooter::Below(uint64_t n) { return n <= 1 ? 0 : static_cast<uint64_t>(Unit() * double(n)) % n; }

double FairShooter::Unit() { return double(Next() >> 11) * 0x1.0p-53; }

std::optional<Vec2Int> FairShooter::Choose(const ShooterView& view) {
    lastSamples_ = lastAttempts_ = lastKept_ = 0;
    lastChance_.fill(0);
    Mask water, hits, wrecks;
    for (int i = 0; i < 100; ++i) {
        switch (view.At(i)) {
            case SeenSquare::Water: water.Set(i); break;
            case SeenSquare::Hit: hits.Set(i); break;
            case SeenSquare::Sunk: wrecks.Set(i); break;
            case SeenSquare::Unknown: break;
        }
    }
    const Mask shown = water | hits | wrecks;
    const Mask unknown = BOARD.Without(shown);
    if (!unknown.Any()) return std::nullopt;
    const auto& table = Placements();
    const size_t shipCount = fleet_.size();
    Kept& pool = *kept_;

    // The fleets kept from the last decision stand for this one too when the board has only shown more
    // since (a square once shown stays as it was, or a hit becomes part of a wreck): each keeps its
    // weight, and only those that the new squares contradict go.
    const bool refines = !(pool.prevWater.Without(water).Any() || pool.prevHits.Without(hits | wrecks).Any() ||
                           pool.prevWrecks.Without(wrecks).Any());
    pool.prevWater = water;
    pool.prevHits = hits;
    pool.prevWrecks = wrecks;
    if (!refines || !settings_.keepFleets) ClearPool();
    {
        size_t kept = 0;
        const Mask occupied = hits | wrecks;
        for (size_t n = 0; n < pool.weights.size(); ++n) {
            const Mask all = pool.fleets[n];
            const Mask* cells = pool.ships.data() + n * shipCount;
            bool ok = !(all & water).Any() && !occupied.Without(all).Any();
            for (size_t i = 0; ok && i < shipCount; ++i) {
                // A ship wholly shown has sunk and lies exactly on a wreck; one that is not holds none.
                ok = cells[i].Without(shown).Any() ? !(cells[i] & wrecks).Any() : !cells[i].Without(wrecks).Any();
            }
            if (!ok) continue;
            if (kept != n) {
                pool.fleets[kept] = all;
                pool.weights[kept] = pool.weights[n];
                pool.batches[kept] = pool.batches[n];
                std::copy(cells, cells + shipCount, pool.ships.data() + kept * shipCount);
            }
            ++kept;
        }
        pool.fleets.resize(kept);
        pool.weights.resize(kept);
        pool.batches.resize(kept);
        pool.ships.resize(kept * shipCount);
        lastKept_ = int(kept);
    }

    // Sunk ships are known exactly: each 8-connected group of wreck cells is one ship.
    std::array<std::vector<Mask>, 5> sunkOfSize;
    bool consistent = true;
    for (Mask rest = wrecks; rest.Any();) {
        Mask c = Component(rest, rest.Nth(0));
        rest = rest.Without(c);
        if (auto p = AsPlacement(c)) sunkOfSize[size_t(c.Count())].push_back(c);
        else consistent = false;
    }
    std::array<int, 5> shipsOfSize{};
    for (int s : fleet_) ++shipsOfSize[size_t(s)];
    for (int s = 1; s <= 4; ++s)
        if (int(sunkOfSize[size_t(s)].size()) > shipsOfSize[size_t(s)]) consistent = false;

    // Each 8-connected group of hits lies wholly in one ship still afloat (ships never touch); a ship
    // may hold more than one group when unknown squares part them. A ship on hits holds every hit within
    // its ring, and is not all hits (else it would have sunk).
    const Mask nearWreck = Dilate(wrecks);
    const Mask banned = water | nearWreck;
    struct Cover {
        uint32_t groups;  // bit g: hit group g lies in it
        Mask cells, halo;
    };
    std::array<int, 100> groupAt;
    int groups = 0;
    for (Mask rest = hits; rest.Any(); ++groups) {
        if (groups == 32) {  // far more than any fleet could hold
            consistent = false;
            break;
        }
        Mask g = Component(rest, rest.Nth(0));
        rest = rest.Without(g);
        g.ForEach([&](int i) { groupAt[size_t(i)] = groups; });
    }
    std::array<std::vector<Cover>, 5> coversOfSize;
    if (consistent && hits.Any()) {
        for (int s = 1; s <= 4; ++s)
            for (int dir = 0; dir < (s == 1 ? 1 : 2); ++dir)
                for (int i = 0; i < 100; ++i) {
                    const Placement& p = table.at[s][dir][i];
                    const Mask onHits = p.cells & hits;
                    if (!onHits.Any() || (p.cells & banned).Any()) continue;
                    if ((p.halo & hits).Without(p.cells).Any() || !p.cells.Without(hits).Any()) continue;
                    uint32_t held = 0;
                    onHits.ForEach([&](int h) { held |= 1u << groupAt[size_t(h)]; });
                    coversOfSize[size_t(s)].push_back({held, p.cells, p.halo});
                }
    }
    // Ships that hold no hit keep clear of hits, wrecks and water, and of the squares next to them.
    const Mask openWater = BOARD.Without(banned | Dilate(hits));
    const bool nothingShown = !shown.Any();
    const uint32_t allGroups = groups >= 32 ? ~0u : (1u << groups) - 1u;
    // The groups that ships of each size can hold, and how many ships of each size come from each
    // ship on in fleet order (itself included).
    std::array<uint32_t, 5> groupsOfSize{};
    for (int t = 1; t <= 4; ++t)
        for (const Cover& c : coversOfSize[size_t(t)]) groupsOfSize[size_t(t)] |= c.groups;
    std::vector<std::array<int, 5>> shipsOfSizeFrom(shipCount + 1);
    for (size_t i = shipCount; i-- > 0;) {
        shipsOfSizeFrom[i] = shipsOfSizeFrom[i + 1];
        ++shipsOfSizeFrom[i][size_t(fleet_[i])];
    }

    const int attemptsCap = consistent ? settings_.maxAttempts : 0;
    using Clock = std::chrono::steady_clock;
    const bool timed = settings_.deadlineMs > 0;
    const Clock::time_point deadline =
        timed ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double, std::milli>(settings_.deadlineMs))
              : Clock::time_point{};
    std::vector<int> coverChoices;
    coverChoices.reserve(64);
    std::vector<Mask> drawn(shipCount);
    for (int attempt = 0; attempt < attemptsCap && int(pool.weights.size()) < settings_.samples; ++attempt) {
        // With enough fleets in hand, a decision only tops the pool up for a while; the next goes on.
        if (attempt >= settings_.topUpAttempts && int(pool.weights.size()) >= settings_.enoughSamples) break;
        if (timed && (attempt & 31) == 31 && Clock::now() >= deadline) break;
        ++lastAttempts_;
        Mask blocked, all;
        uint32_t covered = 0;
        double weight = 1;
        std::array<int, 5> left = shipsOfSize;
        std::array<uint32_t, 5> sunkUsed{};  // bit j: sunk ship j of that size is placed
        bool dead = false;
        for (size_t ship = 0; ship < shipCount; ++ship) {
            const int s = fleet_[ship];
            const auto& sunk = sunkOfSize[size_t(s)];
            const int sunkLeft = int(sunk.size()) - std::popcount(sunkUsed[size_t(s)]);
            const int shipsLeft = left[size_t(s)]--;

            const Mask open = openWater.Without(blocked);
            const Mask alongX = OriginsAlongX(open, s);
            const Mask alongY = s > 1 ? OriginsAlongY(open, s) : Mask{};
            const int openCount = alongX.Count() + alongY.Count();
            // The layout's own odds: every legal place of this ship is equally likely (on a board that
            // shows nothing yet, the legal places are the open ones).
            const Mask free = BOARD.Without(blocked);
            const int legal = nothingShown ? openCount
                                           : OriginsAlongX(free, s).Count() + (s > 1 ? OriginsAlongY(free, s).Count() : 0);
            coverChoices.clear();
            const auto& covers = coversOfSize[size_t(s)];
            for (size_t c = 0; c < covers.size(); ++c)
                if (!(covered & covers[c].groups) && !(covers[c].cells & blocked).Any()) coverChoices.push_back(int(c));
            // Places on a hit are drawn more often than the layout would, and weighed back down: at least
            // by a fixed factor, and at least as often as the hits left uncovered need among the ships
            // left that could hold them (the last such ship always takes them).
            const int coverCount = int(coverChoices.size());
            double pickCover = 0;
            if (coverCount > 0) {
                constexpr double COVER_BIAS = 12;
                const uint32_t uncovered = allGroups & ~covered;
                int able = 0;
                for (int t = 1; t <= 4; ++t)
                    if (groupsOfSize[size_t(t)] & uncovered) able += shipsOfSizeFrom[ship][size_t(t)];
                const double need = able > 0 ? double(std::popcount(uncovered)) / able : 1;
                const double biased = coverCount * COVER_BIAS / (openCount + coverCount * COVER_BIAS);
                pickCover = openCount == 0 ? 1 : std::max(biased, std::min(need, able == 1 ? 1.0 : 0.95));
            }
            const int afloatTotal = openCount + coverCount;

            double pickSunk = shipsLeft > 0 ? double(sunkLeft) / shipsLeft : 0;
            if (afloatTotal <= 0) {
                if (sunkLeft == 0) {
                    dead = true;
                    break;
                }
                pickSunk = 1;
            }
            if (legal == 0) {
                dead = true;
                break;
            }
            if (sunkLeft > 0 && Unit() < pickSunk) {
                int j = int(Below(uint64_t(sunkLeft)));
                int index = 0;
                for (;; ++index)
                    if (!(sunkUsed[size_t(s)] >> index & 1u) && j-- == 0) break;
                sunkUsed[size_t(s)] |= 1u << index;
                const Mask cells = sunk[size_t(index)];
                blocked |= Dilate(cells);
                all |= cells;
                drawn[ship] = cells;
                weight *= double(sunkLeft) / (pickSunk * legal);
            } else {
                const double r = Unit();
                Mask cells, halo;
                double chance;
                if (r >= pickCover) {
                    const int k = std::min(int((r - pickCover) / (1 - pickCover) * openCount), openCount - 1);
                    const int inX = alongX.Count();
                    const Placement& p =
                        k < inX ? table.at[s][0][alongX.Nth(k)] : table.at[s][1][alongY.Nth(k - inX)];
                    cells = p.cells;
                    halo = p.halo;
                    chance = (1 - pickCover) / openCount;
                } else {
                    const int k = std::min(int(r / pickCover * coverCount), coverCount - 1);
                    const Cover& c = covers[size_t(coverChoices[size_t(k)])];
                    cells = c.cells;
                    halo = c.halo;
                    covered |= c.groups;
                    chance = pickCover / coverCount;
                }
                blocked |= halo;
                all |= cells;
                drawn[ship] = cells;
                weight *= 1.0 / ((1 - pickSunk) * chance * legal);
            }
            // No ship left that could reach the hits still uncovered: this draw cannot be completed.
            if (const uint32_t uncovered = allGroups & ~covered) {
                int able = 0;
                for (int t = 1; t <= 4; ++t)
                    if (groupsOfSize[size_t(t)] & uncovered) able += shipsOfSizeFrom[ship + 1][size_t(t)];
                if (able == 0) {
                    dead = true;
                    break;
                }
            }
        }
        if (dead || covered != allGroups || !(weight > 0) || !std::isfinite(weight)) continue;
        pool.fleets.push_back(all);
        pool.weights.push_back(weight);
        pool.batches.push_back(pool.decisions);
        pool.ships.insert(pool.ships.end(), drawn.begin(), drawn.end());
    }
    lastSamples_ = int(pool.weights.size());

    if (pool.weights.empty()) {
        // Nothing consistent was found (the view contradicts the fleet, or the draws ran out): next to
        // a hit first, else any unknown square away from the wrecks.
        Mask nearHits = Dilate(hits) & unknown;
        Mask pick = nearHits.Any() ? nearHits : unknown.Without(nearWreck);
        if (!pick.Any()) pick = unknown;
        return BoardState::Coord(pick.Nth(int(Below(uint64_t(pick.Count())))));
    }

    ++pool.decisions;
    // Fleets drawn for different decisions came by different odds: each decision's draws are weighed
    // among themselves, and the decisions against each other by how many fleets' worth they hold (the
    // effective count, sum^2 / sum of squares of their weights).
    std::vector<double> balanced = pool.weights;
    {
        const auto [lo, hi] = std::minmax_element(pool.batches.begin(), pool.batches.end());
        const uint32_t first = *lo;
        std::vector<double> sum(*hi - first + 1), squares(*hi - first + 1);
        for (size_t n = 0; n < balanced.size(); ++n) {
            sum[pool.batches[n] - first] += balanced[n];
            squares[pool.batches[n] - first] += balanced[n] * balanced[n];
        }
        for (size_t n = 0; n < balanced.size(); ++n) {
            const size_t b = pool.batches[n] - first;
            balanced[n] *= sum[b] / squares[b];  // (sum^2 / squares) / sum
        }
    }
    std::array<double, 100> chance{};
    double total = 0;
    for (size_t n = 0; n < pool.weights.size(); ++n) {
        const double w = balanced[n];
        total += w;
        (pool.fleets[n] & unknown).ForEach([&](int i) { chance[size_t(i)] += w; });
    }
    for (int i = 0; i < 100; ++i) lastChance_[size_t(i)] = chance[size_t(i)] / total;
    std::vector<int> order;
    unknown.ForEach([&](int i) { order.push_back(i); });
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return chance[size_t(a)] > chance[size_t(b)]; });
    if (chance[size_t(order.front())] >= total * (1 - 1e-12)) return BoardState::Coord(order.front());  // a sure hit

    // One shot further: the chance of a hit now plus that of the best shot after it, hit or miss.
    const size_t look = std::min(order.size(), size_t(std::max(1, settings_.lookahead)));
    int best = order.front();
    double bestScore = -1;
    std::array<double, 100> afterHit;
    for (size_t k = 0; k < look; ++k) {
        const int c = order[k];
        afterHit.fill(0);
        double hitWeight = 0;
        for (size_t n = 0; n < pool.weights.size(); ++n) {
            if (!pool.fleets[n].Test(c)) continue;
            const double w = balanced[n];
            hitWeight += w;
            (pool.fleets[n] & unknown).ForEach([&](int i) { afterHit[size_t(i)] += w; });
        }
        double bestAfterHit = 0, bestAfterMiss = 0;
        unknown.ForEach([&](int i) {
            if (i == c) return;
            bestAfterHit = std::max(bestAfterHit, afterHit[size_t(i)]);
            bestAfterMiss = std::max(bestAfterMiss, chance[size_t(i)] - afterHit[size_t(i)]);
        });
        const double score = hitWeight + bestAfterHit + bestAfterMiss;
        if (score > bestScore * (1 + 1e-12)) {
            bestScore = score;
            best = c;
        }
    }
    return BoardState::Coord(best);
}

void FairShooter::ClearPool() {
    kept_->fleets.clear();
    kept_->weights.clear();
    kept_->batches.clear();
    kept_->ships.clear();
}

// ---- the switch ----------------------------------------------------------------------------------

bool FairOpponent::IsOn() { return engine::Prefs::GetInt(PP_FairOpponent, 0) == 1; }
void FairOpponent::Set(bool on) { engine::Prefs::SetInt(PP_FairOpponent, on ? 1 : 0); }
bool FairOpponent::Toggle() {
    Set(!IsOn());
    return IsOn();
}

// ---- plain board resolution -----------------------------------------------------------------------

bool FireAt(BoardState& board, Vec2Int c) {
    if (!BoardState::OnBoard(c) || board.IsRevealed(c)) return false;
    board.revealed[size_t(BoardState::Index(c))] = true;
    if (!board.IsOccupied(c)) return false;
    for (BoardShip& ship : board.ships) {
        const auto cells = Grid::GetOccupiedCoordinatesByShipData(ship.data, false);
        if (std::find(cells.begin(), cells.end(), c) == cells.end()) continue;
        if (++ship.partsHit >= ship.data.size_ && !ship.sunk) {
            ship.sunk = true;
            for (Vec2Int r : Grid::GetSurroundingShipCoordinates(ship.data))
                if (BoardState::OnBoard(r)) board.revealed[size_t(BoardState::Index(r))] = true;
        }
        return true;
    }
    return true;
}

bool AllSunk(const BoardState& board) {
    return std::all_of(board.ships.begin(), board.ships.end(), [](const BoardShip& s) { return s.sunk; });
}

}  // namespace Kelvast
