#pragma once
// A headless match for tests: the engine with in-memory preferences and a fixed seed, the match graph of
// MatchSetup, and helpers to start a match with chosen fleets and to step until something happens.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "match/AIPlayer.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "data/MatchServices.h"
#include "shell/MatchSetup.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "shell/GameManager.h"

namespace kt {

using Kelvast::ShipData;
using Kelvast::ShipDirection;

inline ShipData Ship(int size, int x, int y, ShipDirection d = ShipDirection::UPWARDS) { return ShipData(size, {x, y}, d); }

// A legal standard fleet, laid out by hand so tests know where every ship is.
//   4: (0,0) RIGHT   3: (0,2) RIGHT, (5,0) UPWARDS   2: (0,4) RIGHT, (3,4) RIGHT, (7,0) UPWARDS
//   1: (9,0) (9,9) (0,9) (5,9)
inline std::vector<ShipData> StandardFleet() {
    return {Ship(4, 0, 0, ShipDirection::RIGHT), Ship(3, 0, 2, ShipDirection::RIGHT), Ship(3, 5, 0),
            Ship(2, 0, 4, ShipDirection::RIGHT), Ship(2, 3, 4, ShipDirection::RIGHT), Ship(2, 7, 0),
            Ship(1, 9, 0), Ship(1, 9, 9), Ship(1, 0, 9), Ship(1, 5, 9)};
}

class MatchTestWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        engine::EngineConfig config;
        config.inMemoryPrefs = true;
        config.seed = 1234;
        eng = std::make_unique<engine::Engine>(config);
        eng->renderEnabled = false;
        Kelvast::DataAccess::ResetRunState();
        Kelvast::MatchServices::ResetToDefaults();
        m = Kelvast::MatchSetup::Build(eng->world());
    }
    void TearDown() override {
        eng.reset();
        Kelvast::DataAccess::ResetRunState();
        Kelvast::MatchServices::ResetToDefaults();
    }

    // Fleets: `localFleet` is the player's own (on the computer's board), `aiFleet` the computer's.
    void StartMatch(std::vector<ShipData> localFleet, std::vector<ShipData> aiFleet) {
        Kelvast::DataAccess::SetLocalPlayerShips(Kelvast::MakeShipDataList(std::move(localFleet)));
        Kelvast::DataAccess::SetAIPlayerShips(Kelvast::MakeShipDataList(std::move(aiFleet)));
        m.matchRoot->SetActive(true);
        Step();  // the match layer starts its match at its first update
    }
    void StartStandardMatch() { StartMatch(StandardFleet(), StandardFleet()); }

    void Step(float dt = 1.f / 30) { eng->Step(dt); }
    void StepSeconds(float seconds, float dt = 1.f / 30) {
        const double until = engine::Time::time() + seconds;
        while (engine::Time::time() < until - 1e-6) eng->Step(dt);
    }
    bool StepUntil(const std::function<bool()>& done, float maxSeconds = 30.f, float dt = 1.f / 30) {
        const double until = engine::Time::time() + maxSeconds;
        while (!done()) {
            if (engine::Time::time() >= until) return false;
            eng->Step(dt);
        }
        return true;
    }

    Kelvast::LocalPlayer& local() { return *m.localPlayer; }
    Kelvast::AIPlayer& ai() { return *m.aiPlayer; }
    // The board the player shoots at (the computer's fleet) and the one the computer shoots at.
    Kelvast::GridPlayer& playerBoard() { return *m.localBoard; }
    Kelvast::GridPlayer& computerBoard() { return *m.aiBoard; }
    Kelvast::Square& P(int x, int y) { return *playerBoard().SquareOf({x, y}); }
    Kelvast::Square& C(int x, int y) { return *computerBoard().SquareOf({x, y}); }

    // The player touches a square and the shot lands.
    bool Shoot(int x, int y) {
        Kelvast::Square& s = P(x, y);
        const int before = local().shotsFired;
        s.OnSquareClicked();
        if (local().shotsFired == before) return false;
        return StepUntil([&] { return s.isRevealed || !local()._isAnimatingAttack; }, 10.f);
    }
    // Keeps the computer from shooting until told otherwise (it thinks for a very long time).
    void HoldComputer() {
        ai()._minThinkingTime = 1000.f;
        ai()._maxThinkingTime = 1000.f;
    }
    int Revealed(Kelvast::GridPlayer& b) { return b.GetRevealedCount(); }

    std::unique_ptr<engine::Engine> eng;
    Kelvast::MatchObjects m;
};

}  // namespace kt
