// Waiting in a routine for a tween to end and for an event to be raised.
#include <string>
#include <tuple>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "tween_fixture.h"

using namespace engine;

namespace {

class Flow : public Component {
public:
    std::vector<std::string> log;
    Event<> ping;
    Event<int, const std::string&> scored;
    GameObject* mover = nullptr;
    bool killMidway = false;

    Routine Slide() {
        Tween t = Tween::MoveX(mover, 1.f, 0.3f).SetEase(Ease::Linear);
        if (killMidway) {
            Tween::Value(0.f, 1.f, 0.15f, [](float) {}).OnComplete([t]() mutable { t.Kill(); });
        }
        co_await WaitForTween(t);
        log.push_back("slid@" + std::to_string(Time::frameCount()) + " x=" + std::to_string(mover->transform().position().x).substr(0, 4));
    }
    Routine Pings() {
        co_await WaitForEvent(ping);
        log.push_back("ping@" + std::to_string(Time::frameCount()));
    }
    Routine BigScore() {
        auto big = [](const int& points, const std::string&) { return points >= 10; };
        auto [points, who] = co_await WaitForEvent(scored, big);
        log.push_back(who + ":" + std::to_string(points) + "@" + std::to_string(Time::frameCount()));
    }
    // A raise between making the awaitable and awaiting it is not lost.
    Routine PingDuringWork() {
        WaitForEvent<> wait(ping);
        ping.Invoke();
        co_await std::move(wait);
        log.push_back("caught@" + std::to_string(Time::frameCount()));
    }
};

class RoutineAwaitTest : public TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        flow = world.Create("flow")->AddComponent<Flow>();
        flow->mover = Make("mover");
    }
    Flow* flow = nullptr;
};

}  // namespace

TEST_F(RoutineAwaitTest, ATweenWaitEndsInTheFrameAfterTheTweenCompletesOrIsKilled) {
    struct Case {
        bool kill;
        const char* expected;
    };
    // 0.3 s at 0.1 s a frame: the tween completes in frame 3, the routine goes on in frame 4. Killed
    // in frame 2 (where it stands at 2/3), the routine goes on in frame 3.
    for (Case c : {Case{false, "slid@4 x=1.00"}, Case{true, "slid@3 x=0.66"}}) {
        SCOPED_TRACE(c.kill ? "killed" : "completed");
        flow->log.clear();
        flow->mover->transform().SetPosition({0, 0, 0});
        flow->killMidway = c.kill;
        flow->StartRoutine(flow->Slide());
        Step(0.1f, 6);
        EXPECT_EQ(flow->log, (std::vector<std::string>{c.expected}));
        Time::Reset();
    }
}

TEST_F(RoutineAwaitTest, AnEventWaitGoesOnTheFrameAfterAMatchingRaiseAndHandsBackItsArguments) {
    flow->StartRoutine(flow->Pings());
    flow->StartRoutine(flow->BigScore());
    Step();
    flow->scored.Invoke(3, "ann");  // filtered out
    flow->ping.Invoke();
    flow->ping.Invoke();  // a second raise changes nothing
    EXPECT_TRUE(flow->log.empty());
    Step();
    flow->scored.Invoke(12, "bob");
    Step();
    EXPECT_EQ(flow->log, (std::vector<std::string>{"ping@2", "bob:12@3"}));
    // Both listeners are gone once their waits end.
    EXPECT_FALSE(flow->ping.HasListeners());
    EXPECT_FALSE(flow->scored.HasListeners());
}

TEST_F(RoutineAwaitTest, ARaiseBeforeTheAwaitCountsAndAStoppedWaitLeavesNoListener) {
    flow->StartRoutine(flow->PingDuringWork());
    EXPECT_EQ(flow->log, (std::vector<std::string>{"caught@0"}));

    RoutineHandle h = flow->StartRoutine(flow->Pings());
    EXPECT_EQ(flow->ping.ListenerCount(), 1);
    flow->StopRoutine(h);
    EXPECT_FALSE(flow->ping.HasListeners());
    flow->StartRoutine(flow->Pings());
    flow->gameObject()->SetActive(false);  // disabling the owner stops its routines
    EXPECT_FALSE(flow->ping.HasListeners());
}
