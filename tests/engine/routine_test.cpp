/*
 * Runs coroutines through a World frame by frame and checks on which frame each wait resumes, how
 * nested routines are sequenced and what ends a routine early. The fixture puts one Host component
 * into a world with the clock reset; routines append to its log or to captured locals, and the
 * tests compare the outcome after a number of Step calls. A routine starts running inside
 * StartRoutine, so its first effects are visible before any frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

class Host : public Component {
public:
    std::vector<std::string> log;
};

class RoutineTest : public ::testing::Test {
protected:
    // Time is static and outlives a single test, so it is reset here; expectations such as next@1
    // count frames from this point.
    void SetUp() override {
        Time::Reset();
        host = world.Create("host")->AddComponent<Host>();
    }
    void Step(float dt = 0.1f) { world.Frame(dt); }
    World world;
    Host* host = nullptr;
};

Routine Waits(Host* h) {
    h->log.push_back("begin");
    co_await NextFrame();
    h->log.push_back("next@" + std::to_string(Time::frameCount()));
    co_await Seconds(0.25f);
    h->log.push_back("game@" + std::to_string(Time::frameCount()));
    co_await RealSeconds(0.15f);
    h->log.push_back("real@" + std::to_string(Time::frameCount()));
}

Routine Child(Host* h, std::string tag) {
    h->log.push_back(tag + ".in");
    co_await NextFrame();
    h->log.push_back(tag + ".out");
}

Routine Parent(Host* h) {
    co_await Child(h, "a");
    h->log.push_back("between");
    co_await Child(h, "b");
    h->log.push_back("done");
}

}  // namespace

TEST_F(RoutineTest, RunsAtOnceThenResumesAfterEachWait) {
    host->StartRoutine(Waits(host));
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));
    for (int i = 0; i < 6; ++i) Step();
    // frame 1 resumes NextFrame; 0.25 s of game time from t=0.1 ends at frame 4 (t=0.4 >= 0.35);
    // 0.15 s of real time from 0.4 ends at frame 6.
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "next@1", "game@4", "real@6"}));
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleButRealTimeWaitsDoNot) {
    Time::SetTimeScale(0.5f);
    bool game = false, real = false;
    // The captures live in the lambda object, not in the coroutine frame, so g and r are named
    // locals that outlast the steps; a temporary lambda would leave the routine with dangling
    // captures.
    auto g = [&]() -> Routine { co_await Seconds(0.2f); game = true; };
    auto r = [&]() -> Routine { co_await RealSeconds(0.2f); real = true; };
    host->StartRoutine(g());
    host->StartRoutine(r());
    Step();
    Step();
    // Two steps of 0.1 s are 0.2 s of real time but 0.1 s of game time at half scale; the game
    // wait needs four steps.
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    Step();
    Step();
    EXPECT_TRUE(game);
    Time::SetTimeScale(1);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheCallerGoesOn) {
    host->StartRoutine(Parent(host));
    // The first step runs a.out, between and b.in without a frame in between; the second runs
    // b.out and done.
    Step();
    Step();
    EXPECT_EQ(host->log, (std::vector<std::string>{"a.in", "a.out", "between", "b.in", "b.out", "done"}));
}

TEST_F(RoutineTest, UntilAndWhileCheckTheirConditionFromTheNextFrame) {
    bool flag = true;
    int resumed = 0;
    auto until = [&]() -> Routine {
        auto ready = [&] { return flag; };
        co_await WaitUntil(ready);
        ++resumed;
    };
    auto whileFlag = [&]() -> Routine {
        auto busy = [&] { return flag; };
        co_await WaitWhile(busy);
        ++resumed;
    };
    host->StartRoutine(until());
    host->StartRoutine(whileFlag());
    EXPECT_EQ(resumed, 0);  // a true condition still waits for the next frame
    Step();
    // With flag true the first step releases WaitUntil and holds WaitWhile; clearing it releases
    // the other.
    EXPECT_EQ(resumed, 1);
    flag = false;
    Step();
    EXPECT_EQ(resumed, 2);
}

TEST_F(RoutineTest, DisablingOrDestroyingTheOwnerStopsItsRoutinesAndFreesTheirFrames) {
    // The use count shows whether a coroutine frame still exists: one reference is held here, a
    // second by the token parameter stored in the frame.
    auto alive = std::make_shared<int>(0);
    auto loop = [](std::shared_ptr<int> token) -> Routine {
        (void)token;  // lives in the frame until it is destroyed
        for (;;) co_await NextFrame();
    };
    host->StartRoutine(loop(alive));
    host->StartRoutine(Parent(host));  // with a nested frame alive
    EXPECT_EQ(alive.use_count(), 2);
    host->gameObject()->SetActive(false);
    EXPECT_EQ(alive.use_count(), 1);
    EXPECT_EQ(world.RoutineCount(), 0u);
    host->gameObject()->SetActive(true);
    host->StartRoutine(loop(alive));
    world.Destroy(host->gameObject());
    Step();
    EXPECT_EQ(alive.use_count(), 1);
}

TEST_F(RoutineTest, StoppingFromInsideARoutineIsSafe) {
    // Both handles are captured by reference because StartRoutine runs the body before it returns;
    // killer reads self after its first wait, when the assignment below has been made.
    RoutineHandle other;
    RoutineHandle self;
    int ticks = 0;
    auto victim = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    auto killer = [&]() -> Routine {
        co_await NextFrame();
        host->StopRoutine(other);
        host->StopRoutine(self);  // itself, while running
        co_await NextFrame();
        ADD_FAILURE() << "resumed after stopping itself";
    };
    other = host->StartRoutine(victim());
    self = host->StartRoutine(killer());
    Step();
    Step();
    Step();
    EXPECT_EQ(ticks, 2);  // the start, then frame 1 (the victim runs before the killer)
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderingInTheSameFrame) {
    std::vector<std::string> order;
    auto r = [&]() -> Routine {
        co_await EndOfFrame();
        order.push_back("end");
    };
    host->StartRoutine(r());
    world.Frame(0.1f, [&] { order.push_back("render"); });
    EXPECT_EQ(order, (std::vector<std::string>{"render", "end"}));
}
