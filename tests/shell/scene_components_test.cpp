/*
 * Drives small scene components through real frames of a World and reads their effect back from
 * engine state, much of it global. A test attaches a component, sets its public fields and then
 * steps frames or closes a build scope so that the component's own code runs. Time, input, scene
 * and application settings outlive a single test, so the first fixture resets or restores them
 * around each one. The link test uses the UI fixture instead: it taps computed positions in a text
 * and collects the addresses given to the URL opener.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "shell/SceneComponents.h"

using namespace Kelvast;
using engine::Application;
using engine::GameObject;
using engine::World;

namespace {

class SceneComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Input::Reset();
        engine::SceneManager::Reset();
        // A requested scene load is carried out here, after the frame's flush, so a test sees the
        // new scene only once it has called Step().
        world.AddFrameHook(engine::FramePhase::AfterFlush, [this] { engine::SceneManager::Update(world); });
        savedDevice = Application::device();
        savedFps = Application::targetFrameRate();
    }
    void TearDown() override {
        engine::SceneManager::Reset();
        engine::Input::Reset();
        // The handler goes first, so that switching the mode off on the next line does not call
        // into a test's lambda.
        Application::SetNeverSleepHandler(nullptr);
        Application::SetNeverSleep(false);
        Application::device() = savedDevice;
        Application::SetTargetFrameRate(savedFps);
    }
    void Step(int frames = 1, float dt = 1.f / 60) {
        // A given dt instead of the real clock makes the expected angles exact.
        for (int i = 0; i < frames; ++i) world.Frame(dt);
    }

    World world;
    engine::DeviceInfo savedDevice;
    int savedFps = 0;
};

TEST_F(SceneComponentsTest, RotateUITurnsByItsSpeedTimesGameTime) {
    auto* spinner = world.Create("spinner")->AddComponent<RotateUI>();
    spinner->rotationSpeed = 90;
    // 90 degrees per second over half a second gives 45.
    Step(1, 0.5f);  // the first frame starts the component; its update already counts
    EXPECT_NEAR(spinner->transform().localRotation(), 45, 1e-3);
    engine::Time::SetTimeScale(0);
    Step(3, 0.5f);
    EXPECT_NEAR(spinner->transform().localRotation(), 45, 1e-3) << "paused game time stops the spinner";
    engine::Time::SetTimeScale(1);
    // 20 frames of 0.5 s at 90 degrees per second add 900; 945 less two full turns of 360 leaves
    // 225.
    Step(20, 0.5f);  // 45 + 900 degrees
    EXPECT_NEAR(spinner->transform().localRotation(), 225, 1e-2) << "the angle stays within one turn";
}

TEST_F(SceneComponentsTest, MultitouchSetsTheInputModeWhenCreated) {
    for (bool on : {true, false}) {
        // Starts from the opposite of the wanted mode, so that only the component can bring the
        // change.
        engine::Input::SetMultiTouchEnabled(!on);
        // Holds back the waking of new components until the closing brace, which leaves time to
        // fill their fields after AddComponent().
        World::BuildScope scope(world);
        auto* m = world.Create("touch")->AddComponent<Multitouch>();
        m->_multiTouchEnabled = on;  // set by the scene before the component wakes
        EXPECT_EQ(engine::Input::multiTouchEnabled(), !on);
    }
    EXPECT_FALSE(engine::Input::multiTouchEnabled()) << "each took effect when its scope closed";
}

TEST_F(SceneComponentsTest, NeverSleepPhoneFramesAtTheRefreshRateAndKeepsTheScreenOn) {
    // Static, so the handler needs no capture and can never refer to a dead local; cleared because
    // it keeps its content if the test is repeated.
    static std::vector<bool> told;
    told.clear();
    Application::SetNeverSleepHandler([](bool on) { told.push_back(on); });
    struct Case {
        unsigned numerator, denominator;
        int fps;
    };
    // 59.94 Hz truncates to 59; an unknown rate keeps what was set.
    for (Case c : {Case{60000, 1001, 59}, Case{144, 1, 144}, Case{0, 1, 30}, Case{60, 0, 30}}) {
        // Back to a known rate in each round; otherwise the unknown-rate cases would find the 144
        // of the case before them.
        Application::SetTargetFrameRate(30);
        Application::device().refreshRateNumerator = c.numerator;
        Application::device().refreshRateDenominator = c.denominator;
        world.Create("phone")->AddComponent<NeverSleepPhone>();
        EXPECT_EQ(Application::targetFrameRate(), 30) << "nothing before Start";
        Step();
        EXPECT_EQ(Application::targetFrameRate(), c.fps) << c.numerator << "/" << c.denominator;
        EXPECT_TRUE(Application::neverSleep());
    }
    // One true for each of the four components, even though the mode is already on after the
    // first, preceded by a single false.
    EXPECT_EQ(told, (std::vector<bool>{false, true, true, true, true}));
}

TEST_F(SceneComponentsTest, PersistentObjectSurvivesASceneLoad) {
    engine::SceneManager::Register("Next", [](World& w) { w.Create("fresh"); });
    GameObject* keeper = world.Create("keeper");
    keeper->AddComponent<PersistentObject>();
    // Not a root object, which the component answers with a warning instead of keeping it.
    GameObject* child = world.Create("child", world.Create("parent"));
    child->AddComponent<PersistentObject>();
    world.Create("scenery");
    // Has to exist before the frame below, in which the component starts and logs its warning.
    engine::LogCapture log;
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"child\" is not a root object"));

    auto* button = world.Create("button")->AddComponent<TestButtonGoToScene>();
    EXPECT_EQ(button->m_sceneToGo, "MainMenu");
    button->m_sceneToGo = "Next";
    button->GoToScene();
    // Roots stand in creation order: keeper 0, parent 1, scenery 2. The old scene is therefore
    // still complete after GoToScene().
    EXPECT_EQ(world.FindByName("scenery"), world.roots()[2]) << "the load waits for the end of the frame";
    Step();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Next");
    // The same pointer, so the object itself was kept and not rebuilt under its name.
    EXPECT_EQ(world.FindByName("keeper"), keeper);
    EXPECT_EQ(world.FindByName("scenery"), nullptr);
    EXPECT_EQ(world.FindByName("parent"), nullptr);
    EXPECT_NE(world.FindByName("fresh"), nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Links in a rich text

#include "engine/ui/Text.h"
#include "engine/ui_fixture.h"

namespace {

class HyperLinkPointerTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Collects addresses instead of opening them; true reports the opening as successful.
        Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Removed while the fixture still exists, as the opener captures it.
        Application::SetUrlOpener(nullptr);
        UiTest::TearDown();
    }
    std::vector<std::string> opened;
};

TEST_F(HyperLinkPointerTest, AClickedLinkIsLoggedAndOpenedOnlyIfItIsAWebAddress) {
    // 20 px font: 11 px per character on one 24 px line, left and top aligned from (100, 500).
    GameObject* g = Box("Legal", nullptr, {100 + 300, 500 - 50}, {600, 100}, false);
    auto* text = g->AddComponent<engine::Text>();
    text->SetFontSize(20);
    // The text begins at the box's corner: centre 400 less half of 600 is x = 100, and 450 plus
    // half of 100 is y = 500.
    text->SetAlignment(engine::TextAlign::TopLeft);
    text->SetText("See <link=\"https://kelvast.example/terms\">terms</link> or <link=\"file:///etc/passwd\">this</link>");
    g->AddComponent<HyperLinkPointer>();
    Step();

    engine::LogCapture log;
    // 1.5 characters is the middle of the one at index 1, and 488 is 12 px below the top, the
    // middle of the 24 px line.
    Tap({100 + 11 * 1.5f, 488});  // "e" of See: no link
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(opened.empty());

    // Tags take up no width: the visible text is "See terms or this", where "r" of terms has index
    // 6 and "h" of this index 14.
    Tap({100 + 11 * 6.5f, 488});  // "r" of terms
    EXPECT_EQ(opened, (std::vector<std::string>{"https://kelvast.example/terms"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[HyperLinkPointer] https://kelvast.example/terms"));

    log.Clear();
    Tap({100 + 11 * 14.5f, 488});  // "h" of this
    EXPECT_EQ(opened.size(), 1u) << "a file address is never handed to the system";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[HyperLinkPointer] file:///etc/passwd"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "refused a non-web address"));
}

}  // namespace
