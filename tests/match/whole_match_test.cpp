// Whole matches, headless, bot against computer: every behaviour finishes, keeps to its rule on sunk
// ships all match long, and the store records each result; the record chooses the next behaviour; the
// outcome does not depend on the frame length.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>

#include "MatchTestWorld.h"
#include "engine/storage_temp_dir.h"
#include "placement/GridPrematch.h"

using Kelvast::AIMatchBehaviour;
using Kelvast::DataAccess;
using Kelvast::Kelvast_Layer;

namespace kt {

namespace {

struct Outcome {
    bool localWon;
    int localShots, computerShots;
    bool operator==(const Outcome&) const = default;
};

struct Record {
    int played, victories, defeats;
};

Record Stored() {
    return {engine::Prefs::GetInt(DataAccess::MATCH_PLAYED), engine::Prefs::GetInt(DataAccess::VICTORIES),
            engine::Prefs::GetInt(DataAccess::DEFEATS)};
}

int Afloat(Kelvast::GridPlayer& board) {
    int n = 0;
    for (auto& s : board.ShipsInGame) n += s && !s->_Sunk;
    return n;
}

}  // namespace

class WholeMatch : public MatchTestWorld {
protected:
    // One match: the player touches the first unrevealed square in scan order (quick, and the same way
    // every time). `forced` overrides the behaviour the record chose; `everyFrame` runs after each frame.
    Outcome Play(std::optional<AIMatchBehaviour> forced, float dt, const std::function<void()>& everyFrame = {}) {
        EXPECT_TRUE(Kelvast::MatchSetup::DealRandomFleets(*m.placement));
        DataAccess::GenerateNewRandomOpponent();
        bool over = false;
        engine::Subscription s(Kelvast::MatchController::OnMatchOver, [&] { over = true; });
        m.matchRoot->SetActive(true);
        eng->Step(dt);
        if (forced) ai().SetAIBehaviour(*forced);
        const double limit = engine::Time::time() + 3600;
        while (!over && engine::Time::time() < limit) {
            if (local().PlayingMatch && local().IsMyTurn() && !local()._isAnimatingAttack) {
                for (int i = 0; i < 100; ++i) {
                    Kelvast::Square* sq = playerBoard().SquareOf(Kelvast::BoardState::Coord(i));
                    if (!sq->isRevealed) {
                        sq->OnSquareClicked();
                        break;
                    }
                }
            }
            eng->Step(dt);
            if (everyFrame) everyFrame();
        }
        EXPECT_TRUE(over) << "the match did not end";
        return {m.controller->LocalWinner, local().shotsFired, ai().shotsFired};
    }
    // Clears the match layer away before the next match.
    void Leave(float dt) {
        m.matchRoot->SetActive(false);
        eng->Step(dt);
    }
    // The result as the boards and the screen show it, and one more match in the store.
    void ExpectRecorded(const Outcome& o, const Record& before, const char* what) {
        const Record after = Stored();
        EXPECT_EQ(after.played, before.played + 1) << what;
        EXPECT_EQ(after.victories, before.victories + (o.localWon ? 1 : 0)) << what;
        EXPECT_EQ(after.defeats, before.defeats + (o.localWon ? 0 : 1)) << what;
        Kelvast::GridPlayer& lost = o.localWon ? playerBoard() : computerBoard();
        Kelvast::GridPlayer& kept = o.localWon ? computerBoard() : playerBoard();
        EXPECT_EQ(Afloat(lost), 0) << what << ": the loser's fleet is gone";
        EXPECT_GE(Afloat(kept), 1) << what << ": the winner has a ship left";
        EXPECT_EQ(m.gameManager->ActiveLayer(), o.localWon ? Kelvast_Layer::Win : Kelvast_Layer::Lose) << what;
    }
};

TEST_F(WholeMatch, EveryBehaviourKeepsItsRuleAndEachResultIsRecorded) {
    // How far the computer may lead in sunk ships while it has dropped no bomb and its board still has
    // unrevealed water (once water runs out its "water" shots are hits, and a bomb may sink several).
    struct Case {
        AIMatchBehaviour behaviour;
        std::optional<int> maxLead;
        bool bombs;
    };
    const Case cases[] = {
        {AIMatchBehaviour::PassiveRandom, std::nullopt, false},
        {AIMatchBehaviour::PassiveDefeat, 0, false},
        {AIMatchBehaviour::CloseDefeat, 0, true},
        {AIMatchBehaviour::CloseVictory, 1, true},
        {AIMatchBehaviour::SmartBlinded, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const char* name = Kelvast::AIMatchBehaviourName(c.behaviour);
        for (int i = 0; i < 3; ++i) {
            const Record before = Stored();
            int checkedFrames = 0, worstLead = -10;
            auto watch = [&] {
                if (!ai().PlayingMatch || ai().bombsFired > 0 || !computerBoard().AnyUnoccupiedUnreveiled()) return;
                ++checkedFrames;
                worstLead = std::max(worstLead, computerBoard().GetSunkShips() - playerBoard().GetSunkShips());
            };
            const Outcome o = Play(c.behaviour, 0.1f, watch);
            EXPECT_EQ(ai().AIBehaviour(), c.behaviour);
            ExpectRecorded(o, before, name);
            if (c.maxLead) {
                EXPECT_GT(checkedFrames, 0) << name;
                EXPECT_LE(worstLead, *c.maxLead) << name << " match " << i;
            }
            if (!c.bombs) {
                EXPECT_EQ(ai().bombsFired, 0) << name << " never bombs";
            }
            Leave(0.1f);
        }
    }
    EXPECT_EQ(Stored().played, 15);
}

TEST_F(WholeMatch, TheRecordChoosesEachMatchsBehaviour) {
    // Nine wins in nine: the computer plays to win narrowly until the ratio is no longer above 0.9.
    DataAccess::SetMatchPlayed(9);
    DataAccess::SetVictories(9);
    std::vector<AIMatchBehaviour> seen;
    for (int i = 0; i < 4; ++i) {
        const Record before = Stored();
        const AIMatchBehaviour expected = Kelvast::MatchController::CalculateDificulty();
        const Outcome o = Play(std::nullopt, 0.1f);
        EXPECT_EQ(ai().AIBehaviour(), expected) << "match " << i;
        seen.push_back(ai().AIBehaviour());
        ExpectRecorded(o, before, "auto");
        Leave(0.1f);
    }
    EXPECT_EQ(seen.front(), AIMatchBehaviour::CloseVictory);
}

TEST_F(WholeMatch, TheOutcomeDoesNotDependOnTheFrameLength) {
    std::vector<std::vector<Outcome>> runs;
    for (float dt : {1.f / 30, 0.5f}) {
        TearDown();
        SetUp();  // the same seed, a fresh store
        std::vector<Outcome> outcomes;
        for (int b = 0; b < Kelvast::AI_MATCH_BEHAVIOUR_COUNT; ++b) {
            outcomes.push_back(Play(static_cast<AIMatchBehaviour>(b), dt));
            Leave(dt);
        }
        runs.push_back(outcomes);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// The end of a match stores the match played and its victory or defeat in one commit: a kill between
// two commits used to leave matches = victories + defeats + 1.
TEST_F(WholeMatch, TheMatchAndItsResultAreStoredInOneCommit) {
    engine_test::TempDir dir;
    ASSERT_TRUE(engine::Prefs::Open(dir.str()));
    const std::string file = dir / "prefs.sqlite";
    auto onDisk = [&](const char* key) {
        sqlite3* db = nullptr;
        long long value = 0;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value;
    };
    long long playedDuringTheEvent = -1;
    engine::Subscription s(Kelvast::MatchController::OnMatchOver,
                           [&] { playedDuringTheEvent = onDisk(DataAccess::MATCH_PLAYED); });
    Play(std::nullopt, 0.1f);
    EXPECT_EQ(playedDuringTheEvent, 0) << "the match count was committed on its own";
    EXPECT_EQ(onDisk(DataAccess::MATCH_PLAYED), 1);
    EXPECT_EQ(onDisk(DataAccess::VICTORIES) + onDisk(DataAccess::DEFEATS), 1);
    engine::Prefs::UseInMemory();
}

}  // namespace kt
