// The save hook (at a scene change, on focus loss, in the background, on quit) and the utilities:
// the shuffle over the engine's random source, calls after frames, the platform switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "framework/DataSaver.h"
#include "framework/SceneLoader.h"
#include "framework/Utility.h"

using Orvanta::DataSaver;
using Orvanta::SceneLoader;
using Orvanta::Utility;

namespace {

// A file store in a fresh folder, a saver and a loader; a component that writes its state when asked.
struct SaverRig {
    std::filesystem::path dir;
    engine::Engine engine{engine::EngineConfig::ForTests()};
    DataSaver* saver = nullptr;
    SceneLoader* loader = nullptr;
    int asked = 0;
    engine::Subscription onSave;

    SaverRig() {
        // The process id keeps test processes that run side by side out of each other's folder,
        // and removing it first drops what an earlier run may have left, so a key not written yet
        // reads as missing.
        dir = std::filesystem::temp_directory_path() / ("kelvast-saver-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        EXPECT_TRUE(engine::Prefs::Open(dir.string()));
        engine::SceneManager::Reset();
        engine::SceneManager::Register("One", [](engine::World&) {});
        engine::SceneManager::Register("Two", [](engine::World&) {});
        engine::SceneManager::LoadSceneNow("One");
        saver = DataSaver::Install(engine.world());
        loader = SceneLoader::Install(engine.world());
        // Writes to the preferences from inside the save event. The value reaches the disk only if
        // the saver flushes after its listeners have run, which is what the cases check.
        onSave = engine::Subscription(DataSaver::OnSavePreferences, [this] {
            ++asked;
            engine::Prefs::SetInt("written-when-asked", asked);
        });
        engine.StepFrames(1);
    }
    ~SaverRig() {
        // Unsubscribed first, since the event is static and the handler captures this. The
        // preferences then leave the file store before its folder is deleted.
        onSave.Reset();
        engine::SceneManager::Reset();
        engine::Prefs::UseInMemory();
        std::filesystem::remove_all(dir);
    }
    // What a fresh process would read from the file now.
    int Stored(const char* key) {
        const std::string path = engine::Prefs::FilePath();
        // Reopening drops values that exist only in memory. Closing must not write pending ones
        // either: in the case that saves nothing, 7 was set before and -1, the default for a
        // missing key, is read back.
        engine::Prefs::Close();
        engine::Prefs::Open(dir.string());
        return engine::Prefs::GetInt(key, -1);
    }
};

}  // namespace

TEST(DataSaver, FlushesAtASceneChangeOnFocusLossInTheBackgroundAndOnQuit) {
    struct Case {
        const char* name;
        std::function<void(SaverRig&)> act;
        int asks;  // OnSavePreferences raised
    };
    // No frame is stepped between an action and its checks, so the save has to happen within the
    // notification or the LoadScene call itself. It also means that the two notifications of the
    // minimised case fall in the same frame and count as one.
    const Case cases[] = {
        {"scene change", [](SaverRig& r) { r.loader->LoadScene("Two"); }, 1},
        {"focus lost", [](SaverRig&) { engine::Application::NotifyFocus(false); }, 1},
        {"background", [](SaverRig&) { engine::Application::NotifyPause(true); }, 1},
        {"quit", [](SaverRig&) { engine::Application::NotifyQuit(); }, 1},
        {"minimised: focus lost and background in one frame save once",
         [](SaverRig&) {
             engine::Application::NotifyFocus(false);
             engine::Application::NotifyPause(true);
         },
         1},
        {"coming back saves nothing",
         [](SaverRig&) {
             engine::Application::NotifyFocus(true);
             engine::Application::NotifyPause(false);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaverRig rig;
        engine::Prefs::SetInt("set-before", 7);
        c.act(rig);
        EXPECT_EQ(rig.asked, c.asks);
        if (c.asks) {
            EXPECT_EQ(rig.Stored("set-before"), 7) << "what was set before is on disk";
            EXPECT_EQ(rig.Stored("written-when-asked"), 1) << "what the listeners wrote is on disk too";
        } else {
            EXPECT_EQ(rig.Stored("set-before"), -1);
        }
    }
}

TEST(DataSaver, SavesAgainInALaterFrame) {
    SaverRig rig;
    engine::Application::NotifyFocus(false);
    // Ends the frame in which repeated notifications are merged into one save; without it, the
    // second loss of focus wouldn't count.
    rig.engine.StepFrames(1);
    engine::Application::NotifyFocus(true);
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(rig.saver->saves(), 2);
}

TEST(Shuffle, IsAPermutationAndRepeatsForASeed) {
    std::vector<int> base(52);
    std::iota(base.begin(), base.end(), 0);
    auto shuffled = [&](uint32_t seed) {
        engine::Random::Seed(seed);
        std::vector<int> v = base;
        std::vector<int>& out = Utility::Shuffle(v);
        EXPECT_EQ(&out, &v) << "in place, and returned";
        return v;
    };
    const std::vector<int> a = shuffled(11), b = shuffled(11), c = shuffled(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, base);
    EXPECT_TRUE(std::is_permutation(a.begin(), a.end(), base.begin()));

    // Fisher-Yates draws exactly n - 1 numbers, j from [i, n): the same draws give the same order.
    engine::Random::Seed(11);
    std::vector<int> expected = base;
    // The upper bound is exclusive and i runs from 0 to 50, which makes 51 draws for 52 elements;
    // the last picks 50 or 51. A change in the number or range of the draws breaks this check even
    // if the result is still a good shuffle.
    for (int i = 0; i + 1 < int(expected.size()); ++i) std::swap(expected[i], expected[engine::Random::Range(i, 52)]);
    EXPECT_EQ(a, expected);

    std::array<std::string, 3> words{"a", "b", "c"};
    engine::Random::Seed(3);
    Utility::Shuffle(words);
    std::array<std::string, 3> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::string, 3>{"a", "b", "c"}));

    std::vector<int> one{42}, none;
    Utility::Shuffle(one);
    Utility::Shuffle(none);
    EXPECT_EQ(one, std::vector<int>{42});

    // Two elements: both orders come up.
    int swapped = 0;
    // The draws go on from the seed set above, so the outcome is the same on each run and the two
    // bounds can't fail by chance.
    for (int i = 0; i < 100; ++i) {
        std::vector<int> two{1, 2};
        swapped += Utility::Shuffle(two)[0] == 2;
    }
    EXPECT_GT(swapped, 0);
    EXPECT_LT(swapped, 100);
}

namespace {
class Host : public engine::Component {};
}  // namespace

TEST(Utility, CallAfterFramesCallsInTheFirstStepOrAfterThatManyFrames) {
    engine::Engine engine(engine::EngineConfig::ForTests());
    Host* host;
    {
        engine::World::BuildScope scope(engine.world());
        host = engine.world().Create("Host")->AddComponent<Host>();
    }
    engine.StepFrames(1);
    // 0 and below must call within StartRoutine, before a frame is stepped; 1 and 3 must take that
    // many steps.
    for (int frames : {0, -2, 1, 3}) {
        SCOPED_TRACE(frames);
        int called = 0, steps = 0;
        host->StartRoutine(Utility::CallAfterFrames(frames, [&] { ++called; }));
        if (frames <= 0) {
            EXPECT_EQ(called, 1) << "at once";
        }
        while (!called && steps < 10) {
            engine.StepFrames(1);
            ++steps;
        }
        EXPECT_EQ(steps, std::max(frames, 0));
        // Two more frames show that the routine ends after its one call.
        engine.StepFrames(2);
        EXPECT_EQ(called, 1);
    }
}

TEST(Utility, ActivateOnBuildTargetShowsItsObjectOnlyWhereMeant) {
    using Orvanta::BuildTarget;
    struct Case {
        BuildTarget target;
        bool android, iOS, expected;
    };
    // On the desktop the android flag decides: set, the object stays, and with iOS alone it is
    // hidden. With neither flag, it is hidden on Android too.
    for (const Case& c : {Case{BuildTarget::Desktop, true, false, true}, Case{BuildTarget::Desktop, false, true, false},
                          Case{BuildTarget::Android, false, false, false}, Case{BuildTarget::IOS, false, true, true}}) {
        // The target is static and has to be set before the component's life cycle runs; the last
        // line of the test puts Desktop back for the tests after it.
        Orvanta::ActivateOnBuildTarget::SetCurrent(c.target);
        engine::Engine engine(engine::EngineConfig::ForTests());
        engine::GameObject* g;
        {
            engine::World::BuildScope scope(engine.world());
            g = engine.world().Create("Thing");
            auto* a = g->AddComponent<Orvanta::ActivateOnBuildTarget>();
            a->android = c.android;
            a->iOS = c.iOS;
        }
        engine.StepFrames(1);
        EXPECT_EQ(g->activeSelf(), c.expected);
    }
    Orvanta::ActivateOnBuildTarget::SetCurrent(BuildTarget::Desktop);
}

TEST(Utility, FirstInactiveChildAndDestroyAllChildren) {
    engine::Engine engine(engine::EngineConfig::ForTests());
    engine::World::BuildScope scope(engine.world());
    engine::GameObject* parent = engine.world().Create("Parent");
    engine::World& w = engine.world();
    w.Create("a", parent);
    engine::GameObject* b = w.Create("b", parent);
    engine::GameObject* c = w.Create("c", parent);
    EXPECT_EQ(Utility::GetFirstInactiveChildren(parent), nullptr);
    // c is switched off before b, yet b is expected: the order of the children counts, not the
    // order of switching off.
    c->SetActive(false);
    b->SetActive(false);
    EXPECT_EQ(Utility::GetFirstInactiveChildren(parent), b);
    Utility::DestroyAllChildren(parent);
    // The children are counted only after a frame, so the test doesn't demand that they are gone
    // as soon as the call returns.
    engine.StepFrames(1);
    EXPECT_EQ(parent->childCount(), 0);
}
