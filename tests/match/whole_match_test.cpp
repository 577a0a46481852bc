// Whole matches, headless, bot against computer: every behaviour finishes and is recorded, and the
// outcome does not depend on the frame length.
#include <gtest/gtest.h>

#include "MatchTestWorld.h"
#include "placement/GridPrematch.h"

using Kelvast::AIMatchBehaviour;
using Kelvast::DataAccess;

namespace kt {

namespace {

// The player's touch: the first unrevealed square in scan order, which plays a whole match quickly
// and the same way every time.
struct Outcome {
    bool localWon;
    int localShots, computerShots;
    bool operator==(const Outcome&) const = default;
};

}  // namespace

class WholeMatch : public MatchTestWorld {
protected:
    Outcome Play(AIMatchBehaviour behaviour, float dt) {
        EXPECT_TRUE(Kelvast::MatchSetup::DealRandomFleets(*m.placement));
        DataAccess::GenerateNewRandomOpponent();
        bool over = false;
        engine::Subscription s(Kelvast::MatchController::OnMatchOver, [&] { over = true; });
        m.matchRoot->SetActive(true);
        eng->Step(dt);
        ai().SetAIBehaviour(behaviour);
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
        }
        EXPECT_TRUE(over) << "the match did not end";
        Outcome o{m.controller->LocalWinner, local().shotsFired, ai().shotsFired};
        m.matchRoot->SetActive(false);
        eng->Step(dt);
        return o;
    }
};

TEST_F(WholeMatch, EveryBehaviourPlaysMatchesToTheEndAndTheStoreCountsThem) {
    int played = 0, won = 0;
    for (int b = 0; b < Kelvast::AI_MATCH_BEHAVIOUR_COUNT; ++b) {
        for (int i = 0; i < 2; ++i) {
            Outcome o = Play(static_cast<AIMatchBehaviour>(b), 0.1f);
            ++played;
            won += o.localWon ? 1 : 0;
            EXPECT_EQ(engine::Prefs::GetInt("aib3qiou287fi2jef2e"), played) << Kelvast::AIMatchBehaviourName(static_cast<AIMatchBehaviour>(b));
            EXPECT_EQ(engine::Prefs::GetInt("valci4uno2quncalsi7389o2u"), won);
            EXPECT_EQ(engine::Prefs::GetInt("acrluich29o8h1pendoiusdfgsda082"), played - won);
        }
    }
}

TEST_F(WholeMatch, TheOutcomeDoesNotDependOnTheFrameLength) {
    std::vector<std::vector<Outcome>> runs;
    for (float dt : {1.f / 30, 0.5f}) {
        TearDown();
        SetUp();  // the same seed, a fresh store
        std::vector<Outcome> outcomes;
        for (int b = 0; b < Kelvast::AI_MATCH_BEHAVIOUR_COUNT; ++b)
            outcomes.push_back(Play(static_cast<AIMatchBehaviour>(b), dt));
        runs.push_back(outcomes);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace kt
