// The tutorial over a headless match: what each step lets the player touch and pay, the turn timer
// standing still while it runs, the stored progress moving on once per step, the step overlays' intro
// and exit, resuming at a stored step, and the whole game agreeing on whether the tutorial runs.
#include <map>

#include "MatchTestWorld.h"
#include "engine/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "localization/Localization.h"
#include "match/PowerUp.h"
#include "match/Tutorial.h"
#include "match/TutorialStepAnimation.h"

using namespace Kelvast;

namespace {

constexpr AttackType POWER_UPS[] = {AttackType::ATOMIC, AttackType::SHIELD, AttackType::RADAR};

class TutorialMatch : public kt::MatchTestWorld {
protected:
    void SetUp() override {
        MatchTestWorld::SetUp();
        PowerUp::IsServiceInitialized() = [] { return true; };
        engine::World::BuildScope scope(eng->world());
        engine::GameObject* panel = eng->world().Create("PowerUps", m.matchRoot.Get());
        for (AttackType t : POWER_UPS) {
            engine::GameObject* g = eng->world().Create(AttackTypeName(t), panel);
            auto* p = g->AddComponent<PowerUp>();
            p->_Kelvast_AttackType = t;
            p->button = g->AddComponent<engine::Button>();
            p->_PriceText = eng->world().Create("Price", g)->AddComponent<engine::Text>();
            p->_GlowEffect = eng->world().Create("Glow", g);
            p->_CoinFrame = eng->world().Create("Frame", g);
            buttons[t] = p;
        }
    }
    void TearDown() override {
        PowerUp::IsServiceInitialized() = [] { return false; };
        MatchTestWorld::TearDown();
    }
    void WithTutorial() { tutorial = MatchSetup::AddTutorial(eng->world(), m); }
    void StartAt(int progress) {
        engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, progress);
        HoldComputer();
        m.gameManager->SetActiveLayer(Kelvast_Layer::Game);
        StartStandardMatch();
        StepSeconds(0.1f);
    }
    void Press(AttackType t) {
        engine::PointerEventData d;
        buttons[t]->button->OnPointerClick(d);
    }
    bool Shown(AttackType t) { return engine::VisualGroup::EffectiveBlocksRaycasts(buttons[t]->gameObject()); }
    // Whether a touch on an open inner square of the enemy board is taken (a shot goes).
    bool SquareTakesTouch() {
        const int before = local().shotsFired;
        P(5, 5).OnSquareClicked();
        return local().shotsFired > before;
    }
    // The turn time of the local player over one second of choosing.
    bool TimerRuns() {
        const float before = local().currentTurnTime;
        StepSeconds(1.f);
        return local().currentTurnTime < before - 0.5f;
    }
    // The turn comes back to the local player (the computer shoots once, a miss).
    void PassTurnAndComeBack() {
        ai()._minThinkingTime = ai()._maxThinkingTime = 0.1f;
        if (local().IsMyTurn()) local().EndTurn();
        ASSERT_TRUE(StepUntil([&] { return ai().IsMyTurn(); }, 10.f));
        ASSERT_TRUE(StepUntil([&] { return local().IsMyTurn() && !local()._isAnimatingAttack; }, 30.f));
        HoldComputer();
        StepSeconds(0.1f);
    }

    std::map<AttackType, PowerUp*> buttons;
    TutorialObjects tutorial;
};

}  // namespace

// What the player may touch and pay at each stored step, before and after using the step's power-up.
TEST_F(TutorialMatch, EachStepGatesTheButtonsTheSquaresAndTheTimer) {
    struct Row {
        int progress;
        AttackType shown;           // the one button shown (BASIC: none)
        bool all;                   // every button shown, at its price
        bool squaresBefore;         // a square takes a touch before any power-up
        bool timerRuns;
    };
    const Row rows[] = {
        {0, AttackType::BASIC, false, true, false},
        {1, AttackType::ATOMIC, false, false, false},
        {2, AttackType::SHIELD, false, false, false},
        {3, AttackType::RADAR, false, false, false},
        {4, AttackType::BASIC, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("stored progress " + std::to_string(r.progress));
        TearDown();
        SetUp();
        WithTutorial();
        StartAt(r.progress);
        EXPECT_EQ(DataAccess::IsInTutorial(), r.progress < 4);
        for (AttackType t : POWER_UPS) {
            SCOPED_TRACE(AttackTypeName(t));
            EXPECT_EQ(Shown(t), r.all || t == r.shown);
            EXPECT_EQ(buttons[t]->Price, r.all ? DataAccess::GetPowerUpPrice(t) : 0);
            EXPECT_EQ(buttons[t]->_GlowEffect->activeSelf(), !r.all);
            EXPECT_EQ(buttons[t]->_CoinFrame->activeSelf(), r.all);
        }
        EXPECT_EQ(TimerRuns(), r.timerRuns);
        for (int k = 0; k < Tutorial::STEPS; ++k)
            EXPECT_EQ(tutorial.steps[size_t(k)]->gameObject()->activeSelf(), k == r.progress) << "step object " << k;

        if (r.progress >= 1 && r.progress <= 3) {
            EXPECT_FALSE(SquareTakesTouch());
            DataAccess::SetCurrentCoins(0);  // free: a balance of nothing still buys it
            Press(r.shown);
            EXPECT_EQ(DataAccess::CurrentCoins(), 0);
            EXPECT_EQ(DataAccess::GetTutorialProgress(), r.progress + 1) << "using it ends the step";
            EXPECT_TRUE(SquareTakesTouch()) << "the following touches go through";
        } else {
            EXPECT_EQ(SquareTakesTouch(), r.squaresBefore);
            EXPECT_EQ(DataAccess::GetTutorialProgress(), r.progress == 0 ? 1 : 4) << "the normal shot ends step 0";
        }
    }
}

TEST_F(TutorialMatch, AHitAndASecondShotInTheFirstStepAdvanceOnceAndTheBombStepShowsAtTheNextTurn) {
    WithTutorial();
    StartAt(0);
    ASSERT_TRUE(Shoot(9, 0));  // a size-1 ship: a hit, another shot
    EXPECT_TRUE(local().IsMyTurn());
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 1);
    EXPECT_EQ(tutorial.tutorial->_tutorialProgress, 0) << "the cached step waits for the next turn";
    ASSERT_TRUE(Shoot(5, 5));
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 1) << "the second shot does not end step 1";
    EXPECT_FALSE(Shown(AttackType::ATOMIC)) << "no bomb in this turn";

    PassTurnAndComeBack();
    EXPECT_EQ(tutorial.tutorial->_tutorialProgress, 1);
    EXPECT_TRUE(tutorial.steps[1]->gameObject()->activeSelf());
    EXPECT_TRUE(tutorial.steps[1]->_TutorialStepIsOn);
    EXPECT_FALSE(tutorial.steps[0]->gameObject()->activeSelf());
    EXPECT_TRUE(Shown(AttackType::ATOMIC));
    EXPECT_FALSE(SquareTakesTouch());
    Press(AttackType::ATOMIC);
    EXPECT_TRUE(local()._bombSelectionActive);
    P(5, 5).OnSquareClicked();  // revealed already: a bomb's centre may be
    EXPECT_EQ(local().bombsFired, 1) << "the touched inner square is the bomb's centre";
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 2);
}

// The overlay of a step: an exit before the intro does nothing; the intro takes 2.1 s and types the
// text with its tags whole; the exit stores the progress at once and hides the step when it is over.
TEST_F(TutorialMatch, AStepsIntroAndExitFollowTheirTimesAndTheProgressMovesOnAtTheExitsStart) {
    WithTutorial();
    TutorialStepAnimation& step = *tutorial.steps[0];
    engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, 0);
    m.matchRoot->SetActive(true);
    step.gameObject()->SetActive(true);
    step.LaunchExitSequence();
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 0) << "a step whose intro has not run ignores its exit";

    step._textCode = "tutorial_rich";
    MatchServices::Table texts;
    texts.getText = [](const std::string&) { return std::string("Tap to <color=#FFD23F>fire</color>!"); };
    MatchServices::Install(texts);
    step.LaunchIntroSequence();
    EXPECT_TRUE(step._Velo->gameObject()->activeSelf());
    StepSeconds(1.2f);
    const std::string half = step._Text->text();
    EXPECT_FALSE(half.empty());
    EXPECT_NE(half, "Tap to <color=#FFD23F>fire</color>!");
    EXPECT_EQ(half.find("<color") != std::string::npos, half.find("</color>") != std::string::npos) << half;
    StepSeconds(0.95f);
    EXPECT_EQ(step._Text->text(), "Tap to <color=#FFD23F>fire</color>!") << "typed in by 2.1 s";
    EXPECT_FLOAT_EQ(step._Velo->alpha, 1.f);

    step.LaunchExitSequence();
    step.LaunchExitSequence();
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 1) << "once, when the exit starts";
    StepSeconds(0.7f);
    EXPECT_FALSE(step._Velo->gameObject()->activeSelf());
    EXPECT_FALSE(step.gameObject()->activeSelf());
    step.LaunchExitSequence();
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 1);
}

TEST_F(TutorialMatch, AFirstLaunchAtAStoredStep2OpensTheTutorialMatchAtTheShieldStep) {
    engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, 2);
    WithTutorial();
    DataAccess::SetLocalPlayerShips(MakeShipDataList(kt::StandardFleet()));
    DataAccess::SetAIPlayerShips(MakeShipDataList(kt::StandardFleet()));
    HoldComputer();
    m.gameManager->openFirstLayerOnStart = true;
    StepSeconds(0.2f);
    EXPECT_EQ(m.gameManager->ActiveLayer(), Kelvast_Layer::Game);
    ASSERT_TRUE(local().PlayingMatch);
    EXPECT_EQ(tutorial.tutorial->_tutorialProgress, 2);
    EXPECT_TRUE(tutorial.steps[2]->gameObject()->activeInHierarchy());
    EXPECT_TRUE(tutorial.steps[2]->_TutorialStepIsOn);
    for (AttackType t : POWER_UPS) EXPECT_EQ(Shown(t), t == AttackType::SHIELD) << AttackTypeName(t);
    Press(AttackType::SHIELD);
    engine::PointerEventData d;
    computerBoard().ShipsInGame[1]->OnPointerDown(d);  // one of the player's own ships
    EXPECT_TRUE(computerBoard().ShipsInGame[1]->Shielded());
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 3);
}

// "Is the tutorial running" has one answer, and it changes when the last step ends: the timer, the
// prices, the buttons and the first layer all follow it. Without a tutorial in the scene nothing could
// end it, so a fresh install plays a normal match there (the timer runs and the power-ups cost money).
TEST_F(TutorialMatch, TheWholeGameAgreesWhetherTheTutorialRunsBeforeAndAfterTheLastStep) {
    {
        SCOPED_TRACE("no tutorial in the scene");
        StartAt(0);
        EXPECT_FALSE(DataAccess::IsInTutorial());
        EXPECT_TRUE(TimerRuns());
        for (AttackType t : POWER_UPS) EXPECT_EQ(buttons[t]->Price, DataAccess::GetPowerUpPrice(t));
        EXPECT_TRUE(SquareTakesTouch());
        EXPECT_EQ(DataAccess::GetTutorialProgress(), 0);
    }
    TearDown();
    SetUp();
    WithTutorial();
    StartAt(3);
    EXPECT_TRUE(DataAccess::IsInTutorial());
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(buttons[AttackType::RADAR]->Price, 0);
    ai()._minThinkingTime = ai()._maxThinkingTime = 0.1f;
    Press(AttackType::RADAR);
    EXPECT_EQ(DataAccess::GetTutorialProgress(), 4);
    EXPECT_FALSE(DataAccess::IsInTutorial()) << "over in the moment the last step ends";
    EXPECT_TRUE(TimerRuns()) << "the rest of this match has a turn timer";

    ASSERT_TRUE(StepUntil([&] { return ai().IsMyTurn(); }, 10.f)) << "the radar ends the turn";
    ASSERT_TRUE(StepUntil([&] { return local().IsMyTurn(); }, 30.f));
    for (AttackType t : POWER_UPS) {
        EXPECT_TRUE(Shown(t)) << AttackTypeName(t);
        EXPECT_EQ(buttons[t]->Price, DataAccess::GetPowerUpPrice(t));
        EXPECT_FALSE(buttons[t]->_GlowEffect->activeSelf());
    }
    for (const auto& step : tutorial.steps) EXPECT_FALSE(step->gameObject()->activeSelf());

    // The tutorial gone with its scene: "no tutorial" again, and its hooks back to their defaults.
    engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, 1);
    EXPECT_TRUE(DataAccess::IsInTutorial());
    eng->world().DestroyImmediate(tutorial.tutorial->gameObject());
    EXPECT_FALSE(DataAccess::IsInTutorial());
    EXPECT_EQ(MatchServices::TutorialCachedStep(), -1);
}

TEST_F(TutorialMatch, TheBubbleFollowsAChangeOfLanguageWithTheWholeText) {
    Orvanta::Localization* loc = nullptr;
    {
        engine::World::BuildScope scope(eng->world());
        loc = eng->world().Create("Localization")->AddComponent<Orvanta::Localization>();
    }
    loc->SetLanguage(Orvanta::SystemLanguage::English);
    WithTutorial();
    StartAt(0);
    TutorialStepAnimation& step = *tutorial.steps[0];
    ASSERT_TRUE(step._TutorialStepIsOn);
    StepSeconds(1.f);
    ASSERT_LT(step._Text->text().size(), loc->GetText("tutorial_step_0").size()) << "still typing";
    loc->SetLanguage(Orvanta::SystemLanguage::Spanish);
    EXPECT_EQ(step._Text->text(), loc->GetText(Orvanta::SystemLanguage::Spanish, "tutorial_step_0"));
    StepSeconds(2.f);
    EXPECT_EQ(step._Text->text(), loc->GetText(Orvanta::SystemLanguage::Spanish, "tutorial_step_0"));
}
