// Turns, shots, sinkings and the end of a match, played headless through the real components.
#include <gtest/gtest.h>

#include "MatchTestWorld.h"
#include "match/ShipCounts.h"

using engine::Vec2Int;
using Kelvast::AIMatchBehaviour;
using Kelvast::DataAccess;
using Kelvast::Kelvast_Layer;
using Kelvast::MatchController;

namespace kt {

// Plays matches by touching squares, or by calling into players and ships directly, then steps
// simulated time until a condition holds. P squares lie on the player's board, where the
// computer's ships are, and C squares on the computer's board, where the player's own ships are.
// Turn changes are observed through the controller's static OnSwitchTurn and OnEndTurn events,
// while the stored record and tutorial progress go through DataAccess and Prefs. Stored values and
// turn durations must be set before the match starts, because the start already uses them.
class MatchFlow : public MatchTestWorld {};

TEST_F(MatchFlow, TheLocalPlayerOpensAndAFreshInstallMeetsCloseDefeat) {
    int switches = 0;
    // Subscribed before the start, so an announcement made while the match is being set up would
    // be counted too.
    engine::Subscription s(MatchController::OnSwitchTurn, [&](Kelvast::Player*) { ++switches; });
    StartStandardMatch();
    EXPECT_TRUE(local().IsMyTurn());
    EXPECT_FALSE(ai().IsMyTurn());
    EXPECT_EQ(m.controller->currentTurnPlayer.Get(), &local());
    EXPECT_EQ(ai().AIBehaviour(), AIMatchBehaviour::CloseDefeat);
    EXPECT_EQ(switches, 0) << "the first turn is not announced";
    EXPECT_TRUE(DataAccess::OpponentInfo().has_value()) << "an opponent is generated when none exists";
    EXPECT_EQ(ai()._User->Name, DataAccess::OpponentInfo()->Name);
    // Each board holds the other side's fleet: the player's board has the computer's ships.
    EXPECT_EQ(playerBoard()._Player.Get(), &local());
    EXPECT_EQ(playerBoard().ShipsInGame.size(), 10u);
    // One 4, two 3s, three 2s and four 1s cover 4 + 6 + 6 + 4 = 20 squares.
    EXPECT_EQ(computerBoard().GetOccupiedCoordinates().size(), 20u);
}

TEST_F(MatchFlow, AMissEndsTheTurnOneSecondAfterLandingThenTheComputerPlays) {
    HoldComputer();
    StartStandardMatch();
    // A negative time means "not yet"; the wait below ends once ended reaches 0 or more.
    double landed = -1, ended = -1;
    engine::Subscription e(MatchController::OnEndTurn, [&](Kelvast::Player* p) {
        // The event fires for either side, so without this filter the end of a computer turn could
        // overwrite the time.
        if (p == &local()) ended = engine::Time::time();
    });
    P(5, 5).OnSquareClicked();
    ASSERT_TRUE(StepUntil([&] { return P(5, 5).isRevealed; }));
    landed = engine::Time::time();
    ASSERT_TRUE(StepUntil([&] { return ended >= 0; }));
    // Time moves in whole steps, so the delay cannot be matched exactly; 1.5 / 30 accepts 0.95 to
    // 1.05 seconds.
    EXPECT_NEAR(ended - landed, 1.0, 1.5 / 30);
    ASSERT_TRUE(StepUntil([&] { return ai().IsMyTurn(); }));
    EXPECT_FALSE(local().IsMyTurn());
    EXPECT_EQ(m.controller->currentTurnPlayer.Get(), &ai());
}

TEST_F(MatchFlow, AHitGivesAnotherShotWithTheFullTurnTime) {
    DataAccess::SetNextTutorialProgress();
    for (int i = 0; i < 3; ++i) DataAccess::SetNextTutorialProgress();  // past the tutorial: the timer runs
    StartStandardMatch();
    StepSeconds(1.f);
    EXPECT_LT(local().currentTurnTime, local().turnDuration);
    P(9, 0).OnSquareClicked();
    // Cuts the clock down while the shot is in the air, so a nearly full clock after the landing
    // can only come from a refill.
    local().currentTurnTime = 1.f;
    ASSERT_TRUE(StepUntil([&] { return P(9, 0).isRevealed; }));
    EXPECT_TRUE(local().IsMyTurn());
    EXPECT_FALSE(local()._isAnimatingAttack);
    EXPECT_NEAR(local().currentTurnTime, local().turnDuration, 0.1f);
}

TEST_F(MatchFlow, ASecondTouchWhileTheShotFliesDoesNothing) {
    HoldComputer();
    StartStandardMatch();
    P(5, 5).OnSquareClicked();
    P(6, 6).OnSquareClicked();
    // No step has run since the touches, so the count rises at launch: 1 means the first touch was
    // taken and the second refused.
    EXPECT_EQ(local().shotsFired, 1);
    ASSERT_TRUE(StepUntil([&] { return P(5, 5).isRevealed; }));
    // Steps on past the landing, but within the one second before the turn ends, to catch a touch
    // that was queued instead of dropped.
    StepSeconds(0.5f);
    EXPECT_FALSE(P(6, 6).isRevealed);
}

TEST_F(MatchFlow, TouchingOwnShipsDoesNothingUnlessAShieldIsArmed) {
    HoldComputer();
    StartStandardMatch();
    Kelvast::ShipInGame* own = computerBoard().ShipAt({0, 0});
    ASSERT_NE(own, nullptr);
    // With no shield armed this call must change nothing and must not cost the turn either.
    own->SetShield();
    EXPECT_FALSE(own->Shielded());
    EXPECT_TRUE(local().IsMyTurn());

    local().UsePowerUp(Kelvast::AttackType::SHIELD);
    own->SetShield();
    EXPECT_TRUE(own->Shielded());
    EXPECT_FALSE(local().IsMyTurn()) << "placing the shield ends the turn";
    ASSERT_TRUE(StepUntil([&] { return ai().IsMyTurn(); }));
    // The whole fleet is checked, not only the shielded ship, because a waiting flag left on
    // another ship would outlast the power-up.
    for (auto& ref : computerBoard().ShipsInGame) EXPECT_FALSE(ref->_WaitingForShield);
}

TEST_F(MatchFlow, RemainingShipsIconsFollowTheComputersSunkShipsOnly) {
    StartStandardMatch();
    Kelvast::ShipCounts& counts = *m.shipCounts;
    std::vector<int> sizes;
    for (auto& c : counts.shipCounts) sizes.push_back(c.size);
    // Icons run from large to small: index 0 is the 4, 1 and 2 are the 3s, 3 to 5 the 2s and 6 to
    // 9 the 1s.
    EXPECT_EQ(sizes, (std::vector<int>{4, 3, 3, 2, 2, 2, 1, 1, 1, 1}));
    // The squares are revealed directly instead of being shot at, so the icons must follow without
    // any step in between.
    P(7, 0).RevealSquare(false);
    P(7, 1).RevealSquare(false);  // the computer's third size-2 ship in fleet order
    EXPECT_TRUE(counts.shipCounts[3].sunk) << "the first size-2 icon greys, whichever ship sank";
    EXPECT_FALSE(counts.shipCounts[4].sunk);
    C(9, 0).RevealSquare(false);  // one of the player's own ships
    for (size_t i = 6; i < 10; ++i) EXPECT_FALSE(counts.shipCounts[i].sunk);
}

TEST_F(MatchFlow, ATimeOutWithABombArmedDropsItOnAnInnerSquareAndEndsTheTurnTwoSecondsLater) {
    for (int i = 0; i < 4; ++i) DataAccess::SetNextTutorialProgress();
    HoldComputer();
    // Short enough for the turn to run out by itself; it has to be set before the start to apply
    // to the first turn.
    local().turnDuration = 0.5f;
    StartStandardMatch();
    local().UsePowerUp(Kelvast::AttackType::ATOMIC);
    double ended = -1;
    engine::Subscription e(MatchController::OnEndTurn, [&](Kelvast::Player*) { ended = engine::Time::time(); });
    ASSERT_TRUE(StepUntil([&] { return Revealed(playerBoard()) > 0; }));
    const double landed = engine::Time::time();
    // A bomb covers the 3 by 3 block around its centre. Only an inner centre keeps all 9 squares
    // on the board; an edge would leave 6 and a corner 4.
    EXPECT_GE(Revealed(playerBoard()), 9);
    EXPECT_FALSE(local()._bombSelectionActive);
    ASSERT_TRUE(StepUntil([&] { return ended >= 0; }));
    // A bomb holds the turn for two seconds after landing, where a single missed shot holds it for
    // one.
    EXPECT_NEAR(ended - landed, 2.0, 1.5 / 30);
}

TEST_F(MatchFlow, ZeroTurnDurationShowsAnEmptyBarAndTimesOutAtOnce) {
    for (int i = 0; i < 4; ++i) DataAccess::SetNextTutorialProgress();
    HoldComputer();
    local().turnDuration = 0.f;
    StartStandardMatch();
    EXPECT_EQ(local().shotsFired, 1) << "the automatic shot goes at once";
    // Dividing the time left by a duration of 0 would give 0 / 0, which is NaN and compares
    // unequal to 0, so this needs a real zero.
    EXPECT_EQ(local().timerFill, 0.f);
    local().turnDuration = 30.f;
}

TEST_F(MatchFlow, SwitchTurnWithoutACurrentPlayerGivesTheTurnToTheLocalPlayer) {
    Kelvast::Player* got = nullptr;
    engine::Subscription s(MatchController::OnSwitchTurn, [&](Kelvast::Player* p) { got = p; });
    // The local player held the turn until now, so an ordinary switch would pick the computer.
    // With the reference empty, the local player must be picked instead.
    m.controller->currentTurnPlayer.Reset();
    m.controller->SwitchTurn();
    EXPECT_EQ(got, &local());
}

TEST_F(MatchFlow, TheLastHitShowsTheResultAtOnceAndNoTurnFollows) {
    HoldComputer();
    StartMatch(StandardFleet(), {Ship(1, 4, 4), Ship(1, 7, 7)});
    int switches = 0;
    engine::Subscription s(MatchController::OnSwitchTurn, [&](Kelvast::Player*) { ++switches; });
    // Sinking the first of two ships keeps the turn, so the next touch can finish the match
    // without a switch.
    ASSERT_TRUE(Shoot(4, 4));
    EXPECT_TRUE(local().IsMyTurn());
    P(7, 7).OnSquareClicked();
    ASSERT_TRUE(StepUntil([&] { return !local().PlayingMatch; }));
    EXPECT_EQ(m.gameManager->ActiveLayer(), Kelvast_Layer::Win);
    EXPECT_TRUE(m.controller->LocalWinner);
    EXPECT_FALSE(ai().PlayingMatch);
    // Ending the turn after the match is over must have no effect; the 5 seconds that follow
    // outlast the usual one-second handover.
    local().EndTurn();
    StepSeconds(5.f);
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(engine::Prefs::GetInt(DataAccess::MATCH_PLAYED), 1);
    EXPECT_EQ(engine::Prefs::GetInt(DataAccess::VICTORIES), 1);
    // Checks for the key itself, because reading a count of 0 would not show whether a defeat had
    // been written.
    EXPECT_FALSE(engine::Prefs::HasKey(DataAccess::DEFEATS));
    EXPECT_EQ(Kelvast::MatchServices::RecordedSounds().back().clip, "Sounds/winClip");
}

TEST_F(MatchFlow, TheComputerDoesNotShootAgainAfterTheHitThatWinsTheMatch) {
    // Equal limits leave no spread, so the computer always thinks for 0.2 seconds.
    ai()._minThinkingTime = ai()._maxThinkingTime = 0.2f;
    StartMatch({Ship(1, 2, 2)}, StandardFleet());
    // Set after the start, because the start chooses a behaviour from the record and would replace
    // this one.
    ai().SetAIBehaviour(AIMatchBehaviour::CloseVictory);  // level at 0 : 0, so a certain hit
    ASSERT_TRUE(Shoot(5, 5));                             // the player misses
    // Opened before the computer starts thinking, since the count below expects its single round
    // to be captured.
    engine::LogCapture log;
    ASSERT_TRUE(StepUntil([&] { return !ai().PlayingMatch; }));
    EXPECT_EQ(m.gameManager->ActiveLayer(), Kelvast_Layer::Lose);
    EXPECT_FALSE(m.controller->LocalWinner);
    const int shots = ai().shotsFired;
    // Ten seconds is fifty times the thinking time, ample for a wrongly scheduled second shot to
    // appear.
    StepSeconds(10.f);
    EXPECT_EQ(ai().shotsFired, shots);
    EXPECT_EQ(shots, 1);
    int thoughts = 0;
    for (const auto& e : log.Entries()) thoughts += e.text.find("CurrentBehaviour: ") != std::string::npos;
    EXPECT_EQ(thoughts, 1) << "the winning hit is not followed by another round of thinking";
    EXPECT_EQ(engine::Prefs::GetInt(DataAccess::DEFEATS), 1);
}

TEST_F(MatchFlow, IdentifiersOutsideTheCataloguesPlayAsItemZero) {
    // A store written by another build, and an opponent drawn from a larger catalogue.
    engine::Prefs::SetInt(DataAccess::PP_Avatar, 77);
    // A negative number and one that is too large cover both ends of the range. They are stored
    // before the start, when the local user is set up.
    engine::Prefs::SetInt(DataAccess::PP_Ship, -5);
    engine::LogCapture log;
    StartStandardMatch();
    const Kelvast::AvatarInfo* avatar0 = DataAccess::AvatarItemAt(0);
    const Kelvast::ShipInfo* ship0 = DataAccess::ShipItemAt(0);
    ASSERT_TRUE(avatar0 && ship0);
    EXPECT_EQ(local()._User->AvatarID, 0);
    EXPECT_EQ(local()._User->AvatarShipID, 0);
    EXPECT_EQ(local()._avatarSprite, avatar0->Sprite);
    EXPECT_EQ(local()._ShipAvatarSprite, ship0->Sprite);
    ai().Initialize(DataAccess::LocalPlayerShips(), Kelvast::UserInfo("Stranger", 1000, 1000));
    EXPECT_EQ(ai()._avatarSprite, avatar0->Sprite);
    EXPECT_EQ(ai()._ShipAvatarSprite, ship0->Sprite);
    // Two bad identifiers for the player and two for the opponent give 2 + 2 = 4 warnings;
    // repeated lookups may add more.
    EXPECT_GE(log.Count(engine::LogLevel::Warning), 4);
    // The match plays on: the player's aircraft is that of ship skin 0.
    EXPECT_TRUE(Shoot(5, 5));
    EXPECT_TRUE(P(5, 5).isRevealed);
}

TEST_F(MatchFlow, AComputerBombIsAbsorbedByAShieldThatThenFallsAndNeverGivesAnotherShot) {
    HoldComputer();
    // Around the centre (5,5): a shielded 2 at (4,4)-(4,5) and an unshielded 1 at (6,6).
    StartMatch({Ship(2, 4, 4), Ship(1, 6, 6), Ship(1, 0, 0)}, StandardFleet());
    ASSERT_TRUE(Shoot(5, 5));
    ASSERT_TRUE(StepUntil([&] { return ai().IsMyTurn(); }));
    Kelvast::ShipInGame* shielded = computerBoard().ShipAt({4, 4});
    Kelvast::ShipInGame* open = computerBoard().ShipAt({6, 6});
    // Sets the shield state directly, without arming the power-up or spending a turn as SetShield
    // would.
    shielded->SetShielded(true);
    int aiTurnsEnded = 0;
    engine::Subscription e(MatchController::OnEndTurn, [&](Kelvast::Player* p) { aiTurnsEnded += p == &ai(); });
    ai().MakeAttack(&C(5, 5), true);
    ASSERT_TRUE(StepUntil([&] { return open->_Sunk; }));
    EXPECT_FALSE(shielded->Shielded());
    EXPECT_FALSE(C(4, 4).isRevealed);
    EXPECT_FALSE(C(4, 5).isRevealed);
    // Both squares of this ship lie inside the blast, yet one shield covers them both: neither is
    // revealed and no part is hit.
    EXPECT_EQ(shielded->_PartsHit, 0);
    ASSERT_TRUE(StepUntil([&] { return aiTurnsEnded == 1; }));
    EXPECT_EQ(ai().shotsFired, 1) << "a bomb never gives another shot, even when it sinks";
}

// Needs no scene, because the choice rests on the stored record alone.
TEST(MatchDifficulty, TheRecordChoosesTheBehaviour) {
    engine::Prefs::UseInMemory();
    struct Case {
        int played, victories;
        AIMatchBehaviour expected;
    };
    // The share of wins must exceed 0.9: 9 of 10 is exactly 0.9 and gives CloseDefeat, while 10 of
    // 11 is about 0.909 and gives CloseVictory. One match is too few, so 1 of 1 differs from 2 of
    // 2, and 0 of 0 must not trip over a division.
    const std::vector<Case> cases = {
        {0, 0, AIMatchBehaviour::CloseDefeat},  {1, 1, AIMatchBehaviour::CloseDefeat},
        {2, 2, AIMatchBehaviour::CloseVictory}, {10, 9, AIMatchBehaviour::CloseDefeat},
        {10, 10, AIMatchBehaviour::CloseVictory}, {11, 10, AIMatchBehaviour::CloseVictory},
        {5, 0, AIMatchBehaviour::CloseDefeat},
    };
    for (const Case& c : cases) {
        DataAccess::SetMatchPlayed(c.played);
        DataAccess::SetVictories(c.victories);
        EXPECT_EQ(MatchController::CalculateDificulty(), c.expected) << c.victories << " of " << c.played;
    }
}

}  // namespace kt
