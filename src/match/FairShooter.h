#pragma once
// The fair opponent: a shooter that knows only what the board shows it (water, hits, sunk ships with
// their revealed surroundings) and aims where the ships most probably are.
//
// How it decides: it draws a few thousand complete fleets that agree with everything the board shows,
// each weighted by the odds with which the game's own random layout would have produced it (ships in
// fleet order, each at a uniformly chosen legal place among those the ships before it leave free). From
// them it knows, for every unknown square, the chance that a ship lies there; it then looks one shot
// further (what the best next shot would be after a hit and after a miss at each of the likeliest
// squares) and fires where two shots are expected to hit most often.
//
// The fleets of one decision mostly still agree with the board after the shot that followed it: those
// are kept (with their weights) and only the missing ones are drawn anew. Draws that must hold hits
// favour the places on the hits as much as the hits left uncovered need, and are weighed back down.
//
// Plain functions over plain values: no frames, no scene. A shooter is deterministic for its seed and
// the sequence of views it is shown.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"

namespace Kelvast {

struct BoardState;

// What one square of the attacked board shows the shooter.
enum class SeenSquare : uint8_t {
    Unknown = 0,  // not shot yet (or the shot was absorbed by a shield)
    Water = 1,    // shot, or revealed around a sunk ship: no ship there
    Hit = 2,      // a ship cell that was hit; its ship is still afloat
    Sunk = 3,     // a cell of a sunk ship
};

// The board as the shooter sees it. Built from a board only through Of(), which copies what is shown
// and nothing else; the shooter cannot reach the board's hidden ships through it.
class ShooterView {
public:
    ShooterView() = default;
    static ShooterView Of(const BoardState& board);

    // Indexed like the boards (x * 10 + y).
    SeenSquare At(engine::Vec2Int c) const { return squares_[size_t(c.x * 10 + c.y)]; }
    SeenSquare At(int index) const { return squares_[size_t(index)]; }
    // For tests and tools that describe a position by hand.
    void Set(engine::Vec2Int c, SeenSquare s) { squares_[size_t(c.x * 10 + c.y)] = s; }

private:
    std::array<SeenSquare, 100> squares_{};
};

class FairShooter {
public:
    // The standard fleet in layout order.
    static const std::vector<int>& StandardFleet();

    struct Settings {
        int samples = 2000;       // consistent fleets each decision stands on
        int maxAttempts = 4000;   // new draws (accepted or not) per decision, which bounds its time
        int enoughSamples = 1200; // with this many fleets in hand a decision stops drawing ...
        int topUpAttempts = 1500; // ... after this many draws
        int lookahead = 8;        // likeliest squares that get the look one shot further
        // A last guard on the time one decision spends drawing, in milliseconds of a steady clock (0:
        // none). With it the choice depends on the machine's speed; without it a shooter repeats itself
        // exactly.
        double deadlineMs = 0;
        bool keepFleets = true;   // off: every decision draws all its fleets afresh (for comparison)
    };

    explicit FairShooter(uint64_t seed, std::vector<int> fleetSizes = StandardFleet());
    FairShooter(uint64_t seed, Settings settings, std::vector<int> fleetSizes = StandardFleet());
    ~FairShooter();
    FairShooter(const FairShooter&) = delete;
    FairShooter& operator=(const FairShooter&) = delete;

    // The square to fire at, never one the view shows as shot; none when no square is unknown.
    std::optional<engine::Vec2Int> Choose(const ShooterView& view);

    // About the last decision (tools and tests).
    int lastSamples() const { return lastSamples_; }
    int lastAttempts() const { return lastAttempts_; }
    int lastKept() const { return lastKept_; }  // fleets kept from the decision before
    // The chance that a ship lies on a square not yet shot, as the fleets had it (0 when none stood).
    double lastChance(engine::Vec2Int c) const { return lastChance_[size_t(c.x * 10 + c.y)]; }

private:
    struct Kept;
    Settings settings_;
    std::vector<int> fleet_;
    std::unique_ptr<Kept> kept_;
    uint64_t rng_[4];
    int lastSamples_ = 0;
    int lastAttempts_ = 0;
    int lastKept_ = 0;
    std::array<double, 100> lastChance_{};

    void ClearPool();

    uint64_t Next();
    uint64_t Below(uint64_t n);  // uniform in [0, n)
    double Unit();               // uniform in [0, 1)
};

// The player's switch for the fair opponent, kept in the preferences under "FairOpponent" (1 on, 0 off;
// off when missing). The computer reads it when a match is set up, so a change applies from the next
// match. The settings screen's toggle calls Toggle().
struct FairOpponent {
    static constexpr const char* PP_FairOpponent = "FairOpponent";
    static bool IsOn();
    static void Set(bool on);
    static bool Toggle();  // the new value
};

// A plain board resolution of one normal shot, for tools and tests that play without a scene: the square
// is revealed; a hit counts on its ship, and a ship whose every cell is hit sinks and reveals its ring.
// True on a hit. A square already revealed changes nothing and answers false.
bool FireAt(BoardState& board, engine::Vec2Int c);
bool AllSunk(const BoardState& board);

}  // namespace Kelvast
