// The fair opponent: it sees only what the board shows, never fires at a square already shot, sinks
// whole fleets, repeats itself for a seed, takes the certain shots a position offers, and the computer
// takes it up only when the player's switch is on.
#include <gtest/gtest.h>

#include <set>

#include "MatchTestWorld.h"
#include "match/BoardState.h"
#include "match/FairShooter.h"

using Kelvast::BoardState;
using Kelvast::FairShooter;
using Kelvast::SeenSquare;
using Kelvast::ShooterView;
using engine::Vec2Int;

namespace kt {

namespace {

// The standard test fleet turned about the board's centre or mirrored, so that the games differ.
std::vector<ShipData> Transformed(int how) {
    std::vector<ShipData> out;
    for (const ShipData& s : StandardFleet()) {
        ShipData t = s;
        auto step = Kelvast::DirectionStep(s.direction_);
        Vec2Int end = s.originSquare_ + Vec2Int(step.x * (s.size_ - 1), step.y * (s.size_ - 1));
        auto map = [&](Vec2Int c) {
            switch (how) {
                case 1: return Vec2Int(9 - c.x, c.y);
                case 2: return Vec2Int(c.y, c.x);
                case 3: return Vec2Int(9 - c.x, 9 - c.y);
                default: return c;
            }
        };
        Vec2Int a = map(s.originSquare_), b = map(end);
        t.originSquare_ = Vec2Int(std::min(a.x, b.x), std::min(a.y, b.y));
        t.direction_ = a.x != b.x ? ShipDirection::RIGHT : ShipDirection::UPWARDS;
        out.push_back(t);
    }
    return out;
}

// Plays a whole fleet; every target must be unshot. The shots, in order.
std::vector<Vec2Int> PlayOut(const std::vector<ShipData>& fleet, uint64_t seed) {
    BoardState board = BoardState::FromFleet(fleet);
    FairShooter shooter(seed);
    std::vector<Vec2Int> shots;
    size_t keeping = 0;  // decisions that stood on fleets kept from the one before
    while (!Kelvast::AllSunk(board) && shots.size() < 100) {
        auto target = shooter.Choose(ShooterView::Of(board));
        EXPECT_TRUE(target.has_value());
        if (!target) break;
        if (shooter.lastKept() > 0) ++keeping;
        EXPECT_FALSE(board.IsRevealed(*target)) << "fired again at (" << target->x << ", " << target->y << ")";
        Kelvast::FireAt(board, *target);
        shots.push_back(*target);
    }
    EXPECT_TRUE(Kelvast::AllSunk(board));
    EXPECT_GE(keeping, shots.size() / 2) << "the fleets of one decision mostly serve the next";
    return shots;
}

ShooterView ViewOf(std::initializer_list<std::pair<Vec2Int, SeenSquare>> squares) {
    ShooterView v;
    for (auto& [c, s] : squares) v.Set(c, s);
    return v;
}

}  // namespace

TEST(FairShooter, SinksWholeFleetsWithoutRepeatingASquareAndRepeatsItselfForASeed) {
    // This hand-made fleet hugs the edges, far from the layout's odds: it takes the shooter some 75
    // shots where a random fleet takes 54, and a blind sweep of the board up to 100.
    size_t total = 0;
    for (int how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        auto shots = PlayOut(Transformed(how), 42 + how);
        EXPECT_LE(shots.size(), 90u);
        total += shots.size();
        EXPECT_EQ(PlayOut(Transformed(how), 42 + how), shots);
    }
    EXPECT_LE(total, 4 * 80u);
}

TEST(FairShooter, SeesOnlyWhatTheBoardShows) {
    // Two fleets that differ only in where one single-square ship lies, (5, 9) or (7, 7).
    auto a = StandardFleet();
    auto b = a;
    b.back() = Ship(1, 7, 7);
    BoardState boardA = BoardState::FromFleet(a), boardB = BoardState::FromFleet(b);
    // Shots that land alike on both: water in both, and the whole size-4 ship.
    for (Vec2Int c : {Vec2Int(3, 7), Vec2Int(2, 6), Vec2Int(0, 0), Vec2Int(1, 0), Vec2Int(2, 0), Vec2Int(3, 0),
                      Vec2Int(7, 4), Vec2Int(4, 2)}) {
        Kelvast::FireAt(boardA, c);
        Kelvast::FireAt(boardB, c);
    }
    const ShooterView viewA = ShooterView::Of(boardA), viewB = ShooterView::Of(boardB);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(viewA.At(i), viewB.At(i)) << i;
    EXPECT_EQ(viewA.At({1, 0}), SeenSquare::Sunk);
    EXPECT_EQ(viewA.At({4, 1}), SeenSquare::Water) << "the ring of a sunk ship shows as water";
    EXPECT_EQ(viewA.At({5, 9}), SeenSquare::Unknown);
    FairShooter one(7), two(7);
    for (int turn = 0; turn < 5; ++turn) EXPECT_EQ(one.Choose(viewA), two.Choose(viewB));
}

TEST(FairShooter, TakesTheShotsAPositionMakesCertain) {
    const auto W = SeenSquare::Water, H = SeenSquare::Hit, S = SeenSquare::Sunk;
    struct Case {
        const char* what;
        ShooterView view;
        std::set<std::pair<int, int>> expected;
        bool certain;  // the fleets agree that the answer holds a ship
        std::vector<ShooterView> before = {};  // what the shooter was shown first, in order
        std::vector<int> fleet = FairShooter::StandardFleet();
    };
    ShooterView allButOne;
    for (int i = 0; i < 100; ++i) allButOne.Set(BoardState::Coord(i), W);
    allButOne.Set({6, 2}, SeenSquare::Unknown);
    const ShooterView threeHits = ViewOf({{{3, 3}, H}, {{4, 3}, H}, {{5, 3}, H}, {{2, 3}, W}});
    const Case cases[] = {
        // Three hits in a row, water behind them: only the four-square ship is left to hold them.
        {"three hits against water", threeHits, {{6, 3}}, true},
        // The same after watching them land: the fleets that had a ship of two or three there (which
        // would have sunk by now) are gone.
        {"three hits, seen one by one", threeHits, {{6, 3}}, true,
         {ShooterView{}, ViewOf({{{3, 3}, H}}), ViewOf({{{3, 3}, H}, {{4, 3}, H}}),
          ViewOf({{{3, 3}, H}, {{4, 3}, H}, {{5, 3}, H}})}},
        // A hit in the corner with water on one side goes on along the other, or is a single square.
        {"hit in the corner", ViewOf({{{0, 0}, H}, {{1, 0}, W}}), {{0, 1}}, false},
        // Two hits side by side: the ship lies along them.
        {"two hits", ViewOf({{{4, 4}, H}, {{4, 5}, H}}), {{4, 3}, {4, 6}}, false},
        // Two hits one square apart and a single ship of three afloat: it holds both, across the gap.
        {"one ship across a gap", ViewOf({{{2, 1}, H}, {{4, 1}, H}}), {{3, 1}}, true, {}, {3}},
        {"one square left", allButOne, {{6, 2}}, true, {}, {1}},
        // A sunk ship's neighbours are never targets even if not yet shown as water.
        {"beside a wreck", ViewOf({{{0, 0}, S}, {{1, 1}, H}}), {}, false},
    };
    for (const Case& c : cases) {
        FairShooter shooter(3, c.fleet);
        for (const ShooterView& v : c.before) shooter.Choose(v);
        auto t = shooter.Choose(c.view);
        ASSERT_TRUE(t.has_value()) << c.what;
        EXPECT_EQ(c.view.At(*t), SeenSquare::Unknown) << c.what;
        if (!c.expected.empty()) {
            EXPECT_GT(shooter.lastSamples(), 0) << c.what << ": the answer stands on fleets, not on a guess";
            EXPECT_TRUE(c.expected.count({t->x, t->y})) << c.what << ": (" << t->x << ", " << t->y << ")";
            if (c.certain) {
                EXPECT_GT(shooter.lastChance(*t), 0.999) << c.what;
            }
        }
    }
    ShooterView full;
    for (int i = 0; i < 100; ++i) full.Set(BoardState::Coord(i), W);
    FairShooter shooter(3);
    EXPECT_FALSE(shooter.Choose(full).has_value()) << "nothing left to shoot";
}

TEST(FairShooter, ADeadlineCutsTheDrawingShortAndStillAnswers) {
    FairShooter::Settings settings;
    settings.deadlineMs = 1e-6;
    FairShooter shooter(5, settings);
    auto t = shooter.Choose(ShooterView{});
    ASSERT_TRUE(t.has_value());
    EXPECT_LT(shooter.lastAttempts(), settings.samples);
    EXPECT_GT(shooter.lastSamples(), 0);
}

class FairOpponentMatch : public MatchTestWorld {};

TEST_F(FairOpponentMatch, TheSwitchIsStoredOffByDefaultAndTheComputerPlaysFairWhenItIsOn) {
    using Kelvast::FairOpponent;
    EXPECT_FALSE(FairOpponent::IsOn());
    EXPECT_FALSE(engine::Prefs::HasKey(FairOpponent::PP_FairOpponent));
    while (Kelvast::DataAccess::IsInTutorial()) Kelvast::DataAccess::SetNextTutorialProgress();
    StartStandardMatch();
    EXPECT_FALSE(ai().IsFairOpponent());

    m.matchRoot->SetActive(false);
    Step();
    EXPECT_TRUE(FairOpponent::Toggle());
    EXPECT_EQ(engine::Prefs::GetInt(FairOpponent::PP_FairOpponent), 1);
    ai()._fairDrawDeadlineMs = 0;  // the same shots on any machine
    StartStandardMatch();
    ASSERT_TRUE(ai().IsFairOpponent());
    // The player only ever shoots water, so the computer plays until it has sunk the whole fleet.
    bool over = false;
    engine::Subscription s(Kelvast::MatchController::OnMatchOver, [&] { over = true; });
    std::set<int> water;
    for (int i = 0; i < 100; ++i)
        if (!playerBoard().SquareOf(BoardState::Coord(i))->IsOcupied()) water.insert(i);
    ai()._minThinkingTime = ai()._maxThinkingTime = 0.1f;
    const double limit = engine::Time::time() + 3600;
    while (!over && engine::Time::time() < limit) {
        if (local().PlayingMatch && local().IsMyTurn() && !local()._isAnimatingAttack && !water.empty()) {
            P(BoardState::Coord(*water.begin()).x, BoardState::Coord(*water.begin()).y).OnSquareClicked();
            water.erase(water.begin());
        }
        Step(0.1f);
    }
    ASSERT_TRUE(over);
    EXPECT_FALSE(m.controller->LocalWinner);
    EXPECT_EQ(ai().bombsFired, 0);
    EXPECT_LE(ai().shotsFired, 90);  // this hand-made fleet hugs the edges, far from the layout's odds
    EXPECT_FALSE(FairOpponent::Toggle());
}

}  // namespace kt
