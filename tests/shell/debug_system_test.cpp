/*
 * Drives the on-screen debug overlay in a bare world, with no engine around it. Build creates an
 * overlay in its hidden state, and the tests then print to it and compare its text, line counter
 * and visibility. DebugSystem keeps one static instance, which the first overlay claims, so each
 * test has to leave none behind. The last test carries an overlay through scene loads, which run
 * inside the world's frame by way of a hook that SetUp adds.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/DebugSystem.h"

using namespace Kelvast;
using engine::GameObject;
using engine::World;

namespace {

class DebugSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::SceneManager::Reset();
        // LoadScene only requests a scene; this hook carries the request out during world.Frame,
        // since there is no engine here to do it.
        world.AddFrameHook(engine::FramePhase::AfterFlush, [this] { engine::SceneManager::Update(world); });
    }
    // An overlay that outlived its test would still be the instance, and the next test's overlay
    // would remove itself.
    void TearDown() override {
        world.Clear();
        engine::SceneManager::Reset();
    }

    // An overlay as a scene sets it up: a hidden panel with a disabled background and an empty text.
    static DebugSystem* Build(World& w, const std::string& name, bool activate = true) {
        // The overlay's fields are filled in after AddComponent, yet it has to start with them
        // set. The scope holds the start-up back until it closes on return, which is why the tests
        // see the finished overlay without stepping a frame.
        World::BuildScope scope(w);
        GameObject* root = w.Create(name);
        GameObject* panel = w.CreateUI("Panel", root);
        panel->SetActive(false);
        auto* background = w.CreateUI("Background", root)->AddComponent<engine::Image>();
        background->SetEnabled(false);
        auto* text = w.CreateUI("Text", panel)->AddComponent<engine::Text>();
        auto* debug = root->AddComponent<DebugSystem>();
        debug->activate = activate;
        debug->debugObject = panel;
        debug->debugText = text;
        debug->blackBackground = background;
        return debug;
    }
    static std::string Shown(const DebugSystem* d) { return d->debugText->text(); }
    static std::string Header() { return "Kelvast v" + engine::Application::version() + "\n"; }

    World world;
};

TEST_F(DebugSystemTest, TheFortySixthLineIsShownAloneOnAClearedOverlay) {
    DebugSystem* debug = Build(world, "Debug");
    EXPECT_EQ(DebugSystem::Instance(), debug);
    EXPECT_TRUE(debug->debugObject->activeSelf());
    EXPECT_TRUE(debug->blackBackground->enabled());
    EXPECT_EQ(Shown(debug), Header());
    EXPECT_EQ(debug->debugLines, 0);

    std::string expected = Header();
    // Fills the overlay exactly to its limit: all 45 lines stay, below the header.
    for (int i = 1; i <= 45; ++i) {
        debug->Print("line " + std::to_string(i));
        expected += "line " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(Shown(debug), expected) << "the header does not count as a line";
    EXPECT_EQ(debug->debugLines, 45);

    debug->Print("line 46");
    // The counter stood at 45, so the whole text went, header included, and counting began again
    // with this line at 1.
    EXPECT_EQ(Shown(debug), "line 46\n");
    EXPECT_EQ(debug->debugLines, 1);

    debug->ClearDebug();
    // Clearing by hand does not bring the header back either.
    EXPECT_EQ(Shown(debug), "");
    EXPECT_EQ(debug->debugLines, 0);

    // A limit lowered below the lines shown still clears rather than letting the text grow.
    for (int i = 0; i < 5; ++i) debug->Print("x");
    // The counter is at 5 when the limit drops to 3, so a check for equality alone would never
    // clear; reaching or passing the limit has to be enough.
    debug->maxDebugLines = 3;
    debug->Print("after");
    EXPECT_EQ(Shown(debug), "after\n");
}

TEST_F(DebugSystemTest, AnInactiveOverlayShowsNothing) {
    DebugSystem* debug = Build(world, "Debug", false);
    EXPECT_EQ(DebugSystem::Instance(), debug) << "still the instance";
    debug->Print("hidden");
    EXPECT_FALSE(debug->debugObject->activeSelf());
    EXPECT_FALSE(debug->blackBackground->enabled());
    EXPECT_EQ(Shown(debug), "");
    EXPECT_EQ(debug->debugLines, 0);
}

TEST_F(DebugSystemTest, WithPrintVariantOnlyVariantLinesShowAndTheyAreLogged) {
    DebugSystem* debug = Build(world, "Debug");
    debug->printVariant = true;
    engine::LogCapture log;
    debug->Print("ordinary");
    debug->Print("ENTER MATCH", true);
    // The ordinary line is dropped completely: it is neither shown nor counted nor logged.
    EXPECT_EQ(Shown(debug), Header() + "ENTER MATCH\n");
    EXPECT_EQ(debug->debugLines, 1);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, engine::LogLevel::Info);
    EXPECT_EQ(entries[0].text, "ENTER MATCH");

    debug->printVariant = false;
    debug->Print("both kinds show", false);
    // One variant line from before plus this ordinary one; changing the flag leaves the counter
    // alone.
    EXPECT_EQ(debug->debugLines, 2);
    EXPECT_EQ(log.Entries().size(), 1u) << "only printVariant sends lines to the log";
}

TEST_F(DebugSystemTest, ASecondInstanceInALaterSceneRemovesItselfAndLeavesTheFirst) {
    // The overlay is kept across loads, so it is still the instance when the next scene builds its
    // own.
    engine::SceneManager::Register("Intro", [](World& w) {
        Build(w, "Debug")->gameObject()->DontDestroyOnLoad();
    });
    // Weak references rather than plain pointers, so the test can ask whether the second overlay's
    // parts still exist before reading them.
    engine::Ref<GameObject> secondPanel;
    engine::Ref<engine::Text> secondText;
    engine::SceneManager::Register("Game", [&](World& w) {
        DebugSystem* d = Build(w, "Debug (game)");
        secondPanel = d->debugObject;
        secondText = d->debugText;
    });
    engine::SceneManager::Register("Plain", [](World&) {});

    engine::SceneManager::LoadSceneNow("Intro");
    DebugSystem* first = DebugSystem::Instance();
    ASSERT_NE(first, nullptr);
    first->Print("kept");

    engine::SceneManager::LoadScene("Game");
    world.Frame(1.f / 60);  // the load
    EXPECT_EQ(DebugSystem::Instance(), first);
    EXPECT_EQ(world.FindByName("Debug (game)"), nullptr) << "gone from the scene at once";
    GameObject* second = nullptr;
    // FindByName already passes over an object that is being destroyed, so it is looked for among
    // the roots, which list it until the frame ends.
    for (GameObject* root : world.roots())
        if (root->name() == "Debug (game)") second = root;
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsDestroying()) << "deleted at the end of the frame, like every destruction";
    ASSERT_TRUE(secondText && secondPanel);
    EXPECT_EQ(secondText->text(), "") << "it set nothing up";
    EXPECT_FALSE(secondPanel->activeSelf());
    world.Frame(1.f / 60);
    EXPECT_EQ(world.roots().size(), 1u) << "only the first overlay is left";
    EXPECT_EQ(DebugSystem::Instance(), first);
    // The text is intact, so the second overlay did not write to the first one on its way out.
    EXPECT_EQ(Shown(first), Header() + "kept\n");

    // Once the first is gone, the next one created takes its place.
    world.Destroy(first->gameObject());
    // Destruction takes effect within a frame; only after it is the instance empty and free for
    // the next overlay.
    world.Frame(1.f / 60);
    EXPECT_EQ(DebugSystem::Instance(), nullptr);
    DebugSystem* next = Build(world, "Debug (later)");
    EXPECT_EQ(DebugSystem::Instance(), next);
    EXPECT_FALSE(next->IsDestroying());
}

}  // namespace
