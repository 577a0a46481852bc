// The scene loader: admission, the load through the auxiliary scene with its events, interstitials
// before a load (closed, failed to show, never closed), loading screens and the load button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/SceneLoader.h"

using Orvanta::ButtonLoadScene;
using Orvanta::LoadingScreen;
using Orvanta::SceneLoader;
using Orvanta::SceneLoaderAds;

namespace {

// An engine with the scenes "Menu", "Game" and the auxiliary one, the loader installed on "Menu", and a
// record of the loader's events in order.
struct LoaderRig {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    SceneLoader* loader = nullptr;
    std::vector<std::string> events;
    std::vector<float> progress;
    std::vector<std::string> builds;  // scenes in the order they were built
    engine::Subscriptions subs;

    // The scene manager is static, so its state outlives a rig; Reset comes first so that scenes
    // of an earlier test don't mix with these. The order after it matters too: the scenes must be
    // registered before "Menu" is loaded, and "Menu" must be loaded before the loader is
    // installed, since the tests expect it as the first loadedScene.
    explicit LoaderRig(int asyncFrames = 3) {
        engine::SceneManager::Reset();
        engine::SceneManager::SetAsyncLoadFrames(asyncFrames);
        for (const char* name : {"Menu", "Game"})
            engine::SceneManager::Register(name, [this, name](engine::World&) { builds.push_back(name); });
        engine::SceneManager::Register(SceneLoader::LOADING_SCENE_NAME, [this](engine::World&) { builds.push_back("aux"); });
        engine::SceneManager::LoadSceneNow("Menu");
        loader = SceneLoader::Install(engine.world());
        subs.Add(SceneLoader::OnSceneChange, [this](const std::string& from, const std::string& to) {
            events.push_back("change " + from + ">" + to);
        });
        // The text is read from loadedScene while the event is raised, so "loaded Game" also
        // proves that the loader had updated the field before it told its listeners.
        subs.Add(SceneLoader::OnSceneLoaded, [this] { events.push_back("loaded " + loader->loadedScene); });
        subs.Add(SceneLoader::OnSceneLoadProgress, [this](float p) { progress.push_back(p); });
        subs.Add(SceneLoader::OnLoadingScreenOpen, [this] { events.push_back("screen open"); });
        subs.Add(SceneLoader::OnLoadingScreenClose, [this] { events.push_back("screen close"); });
        Step();
    }
    // The events, the ads and the scene manager are static. Each is put back here so that no
    // handler or scene builder holding this rig can be called after it is gone.
    ~LoaderRig() {
        subs.Clear();
        SceneLoaderAds::ResetToDefaults();
        engine::SceneManager::Reset();
    }
    void Step(int frames = 1) { engine.StepFrames(frames, 1.f / 60); }
    // Steps until the loader is idle (at most a few seconds of frames).
    void Finish(float seconds = 5) {
        // With the default of 5 seconds this is at most 300 frames. A load that hangs doesn't fail
        // here: the loop just ends, and the checks after the call report it. The extra step gives
        // work that follows the end of the load a frame to happen.
        for (int i = 0; i < int(seconds * 60) && loader->IsLoading(); ++i) Step();
        Step();
    }
};

// Interstitials the test drives: whether one will show, whether it is on screen, its closed event.
struct FakeInterstitial {
    bool ready = true;
    bool canSay = true;         // the ads can tell whether one is showing
    bool failsToShow = false;   // the show goes wrong at once
    bool announceFailure = false;  // ... and the closed event says so
    bool showing = false;
    int shows = 0;
    engine::Event<> closed;

    void Install() {
        SceneLoaderAds ads;
        ads.willInterstitialBeShown = [this] { return ready; };
        // When announceFailure is set, the closed event is raised inside the show call itself. The
        // loader therefore has to be listening before it calls this hook; a later subscription
        // would miss the event and leave it waiting for the time-out.
        ads.showInterstitial = [this] {
            ++shows;
            showing = !failsToShow;
            if (failsToShow && announceFailure) closed.Invoke();
        };
        // Left unset when canSay is false, so the loader can't poll and has only the closed event
        // and its time-out to go by.
        if (canSay) ads.isInterstitialShowing = [this] { return showing; };
        ads.interstitialClosed = &closed;
        SceneLoaderAds::Install(ads);
    }
    void Close() {
        // Cleared before the event, so a listener that asks the ads during the call already hears
        // that nothing is showing.
        showing = false;
        closed.Invoke();
    }
};

}  // namespace

TEST(SceneLoader, RefusesTheLoadedSceneAndOneAlreadyLoading) {
    LoaderRig rig;
    engine::LogCapture log;
    EXPECT_EQ(rig.loader->loadedScene, "Menu");
    rig.loader->LoadScene("Menu");
    EXPECT_TRUE(log.Contains("Loading scene that is currently loaded: Menu"));
    EXPECT_FALSE(rig.loader->IsLoading());
    rig.loader->LoadScene("Game");
    rig.loader->LoadSceneAfterInterstitial("Game");
    EXPECT_TRUE(log.Contains("Loading scene that is currently being loaded: Game"));
    rig.Finish();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"change Menu>Game", "loaded Game"})) << "refusals raise nothing";
    EXPECT_EQ(rig.builds, (std::vector<std::string>{"Menu", "aux", "Game"})) << "one load only";
}

TEST(SceneLoader, LoadsThroughTheAuxiliarySceneAndReportsProgressUntilTheTargetHasLoaded) {
    for (bool aux : {true, false}) {
        SCOPED_TRACE(aux ? "through the auxiliary scene" : "straight");
        // Each pass needs its own rig: after the first one the loader is on "Game" and would
        // refuse to load it again.
        LoaderRig rig;
        engine::LogCapture log;
        rig.loader->useAuxLoadingScene = aux;
        rig.loader->LoadScene("Game");
        EXPECT_EQ(rig.events, std::vector<std::string>{"change Menu>Game"}) << "the change comes first, at once";
        EXPECT_TRUE(log.Contains("Start loading Game"));
        EXPECT_EQ(rig.loader->currentLoadingScene, "Game");
        rig.Finish();
        EXPECT_EQ(rig.events, (std::vector<std::string>{"change Menu>Game", "loaded Game"}))
            << "the auxiliary scene's own notification ends nothing";
        EXPECT_EQ(rig.builds, aux ? (std::vector<std::string>{"Menu", "aux", "Game"})
                                  : (std::vector<std::string>{"Menu", "Game"}));
        EXPECT_TRUE(log.Contains("End loading Game"));
        EXPECT_EQ(rig.loader->loadedScene, "Game");
        EXPECT_FALSE(rig.loader->IsLoading());
        ASSERT_GE(rig.progress.size(), 3u);
        for (size_t i = 1; i < rig.progress.size(); ++i) EXPECT_GE(rig.progress[i], rig.progress[i - 1]);
        EXPECT_EQ(rig.progress.back(), 1.f) << "the last report is the finished load";
        EXPECT_EQ(SceneLoader::Instance(), rig.loader) << "the loader survives the loads";
    }
}

TEST(SceneLoader, ALaterRequestReplacesTheOneLoadingAndOnlyItEndsTheLoad) {
    LoaderRig rig;
    engine::SceneManager::Register("Shop", [&rig](engine::World&) { rig.builds.push_back("Shop"); });
    rig.loader->useAuxLoadingScene = false;
    rig.loader->LoadScene("Game");
    rig.loader->LoadScene("Shop");
    EXPECT_EQ(rig.loader->currentLoadingScene, "Shop");
    rig.Finish();
    // The replaced load is not cancelled: "Game" is still built, and only then "Shop". The second
    // change still starts from "Menu", because "Game" never became the loadedScene.
    EXPECT_EQ(rig.builds, (std::vector<std::string>{"Menu", "Game", "Shop"}));
    EXPECT_EQ(rig.events, (std::vector<std::string>{"change Menu>Game", "change Menu>Shop", "loaded Shop"}))
        << "the replaced load ends nothing";
    EXPECT_EQ(rig.loader->loadedScene, "Shop");
}

TEST(SceneLoader, AnUnknownSceneLeavesTheLoaderIdle) {
    LoaderRig rig;
    engine::LogCapture log;
    rig.loader->useAuxLoadingScene = false;
    rig.loader->LoadScene("Nowhere");
    // The name was never registered; a few frames give the loader time to drop the request. The
    // load of "Game" that follows shows that nothing left over blocks the next one.
    rig.Step(3);
    EXPECT_FALSE(rig.loader->IsLoading());
    rig.loader->LoadScene("Game");
    rig.Finish();
    EXPECT_EQ(rig.loader->loadedScene, "Game");
}

TEST(SceneLoader, AnInterstitialBeforeTheLoadNeverHoldsItForEver) {
    struct Case {
        const char* name;
        bool ready, canSay, failsToShow, announceFailure;
        int closeAfterFrames;  // -1: never closes
        float expectLoadAfterSeconds;  // about
        const char* warning;           // nullptr: none
    };
    // With nothing ready there is no wait; otherwise it ends by the closed event, by the ads
    // saying that nothing is showing, or by the time-out, and only the last two log a warning. In
    // the third row canSay is false, so a missed closed event would show as 3 seconds instead of
    // 0.
    const Case cases[] = {
        {"none ready: loads at once", false, true, false, false, -1, 0, nullptr},
        {"closed after a second", true, true, false, false, 60, 1, nullptr},
        {"failed to show, said by the closed event", true, false, true, true, -1, 0, nullptr},
        {"failed to show, seen as not showing", true, true, true, false, -1, 0, "the interstitial did not show"},
        {"never closes: the time-out", true, false, false, false, -1, 3, "no close of the interstitial after 3 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderRig rig;
        engine::LogCapture log;
        rig.loader->interstitialTimeOutSeconds = 3;
        FakeInterstitial ad;
        ad.ready = c.ready;
        ad.canSay = c.canSay;
        ad.failsToShow = c.failsToShow;
        ad.announceFailure = c.announceFailure;
        ad.Install();
        const double start = engine::Time::realtimeSinceStartup();
        rig.loader->LoadSceneAfterInterstitial("Game");
        EXPECT_EQ(rig.loader->currentLoadingScene, "Game");
        double changedAt = -1;
        for (int frame = 0; frame < 60 * 6 && changedAt < 0; ++frame) {
            // The frame counter starts at 0, so -1 never matches and Close is not called.
            if (frame == c.closeAfterFrames) ad.Close();
            // The time is read before the step, so an immediate start gives 0 at frame 0. In the
            // row closed at frame 60, 60 steps have passed, which is 1 second; a reaction one
            // frame later gives 61 / 60, about 1.02, still inside the tolerance of 0.1, or six
            // frames.
            if (!rig.events.empty()) changedAt = engine::Time::realtimeSinceStartup() - start;
            rig.Step();
        }
        ASSERT_GE(changedAt, 0) << "the load never started";
        EXPECT_NEAR(changedAt, c.expectLoadAfterSeconds, 0.1);
        EXPECT_EQ(ad.shows, c.ready ? 1 : 0);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning));
        }
        rig.Finish();
        EXPECT_EQ(rig.loader->loadedScene, "Game");
        EXPECT_EQ(ad.closed.ListenerCount(), 0) << "the wait lets go of the closed event";
    }
}

TEST(SceneLoader, ALoadingScreenOpensAtOnceStartsTheLoadAfterItsDelayAndClosesAfterTheLoad) {
    LoaderRig rig;
    engine::GameObject* g;
    LoadingScreen* screen;
    engine::Image* fill;
    engine::Text* text;
    {
        // The fields are filled in while the build scope is open, so the screen's life cycle
        // starts with its image, text and delay in place.
        engine::World::BuildScope scope(rig.engine.world());
        // A child of the loader's object, which survives scene loads; the test still reads the
        // screen, the image and the text after "Game" has replaced "Menu".
        g = rig.engine.world().Create("Screen", rig.loader->gameObject());
        screen = g->AddComponent<LoadingScreen>();
        fill = rig.engine.world().Create("Fill", g)->AddComponent<engine::Image>();
        text = rig.engine.world().Create("Text", g)->AddComponent<engine::Text>();
        screen->progressImage = fill;
        screen->progressText = text;
        screen->progressTextFormat = "{0}%";
        screen->startLoadingDelay = 0.5f;
        rig.loader->loadingScreens = {screen};
    }
    int opens = 0, closes = 0;
    screen->OnOpen.Subscribe([&] { ++opens; });
    screen->OnClose.Subscribe([&] { ++closes; });
    rig.Step();
    // The second argument is an index into loadingScreens. The screen opens within the call, while
    // the change event waits for the delay, so events holds just one entry.
    rig.loader->LoadScene("Game", 0);
    EXPECT_EQ(rig.events, std::vector<std::string>{"screen open"});
    EXPECT_EQ(rig.loader->loadingScreenIdx, 0);
    // 0.45 s is short of the 0.5 s delay, and the further 0.1 s makes 0.55 s, so the load has to
    // start between the two checks.
    rig.engine.StepSeconds(0.45f);
    EXPECT_EQ(rig.events.size(), 1u) << "no load before the delay";
    rig.engine.StepSeconds(0.1f);
    EXPECT_EQ(rig.events.back(), "change Menu>Game");
    rig.Finish();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"screen open", "change Menu>Game", "loaded Game", "screen close"}));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rig.loader->loadingScreenIdx, -1);
    EXPECT_EQ(fill->fillAmount(), 1.f);
    EXPECT_EQ(text->text(), "100%");
    EXPECT_EQ(screen->FormatProgress(0.45f), "45%") << "the value 45 goes to the format";
    screen->progressTextFormat = "{0:0.0} %";
    EXPECT_EQ(screen->FormatProgress(0.455f), "45.5 %") << "the format decides the digits";

    // A second load behind the same screen relays its open and close once more, and only once.
    rig.events.clear();
    rig.loader->LoadScene("Menu", 0);
    rig.engine.StepSeconds(0.6f);
    rig.Finish();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"screen open", "change Game>Menu", "loaded Menu", "screen close"}));
}

TEST(SceneLoader, AMissingLoadingScreenLoadsWithoutOne) {
    LoaderRig rig;
    engine::LogCapture log;
    // The list of loading screens is empty here, so index 3 is out of range. The request is kept
    // all the same: the loader logs the index and loads as if no screen had been asked for,
    // without screen events.
    rig.loader->LoadScene("Game", 3);
    rig.Finish();
    EXPECT_TRUE(log.Contains("no loading screen 3"));
    EXPECT_EQ(rig.events, (std::vector<std::string>{"change Menu>Game", "loaded Game"}));
}

TEST(ButtonLoadScene, LoadsItsSceneAfterTheInterstitialWithoutALoadingScreen) {
    LoaderRig rig;
    FakeInterstitial ad;
    ad.Install();
    engine::Button* button;
    {
        engine::World::BuildScope scope(rig.engine.world());
        engine::GameObject* g = rig.engine.world().CreateUI("Button");
        button = g->AddComponent<engine::Button>();
        auto* load = g->AddComponent<ButtonLoadScene>();
        load->button = button;
        load->showInterstitial = true;
        load->selectLoadingScreen = -1;
        load->sceneName = "Game";
    }
    rig.Step();
    button->onClick.Invoke();
    EXPECT_EQ(ad.shows, 1);
    // The fake reports itself as showing, so the five frames, about 0.08 s, must not start the
    // load; only Close below does.
    rig.Step(5);
    EXPECT_TRUE(rig.events.empty()) << "waits for the interstitial";
    ad.Close();
    rig.Finish();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"change Menu>Game", "loaded Game"}));
}
