// The splash's sound gate and the intro: its wait for the consent step, its progress bar, and the load
// of the game scene through the scene loader.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "audio/AudioClips.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioSource.h"
#include "framework/SceneLoader.h"
#include "shell/StartScreens.h"

using namespace Kelvast;
using Orvanta::SceneLoader;

// Checks when the splash may sound and when the intro starts loading the game. The splash cases
// store up to two integers and compare both the playing source and the static query with the
// expected answer. The intro cases run a real scene loader against a fake consent step; a rig
// wires the two together and notes the time at which the scene change begins. All times are read
// from the engine's real-time clock, which the tests move on by stepping.
TEST(Splash, TheTwoStoredKeysGateItsSound) {
    struct Case {
        std::optional<int> gate, value;
        bool plays;
    };
    // With the gate missing or 0 the sound plays whatever the value, as 0 with 7 shows. With the
    // other gates here, negative ones included, it plays only when the value is exactly 1, so -3
    // with 2 stays silent.
    const Case cases[] = {
        {{}, {}, true},   // a fresh install
        {0, 7, true},     {1, {}, false}, {1, 0, false}, {1, 1, true}, {-3, 2, false}, {5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gate ? std::to_string(*c.gate) : "-") << " / "
                                        << (c.value ? std::to_string(*c.value) : "-"));
        // A new engine for each case, so that an empty optional really means an absent key and not
        // one left by the case before.
        engine::Engine eng(engine::EngineConfig::ForTests());
        if (c.gate) engine::Prefs::SetInt(SplashAnimFunctions::SOUND_GATE_KEY, *c.gate);
        if (c.value) engine::Prefs::SetInt(SplashAnimFunctions::SOUND_GATE_VALUE_KEY, *c.value);
        SplashAnimFunctions* splash;
        {
            engine::World::BuildScope scope(eng.world());
            splash = eng.world().Create("Splash")->AddComponent<SplashAnimFunctions>();
            splash->sound = Orvanta::AudioClips::Load("Sounds/splashIntroClip");
        }
        ASSERT_TRUE(splash->AS) << "the splash takes a sound source on its object";
        // A source that started by itself would sound without passing the gate.
        EXPECT_FALSE(splash->AS->playOnAwake);
        EXPECT_EQ(splash->AS->clip(), splash->sound);
        splash->PlaySound();
        EXPECT_EQ(splash->AS->isPlaying(), c.plays);
        EXPECT_EQ(SplashAnimFunctions::SoundAllowed(), c.plays);
    }
}

namespace {

// The consent step as the ads manager answers it: complete at completeAt seconds of real time (never
// when negative), checked at once and then every interval, giving up at the first check after timeOut.
struct FakeConsent {
    double completeAt = 0;
    int shows = 0;
    double shownAt = -1;
    // completeAt is a point on the engine's clock, not a span from the moment the step is shown.
    // The small margin absorbs rounding in the summed frame times.
    bool Complete() const { return completeAt >= 0 && engine::Time::realtimeSinceStartup() >= completeAt - 1e-6; }
    // Completion is tested before the time-out, so an answer that arrives by the last check still
    // counts as an answer. Both ways out simply end the routine; the caller is not told which it
    // was.
    engine::Routine Wait(float interval, float timeOut) {
        const double start = engine::Time::realtimeSinceStartup();
        for (;;) {
            if (Complete()) co_return;
            if (engine::Time::realtimeSinceStartup() - start > timeOut + 1e-3) co_return;  // more than, not at
            co_await engine::RealSeconds(interval);
        }
    }
};

struct IntroRig {
    engine::Engine eng{engine::EngineConfig::ForTests()};
    FakeConsent consent;
    Intro* intro = nullptr;
    SceneLoader* loader = nullptr;
    // Negative means that no load has started; the timing test steps until this changes.
    double loadStartedAt = -1;
    // Starts as true so that the later check for false passes only if the listener really ran and
    // saw the setting off.
    bool auxDuringLoad = true;
    engine::Subscription onChange;

    explicit IntroRig(double completeAt) {
        consent.completeAt = completeAt;
        // The scene registry and the consent step are static, so the registry is cleared first.
        // Everything the intro needs is in place before its scene is loaded at the end.
        engine::SceneManager::Reset();
        // Spreads an asynchronous load over three frames, so there is a span in which the load has
        // begun but not finished.
        engine::SceneManager::SetAsyncLoadFrames(3);
        engine::SceneManager::Register("Intro", [this](engine::World& w) {
            intro = w.Create("Intro")->AddComponent<Intro>();
        });
        engine::SceneManager::Register("Game", [](engine::World&) {});
        Intro::SetConsentStep({[this] {
                                   ++consent.shows;
                                   consent.shownAt = engine::Time::realtimeSinceStartup();
                               },
                               [this](float interval, float timeOut) { return consent.Wait(interval, timeOut); }});
        loader = SceneLoader::Install(eng.world());
        onChange = engine::Subscription(SceneLoader::OnSceneChange, [this](const std::string&, const std::string&) {
            loadStartedAt = engine::Time::realtimeSinceStartup();
            // Must be read at this moment, because the setting is back to true once the game has
            // loaded.
            auxDuringLoad = loader->useAuxLoadingScene;
        });
        engine::SceneManager::LoadSceneNow("Intro");
    }
    ~IntroRig() {
        // The listener, the consent step and the scene builder all capture this rig, so they are
        // removed here, while its members are still alive.
        onChange.Reset();
        Intro::ResetConsentStep();
        engine::SceneManager::Reset();
    }
};

}  // namespace

TEST(Intro, WaitsItsDelayThenTheConsentStepThenLoadsTheGame) {
    struct Case {
        const char* name;
        double completeAt;
        double loadAt;
    };
    // The checks fall one second apart, starting after the 2 s delay. An answer at 5.5 is noticed
    // at 6. Without one, the check at 12 has waited exactly 10 s, which is not more than the
    // limit, so the check at 13 gives up.
    const Case cases[] = {
        {"consent complete already: right after the delay", 0, 2},
        {"answered at 5.5 s: at the next check", 5.5, 6},
        {"never answered: the first check after 10 s of waiting", -1, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntroRig rig(c.completeAt);
        const double start = engine::Time::realtimeSinceStartup();
        rig.eng.StepSeconds(1.9f);
        EXPECT_EQ(rig.consent.shows, 0) << "nothing is asked during the delay";
        // At 60 frames a second this allows 16 s, beyond the 13 s of the slowest case, and still
        // ends if no load ever starts.
        for (int i = 0; i < 60 * 16 && rig.loadStartedAt < 0; ++i) rig.eng.StepFrames(1);
        EXPECT_EQ(rig.consent.shows, 1);
        EXPECT_NEAR(rig.consent.shownAt - start, 2, 0.05);
        ASSERT_GE(rig.loadStartedAt, 0);
        EXPECT_NEAR(rig.loadStartedAt - start, c.loadAt, 0.05);
        EXPECT_FALSE(rig.auxDuringLoad) << "the intro loads without the auxiliary scene";
        EXPECT_EQ(rig.loader->currentLoadingScene, "Game");
        // Ten frames are more than the three the load is spread over.
        rig.eng.StepFrames(10);
        EXPECT_EQ(rig.loader->loadedScene, "Game");
        EXPECT_TRUE(rig.loader->useAuxLoadingScene) << "and puts the setting back once the game has loaded";
    }
}

TEST(Intro, ItsBarFillsHalfWhileWaitingAndTheOtherHalfWhileLoading) {
    IntroRig rig(-1);
    rig.eng.StepFrames(1);
    ASSERT_NE(rig.intro, nullptr);
    rig.eng.StepSeconds(5);
    // 0.5 * 5 / 10 = 0.25. The five seconds include the delay before the consent step: counted
    // from that step, only three would have passed and the bar would stand near 0.15.
    EXPECT_NEAR(rig.intro->ProgressFill(), 0.5f * 5 / 10, 0.02) << "five of the ten seconds waited";
    // The wait is over and nothing has loaded yet: half.
    rig.intro->systems_initialized_or_timeout = true;
    rig.eng.StepFrames(1);
    EXPECT_FLOAT_EQ(rig.intro->ProgressFill(), 0.5f);
    rig.intro->currentSceneLoadProgress = 0.45f;
    // The loading half is added to the waiting half: 0.5 + 0.5 * 0.45 = 0.725. No step is needed
    // in between, since the fill follows the field at once.
    EXPECT_FLOAT_EQ(rig.intro->ProgressFill(), 0.725f);
    rig.intro->currentSceneLoadProgress = 1;
    EXPECT_FLOAT_EQ(rig.intro->ProgressFill(), 1.f);
}
