// Headless whole matches and the board queries behind the computer's choices.
//
//   bench_match                       all
//   bench_match --benchmark_filter=Match   whole matches only
#include <benchmark/benchmark.h>

#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "match/AIPlayer.h"
#include "match/BoardState.h"
#include "match/Grid.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "shell/MatchSetup.h"
#include "match/Square.h"
#include "placement/GridPrematch.h"

using namespace Kelvast;

namespace {

// One whole match at a given frame length; the player touches the first unrevealed square in scan order
// (the simulator's bots are in tools/kelvast-sim).
void PlayMatches(benchmark::State& state, float dt, AIMatchBehaviour behaviour) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    config.seed = 7;
    engine::Engine eng(config);
    eng.renderEnabled = false;
    // The run state is static and outlives this engine, so it is reset before the match is built
    // and again at the end, for the next benchmark in the process.
    DataAccess::ResetRunState();
    MatchObjects m = MatchSetup::Build(eng.world());
    bool over = false;
    // The handler writes to a local by reference; over is declared before the subscription and so
    // is destroyed after it.
    engine::Subscription s(MatchController::OnMatchOver, [&] { over = true; });
    int64_t frames = 0;
    for (auto _ : state) {
        // Dealing, choosing an opponent and activating the match are inside the timed loop, so
        // they count towards the time of a match.
        MatchSetup::DealRandomFleets(*m.placement);
        DataAccess::GenerateNewRandomOpponent();
        // Must be cleared before the match starts: the previous one left it true, and the loop
        // below would end at once with no frame played.
        over = false;
        m.matchRoot->SetActive(true);
        eng.Step(dt);
        // Set after activation and the first step, so that it overrides any behaviour chosen
        // during them.
        m.aiPlayer->SetAIBehaviour(behaviour);
        // Only the OnMatchOver handler ends this loop.
        while (!over) {
            LocalPlayer& p = *m.localPlayer;
            // At most one click per step, and none while an attack is still animating or the
            // computer has the turn.
            if (p.PlayingMatch && p.IsMyTurn() && !p._isAnimatingAttack) {
                // With squares 0 to 6 revealed, this clicks square 7 and stops. If every square is
                // revealed, nothing is clicked and the frame simply advances.
                for (int i = 0; i < 100; ++i) {
                    Square* sq = m.localBoard->SquareOf(BoardState::Coord(i));
                    if (!sq->isRevealed) {
                        sq->OnSquareClicked();
                        break;
                    }
                }
            }
            eng.Step(dt);
            // Counts only the steps of play, not the opening step or the closing one after
            // deactivation.
            ++frames;
        }
        // The same objects serve every match, so the root is switched off and stepped once before
        // fleets are dealt again.
        m.matchRoot->SetActive(false);
        eng.Step(dt);
    }
    // A rate counter is divided by the measured time, so 50 matches in 2 s show as 25;
    // frames/match is a plain average, 12,000 frames over 40 matches giving 300.
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames/match"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    DataAccess::ResetRunState();
}

// One whole match per behaviour at the game's own frame of 1/30 s, and at a coarse 250 ms frame.
void BM_Match_Frame30(benchmark::State& state) {
    // The argument is the enum's value, so the DenseRange below relies on the behaviours being
    // numbered from 0 without gaps.
    const auto behaviour = static_cast<AIMatchBehaviour>(state.range(0));
    PlayMatches(state, 1.f / 30, behaviour);
    state.SetLabel(AIMatchBehaviourName(behaviour));
}
// One step here covers 7.5 frames of 1/30 s, so the same game time takes far fewer steps.
void BM_Match_Frame250ms(benchmark::State& state) { PlayMatches(state, 0.25f, AIMatchBehaviour::CloseDefeat); }
BENCHMARK(BM_Match_Frame30)->DenseRange(0, AI_MATCH_BEHAVIOUR_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Match_Frame250ms)->Unit(benchmark::kMillisecond);

// A board half played: a standard fleet, 45 squares shot, two ships hit.
BoardState HalfPlayed() {
    engine::World world;
    auto* placement = world.Create("p")->AddComponent<GridPrematch>();
    // Reseeding on each call, before the fleet is drawn, gives every query benchmark the same
    // board to work on.
    engine::Random::Seed(11);
    BoardState b = BoardState::FromFleet(placement->GetRandomFullFleet(*DataAccess::GetNewShipsList()));
    // Squares are drawn with repeats, and a repeated draw changes nothing, so at most 45 end up
    // revealed.
    for (int i = 0; i < 45; ++i) b.revealed[size_t(engine::Random::Range(0, 100))] = true;
    // The hit counts are set directly, independently of which squares were revealed above; the
    // fleet needs at least four ships for index 3.
    b.ships[0].partsHit = 1;
    b.ships[3].partsHit = 1;
    return b;
}

void BM_Query_RandomUnrevealedSquare(benchmark::State& state) {
    BoardState b = HalfPlayed();
    for (auto _ : state) benchmark::DoNotOptimize(BoardQueries::GetRandomUnrevealedSquare(b));
}
void BM_Query_EfficientBombCentre(benchmark::State& state) {
    BoardState b = HalfPlayed();
    for (auto _ : state) benchmark::DoNotOptimize(BoardQueries::GeEficientTargetBombAttack(b));
}
void BM_Query_WaterTarget(benchmark::State& state) {
    BoardState b = HalfPlayed();
    for (auto _ : state) benchmark::DoNotOptimize(AIRules::GetWaterTarget(b));
}
void BM_Query_Decide(benchmark::State& state) {
    BoardState computer = HalfPlayed(), player = HalfPlayed();
    const auto behaviour = static_cast<AIMatchBehaviour>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(AIRules::Decide(behaviour, computer, player));
    state.SetLabel(AIMatchBehaviourName(behaviour));
}
void BM_Query_Ring(benchmark::State& state) {
    ShipData ship(4, {3, 3}, ShipDirection::RIGHT);
    for (auto _ : state) benchmark::DoNotOptimize(Grid::GetSurroundingShipCoordinates(ship));
}
BENCHMARK(BM_Query_RandomUnrevealedSquare);
BENCHMARK(BM_Query_EfficientBombCentre);
BENCHMARK(BM_Query_WaterTarget);
BENCHMARK(BM_Query_Decide)->DenseRange(0, AI_MATCH_BEHAVIOUR_COUNT - 1);
BENCHMARK(BM_Query_Ring);

// The same queries through a scene board (a snapshot of its 100 squares and 10 ships each time).
void BM_Board_SnapshotAndQuery(benchmark::State& state) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    config.seed = 3;
    engine::Engine eng(config);
    DataAccess::ResetRunState();
    MatchObjects m = MatchSetup::Build(eng.world());
    MatchSetup::DealRandomFleets(*m.placement);
    // The board is activated and stepped once before timing. No square is clicked, so these
    // queries see a freshly dealt board, not a half played one.
    m.matchRoot->SetActive(true);
    eng.Step(1.f / 30);
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        switch (which) {
            case 0: benchmark::DoNotOptimize(m.aiBoard->Snapshot()); break;
            case 1: benchmark::DoNotOptimize(m.aiBoard->GetRevealedCount()); break;
            case 2: benchmark::DoNotOptimize(m.aiBoard->GetSunkShips()); break;
            case 3: benchmark::DoNotOptimize(m.aiBoard->GetRandomUnrevealedSquare()); break;
            default: benchmark::DoNotOptimize(m.aiBoard->GeEficientTargetBombAttack()); break;
        }
    }
    // Indexed by the same argument as the switch, where 4 falls to default; a new query needs a
    // case, a name in the same position and a wider DenseRange.
    static const char* const names[] = {"Snapshot", "GetRevealedCount", "GetSunkShips", "GetRandomUnrevealedSquare",
                                        "GeEficientTargetBombAttack"};
    state.SetLabel(names[which]);
    DataAccess::ResetRunState();
}
BENCHMARK(BM_Board_SnapshotAndQuery)->DenseRange(0, 4);

void BM_Fleet_RandomFull(benchmark::State& state) {
    engine::World world;
    auto* placement = world.Create("p")->AddComponent<GridPrematch>();
    // Copied once outside the loop, so only the drawing of fleets is timed.
    auto sizes = *DataAccess::GetNewShipsList();
    // The generator is not reseeded between iterations, so the figure averages over different
    // layouts.
    for (auto _ : state) benchmark::DoNotOptimize(placement->GetRandomFullFleet(sizes));
}
BENCHMARK(BM_Fleet_RandomFull);

}  // namespace
