/*
 * Checks the engine's core services: events, callbacks posted to the main thread, the clock, scene
 * loading and the opening of web addresses. Listeners and callbacks append to local logs, and the
 * tests compare the order and content of those logs. Deferred work happens when World::Frame() is
 * called, so the tests look at the state before and after a frame. Much of the state is static, so
 * tests reset it or put it back.
 */
#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <thread>

#include "engine/Application.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

TEST(EventTest, ListenersRunInOrderAndChangesDuringDispatchAreSafe) {
    Event<int> ev;
    std::vector<std::string> log;
    SubscriptionId second = 0;
    // Captures second by reference because its id is assigned after this call; the value is read
    // when the event is invoked.
    ev.Subscribe([&](int v) {
        log.push_back("a" + std::to_string(v));
        ev.Unsubscribe(second);                                      // not yet run: skipped
        ev.Subscribe([&](int w) { log.push_back("late" + std::to_string(w)); });  // from the next dispatch
    });
    second = ev.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    ev.Subscribe([&](int v) { log.push_back("c" + std::to_string(v)); });
    ev.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1"}));
    log.clear();
    // This dispatch runs the "late" listener added by the first one and adds another, which must
    // wait for a third. Hence one "late2", not two. Unsubscribing second again must do no harm.
    ev.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "c2", "late2"}));
}

TEST(EventTest, SubscriptionUnsubscribesWhenDropped) {
    Event<> ev;
    int calls = 0;
    {
        Subscription s(ev, [&] { ++calls; });
        ev.Invoke();
    }
    ev.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ev.HasListeners());
}

// A listener on another object's event, where the event's owner goes first (a scene torn down in any
// order): dropping the subscription afterwards touches nothing (ASan catches it if it does).
TEST(EventTest, ASubscriptionMayOutliveItsEvent) {
    Subscriptions subs;
    {
        // The event dies at the closing brace while subs still holds its subscription.
        auto owner = std::make_unique<Event<int>>();
        subs.Add(*owner, [](int) {});
    }
    subs.Clear();
    EXPECT_EQ(subs.Size(), 0u);
}

TEST(MainThreadTest, CallbacksFromAnotherThreadRunOnTheNextFrameInOrder) {
    Time::Reset();
    World world;
    std::vector<int> seen;
    std::atomic<bool> ranOnMain{true};
    std::thread worker([&] {
        // The index is captured by value since it changes, and is gone, before the callbacks run.
        // The other captures are references, which stay valid because the frame runs inside this
        // test.
        for (int i = 0; i < 100; ++i)
            MainThread::Post([&, i] {
                ranOnMain = ranOnMain && MainThread::IsMainThread();
                seen.push_back(i);
            });
    });
    worker.join();
    // The worker has finished, so an empty list proves that Post() queued the callbacks and ran
    // none of them itself. Since they run on the main thread, seen needs no lock.
    EXPECT_TRUE(seen.empty());
    world.Frame(0.016f);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(ranOnMain);
}

TEST(ClockTest, AFixedClockGivesUtcAndLocalTime) {
    Clock::SetFixed(Clock::TimePoint(std::chrono::seconds(1'700'000'000)), 3600);
    EXPECT_EQ(Clock::UnixSeconds(), 1'700'000'000);
    EXPECT_EQ(Clock::LocalNow() - Clock::UtcNow(), std::chrono::seconds(3600));
    // The clock is static; without this, later tests would see the fixed time.
    Clock::UseSystem();
}

namespace {
class Marker : public Component {};
}  // namespace

TEST(SceneManagerTest, LoadsReplaceTheSceneButKeepObjectsMarkedToSurvive) {
    Time::Reset();
    SceneManager::Reset();
    World world;
    // Loading advances from this hook, so LoadSceneAsync() makes progress as frames run.
    world.AddFrameHook(FramePhase::AfterFlush, [&] { SceneManager::Update(world); });
    SceneManager::Register("A", [](World& w) { w.Create("fromA")->AddComponent<Marker>(); });
    SceneManager::Register("B", [](World& w) { w.Create("fromB"); });
    std::vector<std::string> changes;
    SceneManager::activeSceneChanged().Subscribe(
        [&](const std::string& from, const std::string& to) { changes.push_back(from + ">" + to); });

    SceneManager::LoadSceneNow("A");
    // Created while A is active, so it would go with A's objects if it were not marked on the next
    // line.
    GameObject* keeper = world.Create("keeper");
    keeper->DontDestroyOnLoad();
    auto op = SceneManager::LoadSceneAsync("B");
    ASSERT_TRUE(op);
    // Holds the load just short of the switch: progress stays at 0.9 and A remains active, however
    // many frames pass.
    op->allowSceneActivation = false;
    for (int i = 0; i < 10; ++i) world.Frame(0.016f);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
    op->allowSceneActivation = true;
    world.Frame(0.016f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
    EXPECT_EQ(world.FindByName("fromA"), nullptr);
    EXPECT_NE(world.FindByName("fromB"), nullptr);
    EXPECT_EQ(world.FindByName("keeper"), keeper);
    // The first change starts from an empty name, as no scene was active before A.
    EXPECT_EQ(changes, (std::vector<std::string>{">A", "A>B"}));
    SceneManager::Reset();
}

TEST(ApplicationTest, OnlyWebAddressesAreOpened) {
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.org/page?a=1&b=2", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/\nrm -rf", false},
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(Application::OpenURL(c.url), c.allowed) << c.url;
    EXPECT_EQ(opened.size(), 2u);
    // The opener refers to the local list, so it must be removed before that list goes out of
    // scope.
    Application::SetUrlOpener(nullptr);
}
