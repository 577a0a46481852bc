// FirebaseManager and SingularManager on the service stand-ins: consent, messaging, the fetch and
// its retries, and the start at the first online moment.
#include <gtest/gtest.h>

#include "AnalyticsRig.h"
#include "analytics/EventManager.h"
#include "services/MessagingService.h"
#include "services/RemoteConfigService.h"

using Orvanta::AnalyticsConsent;
using Orvanta::FirebaseManager;
using Orvanta::InitializationStatus;
using namespace Orvanta::Services;

namespace {

using Calls = std::vector<std::pair<ConsentType, ConsentStatus>>;

// Lists the four calls in the order the manager has to make them. Tests compare whole vectors, so
// a missing, repeated or reordered call fails as well as a wrong status.
Calls Expected(bool a, bool b, bool c, bool d) {
    auto s = [](bool g) { return g ? ConsentStatus::Granted : ConsentStatus::Denied; };
    return {{ConsentType::AnalyticsStorage, s(a)},
            {ConsentType::AdStorage, s(b)},
            {ConsentType::AdUserData, s(c)},
            {ConsentType::AdPersonalization, s(d)}};
}

}  // namespace

TEST(Firebase, ConsentFollowsThePlayersChoiceDeniedForAdsUntilOneIsGiven) {
    struct Case {
        const char* name;
        std::optional<AnalyticsConsent> stored;
        Calls expected;
    };
    const Case cases[] = {
        {"no choice yet", std::nullopt, Expected(true, false, false, false)},
        {"all granted", AnalyticsConsent{true, true, true, true}, Expected(true, true, true, true)},
        {"all denied", AnalyticsConsent{false, false, false, false}, Expected(false, false, false, false)},
        {"ads without personalisation", AnalyticsConsent{true, true, true, false}, Expected(true, true, true, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig::App app(true);
        // Stored before the managers are installed, so the choice is already there when the back
        // end becomes ready and consent is applied.
        if (c.stored) FirebaseManager::SetConsent(*c.stored);
        app.Install();
        ASSERT_TRUE(app.StepUntil([] { return FirebaseManager::Instance()->IsInitialized(); }));
        EXPECT_EQ(AnalyticsBackend::ConsentCalls(), c.expected);
    }
}

TEST(Firebase, AnAnswerOfTheConsentServiceIsStoredAndAppliedAtOnceWhenTheBackEndIsThere) {
    rig::App app(false);
    app.Install();
    app.Step();
    FirebaseManager::SetConsent({true, true, false, false});
    EXPECT_TRUE(AnalyticsBackend::ConsentCalls().empty()) << "not before the dependency check";
    app.Online(true);
    ASSERT_TRUE(app.StepUntil([] { return FirebaseManager::Instance()->IsInitialized(); }));
    EXPECT_EQ(AnalyticsBackend::ConsentCalls(), Expected(true, true, false, false));
    // No frame is run between this call and the comparison, so the new choice has to reach the
    // back end inside SetConsent itself.
    FirebaseManager::SetConsent({true, true, true, true});
    // The recorder keeps every call, so the second choice adds four entries after the first four,
    // eight in all.
    Calls both = Expected(true, true, false, false);
    for (auto& call : Expected(true, true, true, true)) both.push_back(call);
    EXPECT_EQ(AnalyticsBackend::ConsentCalls(), both);
    EXPECT_EQ(FirebaseManager::StoredConsent(), (AnalyticsConsent{true, true, true, true}));
}

// In the fail mode the attribution back end never initialises and the first dependency check fails:
// the token arrives after the attribution start (registered when it arrives), and the attribution
// retry finds it known (registered during the start).
TEST(Firebase, TheTokenIsLoggedWithoutItsTextAndReachesAttributionWhenItArrivesOrAtTheNextStart) {
    engine::LogCapture log;
    rig::App app(true, ServicesMode::Fail);
    std::vector<std::string> delivered;
    app.Install();
    // Subscribed after Install(), which creates the instance, and before the first frame, so the
    // token's arrival cannot be missed.
    FirebaseManager::Instance()->OnTokenReceived.Subscribe([&](const std::string& t) { delivered.push_back(t); });
    // 1800 frames are 30 s of game time, which leaves room for the retry that must follow the
    // failed first check before a token can arrive.
    ASSERT_TRUE(app.StepUntil([] { return !FirebaseManager::Instance()->deviceToken().empty(); }, 60 * 30));
    const std::string token = FirebaseManager::Instance()->deviceToken();
    EXPECT_EQ(delivered, std::vector<std::string>{token});
    EXPECT_EQ(AttributionBackend::TokensRegistered(), 1) << "registered when it arrived";
    EXPECT_EQ(AttributionBackend::LastToken(), token);
    // A count of two with the same last token means that the attribution retry registered the
    // known token again, without a new delivery.
    ASSERT_TRUE(app.StepUntil([] { return AttributionBackend::TokensRegistered() == 2; }, 60 * 30));
    EXPECT_EQ(AttributionBackend::LastToken(), token);
    EXPECT_TRUE(log.Contains("[SingularManager.Initialize]: RETRY"));
    EXPECT_TRUE(log.Contains("[FirebaseManager.OnTokenReceived]: token received"));
    // Searches every captured line, not just the manager's own, since the token's text must not
    // appear in the log at all.
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(token), std::string::npos) << e.text;
}

TEST(Firebase, AMessageIsLoggedWithItsSenderAndRaised) {
    engine::LogCapture log;
    rig::App app(true);
    app.Install();
    ASSERT_TRUE(app.StepUntil([] { return FirebaseManager::Instance()->IsInitialized(); }));
    std::vector<std::string> got;
    FirebaseManager::Instance()->OnMessageReceived.Subscribe([&](const PushMessage& m) { got.push_back(m.data.at("k")); });
    MessagingService::Deliver({"sender-7", {{"k", "v"}}});
    EXPECT_TRUE(got.empty()) << "delivered on the main thread at the next frame";
    app.Step();
    EXPECT_EQ(got, std::vector<std::string>{"v"});
    EXPECT_TRUE(log.Contains("[FirebaseManager.OnMessageReceived] from sender-7"));
}

// A failing fetch is fetched again after growing delays, never in the frame of the failure, and the
// service stays PENDING until a fetch succeeds.
TEST(Firebase, FailedFetchesAreRetriedWithBackOffAndLoggedWithStatusAndReason) {
    rig::App app(true);
    std::vector<double> failures;
    // Matches only the start of the text because the reason after it varies between failures. Game
    // time is recorded, so the gaps measure the retry delays in frames and not in wall-clock time.
    int hook = engine::Log::AddHook([&](engine::LogLevel, const std::string& text) {
        if (text.rfind("RemoteConfig status: Failure\nFailure Reason:", 0) == 0) failures.push_back(engine::Time::time());
    });
    engine::LogCapture log;
    // Set before any fetch succeeds; this is the value the last line of the test expects after
    // recovery.
    RemoteConfigService::SetServerValues({{"k", "v"}});
    app.Install();
    app.Step();
    // A base delay of one second makes the expected waits 1, 2 and 4 s.
    FirebaseManager::Instance()->_initializationRetryDelay = 1.f;
    ServiceFaults::SetMode(ServicesMode::Fail);  // after the dependency check: only fetches fail
    // Four failures give three gaps. The waits add up to about 7 s, well within the 3600 frames
    // (60 s) allowed.
    ASSERT_TRUE(app.StepUntil([&] { return failures.size() >= 4; }, 60 * 60));
    engine::Log::RemoveHook(hook);
    EXPECT_EQ(FirebaseManager::Instance()->initializationStatus(), InitializationStatus::PENDING);
    for (size_t i = 1; i < failures.size(); ++i) {
        const double gap = failures[i] - failures[i - 1];
        // The shift doubles the expected wait: 1 s for i = 1, 2 s for i = 2 and 4 s for i = 3.
        // With both bounds the gaps must lie in 0.99 to 2.5, 1.98 to 3.5 and 3.96 to 5.5 s, so a
        // constant delay cannot pass all three. The factor 0.99 absorbs rounding in the summed
        // frame times.
        EXPECT_GE(gap, 0.99 * (1 << (i - 1))) << "retry " << i;
        // The answer to each fetch comes from the stand-in's thread: on a loaded machine it can take some
        // frames to arrive, so the upper bound leaves room for that while still telling 1, 2, 4 apart.
        EXPECT_LT(gap, (1 << (i - 1)) + 1.5) << "retry " << i;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RemoteConfig status: Failure\nFailure Reason:Throttled"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RemoteConfig status: Failure\nFailure Reason:Error"));

    // The service recovers while a retry is still waiting. If the doubling goes on, that wait is 8
    // s or 480 frames, so the limit of 3600 leaves ample room.
    ServiceFaults::SetMode(ServicesMode::Ok);
    ASSERT_TRUE(app.StepUntil([] { return FirebaseManager::Instance()->IsInitialized(); }, 60 * 60));
    EXPECT_EQ(FirebaseManager::Instance()->GetValue("k").stringValue, "v");
}

TEST(Firebase, UnpluggedAtLaunchTheServicesStartAtTheFirstOnlineMoment) {
    engine::LogCapture log;
    rig::App app(false);
    app.Install();
    // Twelve seconds of game time offline, so a start that merely waited for a timer would show up
    // here.
    app.Step(60 * 12);
    EXPECT_EQ(FirebaseManager::Instance()->initializationStatus(), InitializationStatus::NONE);
    EXPECT_EQ(app.Singular()->initializationStatus(), InitializationStatus::NONE);
    // Searched without a class name, so a start logged by either manager would be found.
    EXPECT_FALSE(log.Contains("StartInitialization"));
    app.Online(true);
    ASSERT_TRUE(app.StepUntil([&] { return app.Singular()->IsInitialized() && FirebaseManager::Instance()->IsInitialized(); }));
    EXPECT_EQ(AttributionBackend::GlobalProperty("version"), Orvanta::SingularManager::AppVersion());
    EXPECT_TRUE(log.Contains("[NetworkInitializationChecker] All systems pass initialization!"));
    int starts = 0;
    // Compares the whole text, and each match adds one. Exactly one start is expected, so going
    // online must not set off a second.
    for (const auto& e : log.Entries()) starts += e.text == "[FirebaseManager.StartInitialization]";
    EXPECT_EQ(starts, 1);
}
