// The demo scene through the engine on the SDL backend, and the kelvast executable's exit codes.
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "SdlTestUtil.h"
#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"

using namespace engine;
using namespace sdltest;

namespace {

void Press(SdlBackend* sdl, int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(sdl->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// The demo scene in a window wider than the canvas: presses go through the letterbox to the square
// under them, a fired square shows its mark, the button fades the panel in and a tap on it fades it out.
class SdlDemo : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = MakeBackend();
        ASSERT_TRUE(made);
        sdl = made.get();
        engine.SetBackend(std::move(made));
        SDL_SetWindowSize(sdl->window(), 800, 960);  // scale 0.5, bars of 130 px on both sides
        RegisterScenes();
        SceneManager::LoadSceneNow("Demo");
        engine.StepFrames(3);
    }
    // A canvas point (y up) as a window pixel.
    void PressCanvas(float x, float y) {
        Press(sdl, 130 + static_cast<int>(x / 2), static_cast<int>((1920 - y) / 2));
        engine.StepSeconds(0.5f);
    }
    std::unique_ptr<Picture> Shot(const std::string& name) {
        EXPECT_TRUE(sdl->SaveScreenshot(dir.File(name)));
        return std::make_unique<Picture>(dir.File(name));
    }
    Engine engine{EngineConfig::ForTests()};
    SdlBackend* sdl = nullptr;
    TempDir dir;
};

TEST_F(SdlDemo, APressThroughTheLetterboxFiresTheSquareUnderIt) {
    auto before = Shot("before.png");
    ASSERT_EQ(before->width(), 1080);
    PressCanvas(108, 620);  // the lower-left square
    auto after = Shot("after.png");
    EXPECT_NE(after->AtLogical(108, 620), before->AtLogical(108, 620));
    EXPECT_EQ(after->AtLogical(204, 716), before->AtLogical(204, 716));  // its diagonal neighbour is not fired
    // The score line changed.
    int changed = 0;
    for (int y = 1920 - 510; y < 1920 - 430; ++y)
        for (int x = 100; x < 980; ++x) changed += !(after->At(x, y) == before->At(x, y));
    EXPECT_GT(changed, 50);
}

TEST_F(SdlDemo, TheButtonFadesThePanelInAndATapFadesItOut) {
    auto closed = Shot("closed.png");
    PressCanvas(540, 300);
    auto open = Shot("open.png");
    EXPECT_NE(open->AtLogical(540, 1060), closed->AtLogical(540, 1060));
    // While open, the panel takes the touch: the square under it is not fired.
    PressCanvas(540, 1060);
    auto shut = Shot("shut.png");
    EXPECT_EQ(shut->AtLogical(540, 1060), closed->AtLogical(540, 1060));
}

int RunCommand(const std::string& command) { return Shell(command + " >/dev/null 2>&1"); }

TEST(SdlApp, TheExecutableExitCodes) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    std::string data = " --data-dir " + dir.File("data");
    EXPECT_EQ(RunCommand(exe + " --help"), 0);
    EXPECT_EQ(RunCommand(exe + " --no-such-option"), 2);
    EXPECT_EQ(RunCommand(exe + " --frames"), 2);
    EXPECT_EQ(RunCommand(exe + " --headless --frames 30 --seed 5" + data), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("data")));
    EXPECT_EQ(RunCommand(exe + " --headless --frames 5 --scene NoSuchScene" + data), 2);
    // No display and no driver asked for: one clear line and a failure, not a crash.
    EXPECT_EQ(RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + exe + data), 1);
    EXPECT_EQ(RunCommand("SDL_VIDEODRIVER=dummy " + exe + " --frames 10 --screenshot " + dir.File("shot.png") + data), 0);
    Picture shot(dir.File("shot.png"));
    EXPECT_EQ(shot.width(), 1080);
    EXPECT_EQ(shot.height(), 1920);
    // A screenshot that cannot be written fails; a window larger than any renderer is clamped.
    EXPECT_EQ(RunCommand("SDL_VIDEODRIVER=dummy " + exe + " --frames 3 --screenshot /dev/full" + data), 1);
    EXPECT_EQ(RunCommand("SDL_VIDEODRIVER=dummy " + exe + " --frames 3 --window 12000x12000" + data), 0);
}

// Two copies on one data folder would lose each other's progress: the second one says so and stops.
TEST(SdlApp, ASecondCopyOnTheSameFolderStopsWithAMessage) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    std::filesystem::create_directories(dir.File("data"));
    std::string err = dir.File("err.txt");
    // flock(1) holds the folder's lock the way a running copy does.
    int code = Shell("flock " + dir.File("data/prefs.lock") + " " + exe + " --headless --frames 5 --data-dir " +
                     dir.File("data") + " 2>" + err + " >/dev/null");
    EXPECT_EQ(code, 1);
    std::ifstream in(err);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("in use by another copy"), std::string::npos) << all;
}

// The screenshot option on the demo scene: a picture of the canvas's shape that shows something.
TEST(SdlApp, TheDemoScreenshotHasTheCanvasShapeAndIsNotFlat) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    ASSERT_EQ(RunCommand("SDL_VIDEODRIVER=dummy " + exe + " --scene Demo --frames 30 --screenshot " + dir.File("demo.png") +
                         " --data-dir " + dir.File("data")),
              0);
    Picture shot(dir.File("demo.png"));
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width() * 1920, shot.height() * 1080);
    const RGB corner = shot.At(0, 0);
    EXPECT_GT(shot.CountDifferent(0, 0, shot.width(), shot.height(), corner), shot.width() * shot.height() / 4);
    // The board's squares are drawn: the centre of the lower-left one is not the background.
    EXPECT_FALSE(Near(shot.AtLogical(108, 620), corner, 8));
}

TEST(SdlApp, WithoutADisplayTheMessageNamesTheWaysOut) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    std::string out = dir.File("err.txt");
    int status = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + exe + " --data-dir " + dir.File("d") + " 2>" + out + " >/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("--headless"), std::string::npos) << all;
    EXPECT_NE(all.find("xvfb-run"), std::string::npos) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;
}

}  // namespace

namespace {

// The remote-configuration file reaches the economy table: its table is applied and kept as the last
// good copy in the data folder; without the option, remote_config.json in the data folder is read.
TEST(SdlApp, TheRemoteConfigFileReachesTheEconomyTable) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    const std::string remote =
        R"({"Economy": "{\"EconomyData\": {\"sinkShipReward\": {\"shipX1\": 77}}}"})";
    auto keptReward = [&](const std::string& data) {
        std::ifstream in(data + "/Economy.json");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all.find("77") != std::string::npos;
    };
    std::string given = dir.Write("given.json", remote);
    ASSERT_EQ(RunCommand(exe + " --headless --frames 5 --scene Match --remote-config " + given + " --data-dir " +
                         dir.File("a")),
              0);
    EXPECT_TRUE(keptReward(dir.File("a")));

    std::filesystem::create_directories(dir.File("b"));
    dir.Write("b/remote_config.json", remote);
    ASSERT_EQ(RunCommand(exe + " --headless --frames 5 --scene Match --data-dir " + dir.File("b")), 0);
    EXPECT_TRUE(keptReward(dir.File("b")));

    // No file at all: no remote value, nothing kept.
    ASSERT_EQ(RunCommand(exe + " --headless --frames 5 --scene Match --data-dir " + dir.File("c")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("c/Economy.json")));
}

}  // namespace
