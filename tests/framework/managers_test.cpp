// The reachability monitor, the initialisation checker, the once-only instancer and the ANR bridge.
#include <gtest/gtest.h>

#include <thread>

#include "FrameworkRig.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"
#include "framework/NetworkInitializationChecker.h"
#include "framework/SystemControlOVT.h"
#include "framework/UniqueNamedObject.h"
#include "services/AnrTracker.h"

using Orvanta::NetworkInitializationChecker;
using rig::Answer;
using rig::NetworkReachability;
using rig::ScriptedService;

TEST(NetworkManager, AnnouncesOnlyTransitionsAndEveryNewOnlineState) {
    // Created before the world, so it also catches what is logged during start-up.
    engine::LogCapture log;
    rig::World w(true);
    int connected = 0, disconnected = 0;
    // The first frame has not run yet, so the announcement made at launch is still counted.
    w.monitor->OnNetworkConnected.Subscribe([&] { ++connected; });
    w.monitor->OnNetworkDisconnected.Subscribe([&] { ++disconnected; });
    w.Run(6);
    EXPECT_EQ(connected, 1) << "online at launch, and the first poll sees no change";
    EXPECT_TRUE(log.Contains("[NetworkManager.Start] Network is reachable."));
    EXPECT_FALSE(log.Contains("Changed to"));
    // Set directly because Online switches only between the local network and no network. The
    // clock stands at 6 s, so the poll at 10 s finds this change and the one at 15 s finds the
    // loss.
    w.state = NetworkReachability::ReachableViaCarrierDataNetwork;
    w.Run(5);
    EXPECT_EQ(connected, 2) << "a change between online states connects again";
    EXPECT_TRUE(log.Contains("[NetworkManager.CheckNetworkReachability] Changed to: ReachableViaCarrierDataNetwork"));
    w.Online(false);
    w.Run(5);
    EXPECT_EQ(disconnected, 1);
    EXPECT_FALSE(w.monitor->IsNetworkReachable());
    EXPECT_TRUE(log.Contains("[NetworkManager.CheckNetworkReachability] Changed to: NotReachable"));
}

TEST(NetworkManager, PeriodZeroReadsTheStateOnceAtStart) {
    rig::World w(false, 0.f);
    int reads = 0;
    // Replaces the reader that the rig installed, before the monitor's Start has run. The rig's
    // destructor still restores the one from before the test.
    Orvanta::NetworkManager::ReadReachability() = [&] {
        ++reads;
        return NetworkReachability::NotReachable;
    };
    w.Run(30);
    // At the rig's usual 5 s period, 30 s would have brought several more readings.
    EXPECT_EQ(reads, 1);
}

TEST(NetworkInitializationChecker, ReportsAllPassedAllFailedOrNonePassedInTime) {
    struct Case {
        const char* name;
        std::vector<std::deque<Answer>> services;  // one script each; retry on, shortest delay
        float seconds;
        std::vector<std::string> events;  // in order
        const char* line;                 // nullptr: no line at all
    };
    // Each run is long enough to pass the checker's time-out. One pass beside a service that never
    // passes gives neither event, and a failure of all that was already reported is not reported
    // again at the time-out.
    const Case cases[] = {
        {"no services: only the time-out", {}, 31, {"failed"}, "] All systems failed to initialze at timeout!"},
        {"both pass", {{Answer::Pass}, {Answer::Pass}}, 31, {"initialized"}, "] All systems pass initialization!"},
        {"one passes, one fails for good", {{Answer::Pass}, {Answer::Fail, Answer::Hang}}, 31, {}, nullptr},
        {"all fail, then all pass", {{Answer::Fail, Answer::Pass}, {Answer::Fail, Answer::Pass}}, 31,
         {"failed", "initialized"}, "] All systems failed to initialze!"},
        {"nothing answers", {{}, {}}, 31, {"failed"}, "] All systems failed to initialze at timeout!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        rig::World w(true);
        std::vector<engine::Ref<Orvanta::NetworkSystem>> watched;
        for (const auto& script : c.services) {
            watched.emplace_back(w.AddService<ScriptedService>([&](ScriptedService& s) {
                s.script = script;
                // With {Fail, Pass} the retry is what lets the second answer be reached, turning
                // "failed" into "initialized".
                s._retryInitializationOnFail = true;
            }));
        }
        std::vector<std::string> events;
        {
            // The list and both handlers must be in place before the checker wakes, as it could
            // otherwise start with nothing to watch or nobody listening.
            engine::World::BuildScope scope(w.engine.world());
            auto* checker = w.engine.world().Create("checker")->AddComponent<NetworkInitializationChecker>();
            checker->networkSystems = watched;
            checker->OnSystemsInitialized.Subscribe([&] { events.push_back("initialized"); });
            checker->OnSystemsFailed.Subscribe([&] { events.push_back("failed"); });
        }
        w.Run(c.seconds);
        EXPECT_EQ(events, c.events);
        EXPECT_TRUE(log.Contains("[NetworkInitializationChecker] Awake"));
        int lines = 0;
        // rfind with position 0 matches only at the start of the text, so the comparison adds 1
        // for each summary line and 0 for others.
        for (const auto& e : log.Entries()) lines += e.text.rfind("[NetworkInitializationChecker] All systems", 0) == 0;
        if (c.line) EXPECT_TRUE(log.Contains(c.line));
        else EXPECT_EQ(lines, 0);
    }
}

TEST(UniqueNamedObjectInstancer, SpawnsWhatIsMissingOnceNamedAsTheTemplateAndRemovesItself) {
    engine::Engine engine(engine::EngineConfig::ForTests());
    engine::World& world = engine.world();
    // Counts template calls, which tells an object that was kept from one that was built again
    // under the same name.
    int built = 0;
    auto tmpl = [&](const char* name) {
        return Orvanta::UniqueNamedObjectPrefab{name, [&built, &world](engine::GameObject* parent) {
                                                    ++built;
                                                    // Named "copy" on purpose for the check: finding
                                                    // "Alpha" and "Beta" later proves that the instancer
                                                    // renames what it spawns.
                                                    engine::GameObject* g = world.Create("copy", parent);
                                                    g->AddComponent<Orvanta::UniqueNamedObject>();
                                                    // Keeps the object through ClearScene. Without it
                                                    // the second scene would find the names missing and
                                                    // build them again.
                                                    g->DontDestroyOnLoad();
                                                    return g;
                                                }};
    };
    auto scene = [&] {
        engine::World::BuildScope scope(world);
        auto* i = world.Create("instancer")->AddComponent<Orvanta::UniqueNamedObjectInstancer>();
        i->uniqueNamedObjectPrefabs = {tmpl("Alpha"), tmpl("Beta")};
    };
    scene();
    // One frame is enough for the instancer to spawn both objects and remove itself.
    engine.Step(1.f / 60);
    EXPECT_EQ(built, 2);
    EXPECT_NE(world.FindByName("Alpha"), nullptr);
    EXPECT_NE(world.FindByName("Beta"), nullptr);
    EXPECT_EQ(world.FindByName("instancer"), nullptr);
    world.ClearScene();
    scene();  // the next scene holds the same instancer
    engine.Step(1.f / 60);
    EXPECT_EQ(built, 2) << "nothing spawned twice";
    EXPECT_EQ(world.FindObjectsOfType<Orvanta::UniqueNamedObject>().size(), 2u);
}

TEST(SystemControlOVT, AStalledMainLoopIsReportedCountedAndSentWithTheCountOfEarlierRunsPlusOne) {
    engine::LogCapture log;
    engine::Engine engine(engine::EngineConfig::ForTests());
    // Static, like the event sink and the stored count. A short threshold keeps the stalls brief,
    // and the last line of the test sets a long one again.
    Orvanta::Services::AnrTracker::SetThreshold(std::chrono::milliseconds(150));
    // Stands for one earlier run with a stall, so HadANR is true from the start and this run
    // reports 1 + 1 = 2.
    engine::Prefs::SetInt(Orvanta::SystemControlOVT::PP_ANR_AMOUNT, 1);
    std::vector<std::string> sent;
    Orvanta::SystemControlOVT::EventSink() = [&](const std::string& n, const std::string& p, const std::string& v) {
        sent.push_back(n + " " + p + "=" + v);
    };
    Orvanta::SystemControlOVT* anr;
    {
        engine::World::BuildScope scope(engine.world());
        anr = engine.world().Create("ads")->AddComponent<Orvanta::SystemControlOVT>();
    }
    EXPECT_TRUE(anr->HadANR());
    // The steps follow each other without sleeping, so none should come near the 150 ms threshold.
    for (int i = 0; i < 30; ++i) engine.Step(1.f / 60);  // steady frames: nothing to report
    EXPECT_TRUE(sent.empty());
    // Two stalls in one run send two events with the same count, and the stored value ends at 2,
    // not 3: it counts runs with a stall, not stalls.
    for (int report = 0; report < 2; ++report) {
        anr->CreateANR();
        // Five short frames with pauses between them give the report time to arrive and the main
        // loop a chance to send it.
        for (int i = 0; i < 5; ++i) {
            engine.Step(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"ANR count=2", "ANR count=2"}));
    EXPECT_EQ(engine::Prefs::GetInt(Orvanta::SystemControlOVT::PP_ANR_AMOUNT), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[ANR tracker]: main loop has not finished a frame for"));
    engine.world().Clear();
    EXPECT_FALSE(Orvanta::Services::AnrTracker::Running()) << "the watchdog stops with its owner";
    // The sink holds a reference to the local vector and must be gone before the test returns.
    Orvanta::SystemControlOVT::EventSink() = nullptr;
    Orvanta::Services::AnrTracker::SetThreshold(std::chrono::milliseconds(5000));
}
