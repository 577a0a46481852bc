// The start-up frame of network services: states, retries, reconnection and the two waits.
#include <gtest/gtest.h>

#include <optional>

#include "FrameworkRig.h"
#include "engine/Log.h"

using rig::Answer;
using rig::ScriptedService;
using Orvanta::InitializationStatus;
using Orvanta::NetworkSystem;

TEST(NetworkSystem, StatesAfterARunFollowReachabilityAnswersAndRetry) {
    struct Case {
        const char* name;
        bool online;
        std::deque<Answer> script;
        bool retry;
        float delay;
        float seconds;
        InitializationStatus status;
        int starts;
    };
    // With a delay of 3 s the retries wait 3 s and then 6 s, so the third start comes at about 9
    // s: a run of 9.5 s sees it and one of 8.5 s does not. With delay 0 a single start after half
    // a second shows that a minimum wait applies.
    const Case cases[] = {
        {"online, passes", true, {Answer::Pass}, false, -1, 1, InitializationStatus::PASS, 1},
        {"online, still answering", true, {}, false, -1, 30, InitializationStatus::PENDING, 1},
        {"offline all along", false, {Answer::Pass}, true, -1, 30, InitializationStatus::NONE, 0},
        {"fails, no retry: final", true, {Answer::Fail, Answer::Pass}, false, -1, 60, InitializationStatus::FAIL, 1},
        {"fails, retry at the shortest delay", true, {Answer::Fail, Answer::Pass}, true, -1, 1.5f,
         InitializationStatus::PASS, 2},
        {"fails, retry delay 0 is not a tight loop", true, {Answer::Fail, Answer::Fail, Answer::Fail}, true, 0, 0.5f,
         InitializationStatus::FAIL, 1},
        {"fails twice, retry after 3 s then 6 s", true, {Answer::Fail, Answer::Fail, Answer::Pass}, true, 3, 9.5f,
         InitializationStatus::PASS, 3},
        {"fails twice, the back-off is not over yet", true, {Answer::Fail, Answer::Fail, Answer::Pass}, true, 3, 8.5f,
         InitializationStatus::FAIL, 2},
        {"passes after failing for good", true, {Answer::Fail}, false, -1, 1, InitializationStatus::FAIL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig::World w(c.online);
        auto* s = w.AddService<ScriptedService>([&](ScriptedService& x) {
            x.script = c.script;
            x._retryInitializationOnFail = c.retry;
            x._initializationRetryDelay = c.delay;
        });
        // Adding the service starts nothing; the first attempt needs a frame.
        EXPECT_EQ(s->initializationStatus(), InitializationStatus::NONE);
        w.Run(c.seconds);
        EXPECT_EQ(s->initializationStatus(), c.status);
        EXPECT_EQ(s->IsInitialized(), c.status == InitializationStatus::PASS);
        // Tells a service that was never started from one that was started and is still silent,
        // and catches surplus retries.
        EXPECT_EQ(s->starts, c.starts);
    }
}

TEST(NetworkSystem, RetryDelayNeverZeroAndDoublesUpToTheCap) {
    struct Case {
        float configured;
        int failures;
        float expected;
    };
    // The delay doubles with each failure after the first: 3, 6, 12. A configured value of 0 or
    // less counts as the minimum, so three failures give 4 times that. Forty failures must end at
    // the cap, and 90 stays 90 instead of doubling.
    const Case cases[] = {
        {-1, 1, NetworkSystem::kMinRetryDelaySeconds}, {0, 1, NetworkSystem::kMinRetryDelaySeconds},
        {0, 3, 4 * NetworkSystem::kMinRetryDelaySeconds}, {3, 1, 3}, {3, 2, 6}, {3, 3, 12},
        {3, 40, NetworkSystem::kMaxRetryDelaySeconds}, {90, 5, 90},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(NetworkSystem::RetryDelay(c.configured, c.failures), c.expected)
            << c.configured << " after " << c.failures;
}

TEST(NetworkSystem, OfflineAtLaunchServicesStartInSubscriptionOrderAtTheFirstPollOnline) {
    engine::LogCapture log;
    rig::World w(false);
    auto* a = w.AddService<ScriptedService>([](ScriptedService& s) { s.name = "First"; });
    auto* b = w.AddService<ScriptedService>([](ScriptedService& s) { s.name = "Second"; });
    // The monitor polls every 5 s, so the connection returns at 7 s, is still unnoticed at 9.9 s
    // and is found by the poll at 10 s.
    w.Run(7);
    w.Online(true);
    w.Run(2.9f);
    EXPECT_EQ(a->starts + b->starts, 0) << "not before the poll at 10 s";
    w.Run(0.3f);
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(b->starts, 1);
    // Filled from the log in the order of its entries, because the two start counters cannot show
    // which service went first.
    std::vector<std::string> starts;
    for (const auto& e : log.Entries())
        if (e.text.find(".StartInitialization]") != std::string::npos) starts.push_back(e.text);
    EXPECT_EQ(starts, (std::vector<std::string>{"[First.StartInitialization]", "[Second.StartInitialization]"}));
    EXPECT_TRUE(log.Contains("[NetworkManager.CheckNetworkReachability] Changed to: ReachableViaLocalAreaNetwork"));
    // A later reconnection does not start them again.
    w.Online(false);
    // Long enough for the poll at 15 s to see the loss; the next run covers the return at 20 s.
    // Both scripts are empty, so the services are still pending and must not be started twice.
    w.Run(5);
    w.Online(true);
    w.Run(5);
    EXPECT_EQ(a->starts, 1);
}

TEST(NetworkSystem, AFailureWhileOfflineRetriesAtTheNextReconnection) {
    rig::World w(true);
    auto* s = w.AddService<ScriptedService>([](ScriptedService& x) { x._retryInitializationOnFail = true; });
    // Starts the first attempt, which hangs on its empty script.
    w.Run(0.2f);
    ASSERT_EQ(s->initializationStatus(), InitializationStatus::PENDING);
    w.Online(false);
    // The monitor has to poll once before it knows of the loss, so the failure is reported only
    // after that.
    w.Run(5);
    s->InitializationFail();
    EXPECT_EQ(s->initializationStatus(), InitializationStatus::FAIL);
    w.Run(30);
    EXPECT_EQ(s->starts, 1) << "no timed retry while offline";
    // Filled in before the connection returns, so the attempt made on reconnection finds an
    // answer.
    s->script = {Answer::Pass};
    w.Online(true);
    w.Run(5);
    EXPECT_EQ(s->starts, 2);
    EXPECT_TRUE(s->IsInitialized());
}

TEST(NetworkSystem, ReportsOutsideAnAttemptPassAgainButFailSilently) {
    engine::LogCapture log;
    rig::World w(true);
    auto* s = w.AddService();
    int passes = 0, fails = 0;
    // The status must already be PASS when the event is raised, since handlers may ask the service
    // for it.
    s->OnInitializationPass.Subscribe([&] {
        EXPECT_TRUE(s->IsInitialized()) << "handlers see PASS";
        ++passes;
    });
    s->OnInitializationFail.Subscribe([&] { ++fails; });
    w.Run(0.2f);
    s->InitializationFail();
    // The attempt is already over, so this second failure raises no event and logs no error.
    s->InitializationFail();
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[ScriptedService.Initialize]: FAIL"));
    s->InitializationPass();
    // A repeated pass raises its event again, unlike a repeated failure.
    s->InitializationPass();
    EXPECT_EQ(passes, 2);
    // A failure after a pass is ignored and the service stays initialised.
    s->InitializationFail();
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(s->IsInitialized());
}

namespace {

// Runs a wait inside a component's routine and records when it ended.
class Waiter : public engine::Component {
public:
    // Must be set before Begin, as the routine calls it to obtain the wait.
    std::function<engine::Routine()> make;
    // Empty for as long as the wait is going on, so a wait that never ends can be told from one
    // that ended at time 0.
    std::optional<double> endedAt;
    void Begin() { StartRoutine(Body()); }

private:
    engine::Routine Body() {
        co_await make();
        endedAt = engine::Time::realtimeSinceStartup();
    }
};

}  // namespace

TEST(NetworkSystem, WaitsEndOnPassOrAtTheirTimeLimit) {
    struct Case {
        const char* name;
        bool timed;
        std::optional<float> passAt;  // when the service passes; none: never
        bool passedBefore;
        std::optional<double> endsAbout;  // none: still waiting after 30 s
    };
    // The wait looks at the service every half second, so a pass at 3 s may be noticed up to 0.5 s
    // late; hence 3.5 with a tolerance just above one interval.
    const Case cases[] = {
        {"no limit, passes at 3 s", false, 3.f, false, 3.5},
        {"no limit, never passes", false, std::nullopt, false, std::nullopt},
        {"limit 10 s, never passes", true, std::nullopt, false, 10.0},
        {"limit 10 s, passes at 3 s", true, 3.f, false, 3.5},
        {"already passed", true, std::nullopt, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig::World w(true);
        auto* s = w.AddService();
        w.Run(0.1f);
        if (c.passedBefore) s->InitializationPass();
        // Taken after any early pass and just before the wait begins, so every expected time is
        // relative to it.
        const double t0 = engine::Time::realtimeSinceStartup();
        auto* waiter = w.engine.world().Create("w")->AddComponent<Waiter>();
        waiter->make = [&] {
            return c.timed ? s->WaitToInitializeOrTimeOut(static_cast<float>(t0), 10, 0.5f) : s->WaitToInitialize(0.5f);
        };
        waiter->Begin();
        for (int i = 0; i < 300; ++i) {
            // Passes the service once, on the first step at or after the chosen time; the last
            // condition stops repeats on later steps.
            if (c.passAt && engine::Time::realtimeSinceStartup() - t0 >= *c.passAt && !s->IsInitialized())
                s->InitializationPass();
            w.Run(0.1f);
        }
        if (!c.endsAbout) {
            EXPECT_FALSE(waiter->endedAt);
        } else {
            // An assertion that stops the test here, because the next line reads the value and
            // needs it to exist.
            ASSERT_TRUE(waiter->endedAt);
            EXPECT_NEAR(*waiter->endedAt - t0, *c.endsAbout, 0.55);
        }
    }
}
