// The consent gate: what each answer of the player (or of the consent service) does to the start-up.
#include <gtest/gtest.h>

#include "AdsRig.h"
#include "ads/AdsSetup.h"
#include "analytics/FirebaseManager.h"
#include "engine/Input.h"

namespace {

using namespace adsrig;
using Services::ConsentAnswer;
using Services::ConsentService;

// One route through the start-up: where the player is, what they or the service answer, and the
// status, log line and personalisation that must follow.
struct Case {
    const char* name;
    ConsentRegion region;
    ConsentAnswer answer;  // None: no form expected
    std::optional<Services::FormError> updateError;
    InitializationStatus status;
    const char* line;
    // Compared only in rows that pass without an update error; in the others the value has no
    // effect.
    bool personalised;
};

TEST(ConsentGate, EachAnswerLeadsToItsOutcome) {
    // A rejection still passes, only without personalised ads, while closing the form without a
    // choice fails. Update errors are split as well: code 3 lets the ads start and code 7 does
    // not.
    const Case cases[] = {
        {"outside the area", ConsentRegion::OutsideGdprArea, ConsentAnswer::None, std::nullopt, InitializationStatus::PASS,
         "Can request Ads", true},
        {"accepted", ConsentRegion::InsideGdprArea, ConsentAnswer::Accepted, std::nullopt, InitializationStatus::PASS,
         "Can request Ads", true},
        {"rejected", ConsentRegion::InsideGdprArea, ConsentAnswer::Rejected, std::nullopt, InitializationStatus::PASS,
         "Can request Ads", false},
        {"closed", ConsentRegion::InsideGdprArea, ConsentAnswer::Closed, std::nullopt, InitializationStatus::FAIL,
         "Cannot request Ads", false},
        {"misconfigured publisher", ConsentRegion::InsideGdprArea, ConsentAnswer::None, Services::FormError{3, "misconfig"},
         InitializationStatus::PASS, "Error 3: Publishers misconfig. Initialize Ad System", false},
        {"other update error", ConsentRegion::InsideGdprArea, ConsentAnswer::None, Services::FormError{7, "?"},
         InitializationStatus::FAIL, "Error 7: Unkown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup s;
        s.region = c.region;
        Rig rig(s);
        // Set before the first frame is stepped, so that the error is in place when the start-up
        // asks for the consent information.
        ConsentService::SetUpdateError(c.updateError);
        std::vector<ConsentAnswer> heard;
        auto id = ConsentService::OnAnswered().Subscribe([&](ConsentAnswer a) { heard.push_back(a); });
        rig.engine.StepFrames(5);
        EXPECT_EQ(ConsentService::IsFormShowing(), c.answer != ConsentAnswer::None);
        if (c.answer != ConsentAnswer::None) ConsentService::Answer(c.answer);
        // The result is not checked, because a start-up that never leaves PENDING fails in the
        // next line, which also prints the status it had.
        rig.RunUntil([&] { return rig.ads->initializationStatus() != InitializationStatus::PENDING; }, 15);
        EXPECT_EQ(rig.ads->initializationStatus(), c.status);
        EXPECT_TRUE(rig.log.Contains(c.line));
        if (c.answer != ConsentAnswer::None) {
            // Comparing the whole list proves that the answer was announced once and not repeated.
            EXPECT_EQ(heard, std::vector<ConsentAnswer>{c.answer});
        }
        if (c.status == InitializationStatus::PASS && !c.updateError) {
            EXPECT_EQ(ConsentService::PersonalisedAdsAllowed(), c.personalised);
        }
        ConsentService::OnAnswered().Unsubscribe(id);
    }
}

TEST(ConsentGate, TheAnswerReachesTheAnalyticsConsent) {
    RigSetup s;
    s.region = ConsentRegion::InsideGdprArea;
    Rig rig(s);
    // Connected before the form is answered, since it is the answer that carries the consent over
    // to the analytics.
    AdsSetup::FollowConsentInAnalytics();
    rig.engine.StepFrames(5);
    ASSERT_TRUE(ConsentService::IsFormShowing());
    ConsentService::Answer(ConsentAnswer::Accepted);
    AnalyticsConsent accepted = FirebaseManager::StoredConsent();
    EXPECT_TRUE(accepted.analyticsStorage && accepted.adStorage && accepted.adUserData && accepted.adPersonalization);
    // Asked again from the privacy options, the player changes their mind.
    rig.ads->ShowConsentForm();
    rig.engine.StepFrames(3);
    ConsentService::Answer(ConsentAnswer::Rejected);
    // The second answer must replace the first completely: the stored consent equals a
    // default-constructed one, with no grant kept from the acceptance.
    EXPECT_EQ(FirebaseManager::StoredConsent(), AnalyticsConsent{});
}

TEST(ConsentGate, StoredAnswerIsNotAskedAgainAndTheWaitEnds) {
    RigSetup s;
    s.region = ConsentRegion::InsideGdprArea;
    // Writes the preference that the service keeps its answer under, as an earlier launch would
    // have done.
    s.configure = [](AdsManager&) { engine::Prefs::SetInt(ConsentService::PP_CONSENT_ANSWER, 1); };
    Rig rig(s);
    rig.engine.StepFrames(5);
    EXPECT_FALSE(ConsentService::IsFormShowing());
    EXPECT_TRUE(rig.ads->IsConsentProcessCompleted());
    EXPECT_TRUE(rig.ads->IsUserUnderGDPR());
    // A stored answer stops the question from being asked again but does not take away the
    // player's means to change it.
    EXPECT_TRUE(rig.ads->IsConsentFormModificationEnabled());
}

TEST(ConsentGate, ManualShowWaitsForTheIntroAndTheFormAnswersThroughItsButtons) {
    RigSetup s;
    s.region = ConsentRegion::InsideGdprArea;
    s.presenter = true;
    s.configure = [](AdsManager& m) { m.m_manualConsentShow = true; };
    Rig rig(s);
    rig.engine.StepFrames(10);
    // Ten frames are more than the form needs elsewhere in these tests, so its absence here comes
    // from the manual setting and not from too short a wait.
    EXPECT_FALSE(rig.overlay->IsConsentFormShowing());
    rig.ads->ShowConsentFormToInitialize();
    rig.engine.StepFrames(2);
    ASSERT_TRUE(rig.overlay->IsConsentFormShowing());
    // Goes through real pointer input at the button's position instead of calling Answer, so the
    // overlay's own handling of the tap is tested too. The press and the release both land on the
    // button.
    engine::Input::PushPointerDown(0, AdsOverlay::CONSENT_REJECT);
    engine::Input::PushPointerUp(0, AdsOverlay::CONSENT_REJECT);
    rig.engine.StepFrames(3);
    EXPECT_FALSE(rig.overlay->IsConsentFormShowing());
    EXPECT_EQ(ConsentService::StoredAnswer(), ConsentAnswer::Rejected);
    EXPECT_TRUE(rig.RunUntil([&] { return rig.ads->IsInitialized(); }, 15));
}

TEST(ConsentGate, WaitForConsentEndsOnTimeOutWhileTheFormIsUnanswered) {
    RigSetup s;
    s.region = ConsentRegion::InsideGdprArea;
    Rig rig(s);
    // An empty component whose only use is to run the routine, as StartRoutine is called on a
    // component.
    struct Waiter : engine::Component {};
    engine::GameObject* g = nullptr;
    {
        engine::World::BuildScope scope(rig.engine.world());
        g = rig.engine.world().Create("Intro");
        g->AddComponent<Waiter>();
    }
    rig.engine.StepFrames(3);
    bool ended = false;
    // A coroutine lambda reads its captures through the lambda object, so it is kept in a named
    // local that outlives the routine. Calling a temporary would leave the references dangling
    // after the first suspension.
    auto wait = [&]() -> engine::Routine {
        co_await rig.ads->WaitConsentFormCompleteOrFail(1.f, 3.f);
        ended = true;
    };
    g->GetComponent<Waiter>()->StartRoutine(wait());
    // The two runs bracket the end of the wait: still waiting after 2 s, finished by 4.5 s. The
    // gap leaves room for the time-out's exact moment.
    rig.Run(2.f);
    EXPECT_FALSE(ended);
    rig.Run(2.5f);
    EXPECT_TRUE(ended);
    // The time-out ends only the waiting. The form stays open, and the player can still answer it.
    EXPECT_TRUE(ConsentService::IsFormShowing());
}

}  // namespace
