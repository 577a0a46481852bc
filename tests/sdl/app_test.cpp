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

TEST(SdlApp, APressThroughTheLetterboxReachesTheSquareUnderIt) {
    Engine engine(EngineConfig::ForTests());
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    SdlBackend* sdl = backend.get();
    engine.SetBackend(std::move(backend));
    SDL_SetWindowSize(sdl->window(), 800, 960);
    RegisterScenes();
    SceneManager::LoadSceneNow("Demo");
    engine.StepFrames(3);

    // The lower-left square is centred on (240, 700) of the canvas: (250, 610) in this window.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = SDL_GetWindowID(sdl->window());
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 250;
    down.button.y = 610;
    SDL_PushEvent(&down);
    engine.StepFrames(1);

    TempDir dir;
    ASSERT_TRUE(sdl->SaveScreenshot(dir.File("demo.png")));
    Picture shot(dir.File("demo.png"));
    ASSERT_EQ(shot.width(), 1080);
    EXPECT_EQ(shot.AtLogical(240, 700), RGB(0xF4, 0xD3, 0x5E));      // pressed
    EXPECT_EQ(shot.AtLogical(440, 700), ToRGB(Color::Hex(0xBFDBF7)));  // its neighbour is not
    EXPECT_GT(shot.CountDifferent(0, 0, 1080, 1920, ToRGB(Color::Hex(0x0B2545))), 100000);
}

// The kelvast executable next to the test programs' folder; empty when it has not been built.
std::string Executable() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return {};
    self[n] = 0;
    auto path = std::filesystem::path(self).parent_path().parent_path() / "kelvast";
    return std::filesystem::exists(path) ? path.string() : std::string();
}

int RunCommand(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
