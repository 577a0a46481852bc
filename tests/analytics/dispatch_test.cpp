// Event fan-out to the two back ends, the holding queue during the dependency check, and the small
// event components.
#include <gtest/gtest.h>

#include "AnalyticsRig.h"
#include "analytics/ButtonTapEvent.h"
#include "analytics/EventManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"

using Orvanta::EventManager;
using Orvanta::Services::AnalyticsBackend;
using Orvanta::Services::AttributionBackend;
using Orvanta::Services::ServicesMode;
using P = EventManager::Parameter;
using Lines = std::vector<std::string>;

TEST(EventDispatch, EventsSentDuringTheDependencyCheckReachAnalyticsAfterItInOrderAndAttributionAtOnce) {
    rig::App app(true, ServicesMode::Slow);  // the check answers 150 ms late
    app.Install();
    app.Step();
    // Guards the premise of the test: one frame is enough to begin the check, and its 150 ms delay
    // has to outlast the sends below.
    ASSERT_TRUE(app.Firebase()->checkingDependencies());
    // One parameter of each kind shows the text form: the integer stays 1, the double gets six
    // decimals (2.5 becomes 2.500000) and the string is unquoted. An event without parameters and
    // one with an empty list both come out as the bare name.
    EventManager::Send("first", {P("n", 1), P("x", 2.5), P("s", "t")});
    EventManager::Send("second");
    EventManager::Send("third", std::vector<P>{});
    EXPECT_EQ(app.Firebase()->heldEvents(), 3u);
    EXPECT_TRUE(AnalyticsBackend::ReceivedEvents().empty());
    EXPECT_EQ(AttributionBackend::ReceivedEvents(), (Lines{"first n=1 x=2.500000 s=t", "second", "third"}));
    // Waits for the end of the check, not for IsInitialized(), because the queue is released at
    // that point while full initialisation also needs a successful fetch.
    ASSERT_TRUE(app.StepUntil([&] { return !app.Firebase()->checkingDependencies(); }));
    EXPECT_EQ(AnalyticsBackend::ReceivedEvents(), (Lines{"first n=1 x=2.500000 s=t", "second", "third"}));
    EXPECT_EQ(app.Firebase()->heldEvents(), 0u);
    EventManager::Send("fourth");
    EXPECT_EQ(AnalyticsBackend::ReceivedEvents().back(), "fourth") << "no holding after the check";
}

TEST(EventDispatch, HeldEventsAreReleasedWhenTheDependencyCheckFailsAndEventsBeforeTheStartGoStraightOut) {
    engine::LogCapture log;
    rig::App app(false, ServicesMode::Fail);
    app.Install();
    app.Step();
    EventManager::Send("offline_event");
    EXPECT_EQ(AnalyticsBackend::ReceivedEvents(), Lines{"offline_event"}) << "not held before the start";
    // Raised before going online so that it applies to the coming check. With the rig's usual 1 ms
    // the check could begin and end between two looks of StepUntil, and the wait for
    // checkingDependencies() would miss it.
    Orvanta::Services::ServiceFaults::SetNormalDelayOverride(std::chrono::milliseconds(200));
    app.Online(true);
    ASSERT_TRUE(app.StepUntil([&] { return app.Firebase()->checkingDependencies(); }));  // at the monitor's next poll
    EventManager::Send("during_check");
    ASSERT_TRUE(app.StepUntil([&] { return app.Firebase()->initializationStatus() == Orvanta::InitializationStatus::FAIL; }));
    // The held event comes out after the earlier one and each appears once, so a failed check
    // neither drops nor repeats events.
    EXPECT_EQ(AnalyticsBackend::ReceivedEvents(), (Lines{"offline_event", "during_check"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableOther"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[FirebaseManager.Initialize]: FAIL"));
    EXPECT_TRUE(AnalyticsBackend::ConsentCalls().empty()) << "no consent, messaging or fetch without the back end";
}

TEST(EventDispatch, TheSwitchesChooseTheBackEnds) {
    struct Case {
        bool firebase, singular;
    };
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.firebase << c.singular);
        // A new App for each combination resets the services, so both lists start empty. Being
        // offline keeps the dependency check from starting, so events are not held and the lists
        // can be read straight after sending.
        rig::App app(false);
        app.Install();
        app.Step();
        EventManager::Instance()->sendFirebase = c.firebase;
        EventManager::Instance()->sendSingular = c.singular;
        EventManager::Send("e", {P("k", "v")});
        EventManager::Send("bare");
        EXPECT_EQ(AnalyticsBackend::ReceivedEvents(), c.firebase ? (Lines{"e k=v", "bare"}) : Lines{});
        EXPECT_EQ(AttributionBackend::ReceivedEvents(), c.singular ? (Lines{"e k=v", "bare"}) : Lines{});
    }
}

TEST(EventDispatch, ButtonTapsAndTheLostConnectionSendTheirEvents) {
    engine::LogCapture log;
    rig::App app(true);
    app.Install();
    engine::Button* button;
    engine::Button* configured;
    {
        engine::World::BuildScope scope(app.engine.world());
        button = app.engine.world().CreateUI("b")->AddComponent<engine::Button>();
        // Left with its default fields, this component sends the event "button" with two empty
        // parameters.
        button->gameObject()->AddComponent<Orvanta::ButtonTapEvent>();
        configured = app.engine.world().CreateUI("c")->AddComponent<engine::Button>();
        auto* tap = configured->gameObject()->AddComponent<Orvanta::ButtonTapEvent>();
        tap->eventName = "shop_tap";
        // The assignment replaces the default list instead of adding to it, so button_screen_name
        // is absent from the expected line.
        tap->parameters = {{"button_name", "buy"}};
    }
    // Nothing is held back after this point, so the last analytics event read below is the latest
    // one sent.
    ASSERT_TRUE(app.StepUntil([&] { return app.Firebase()->IsInitialized(); }));
    button->onClick.Invoke();
    configured->onClick.Invoke();
    EXPECT_EQ(AttributionBackend::ReceivedEvents(), (Lines{"button button_name= button_screen_name=", "shop_tap button_name=buy"}));

    app.Online(false);
    // 302 frames are slightly more than five seconds of game time. Online() itself notifies
    // nobody, so the monitor needs time to read the new state and report it.
    app.Step(5 * 60 + 2);
    EXPECT_EQ(AnalyticsBackend::ReceivedEvents().back(), "no_internet_connection");
    // The two are the button taps from above.
    EXPECT_EQ(AttributionBackend::ReceivedEvents().size(), 2u) << "the no-internet event goes to analytics only";
    EXPECT_TRUE(log.Contains("[NetworkDisconnectionEventSender] Event sent: 'no_internet_connection'"));
    EXPECT_TRUE(log.Contains("[NetworkManager.CheckNetworkReachability] Changed to: NotReachable"));
}
