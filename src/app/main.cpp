// kelvast: the game in a window (SDL2), or headless for a fixed number of frames.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Scenes.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "services/RemoteConfigService.h"

namespace {

constexpr const char* kProgram = "kelvast";

int Run(const app::CommandLineOptions& o) {
    std::string dataDir = o.dataDir.empty() ? app::DefaultDataDir([](const char* n) { return std::getenv(n); }) : o.dataDir;
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) {
            std::cerr << kProgram << ": cannot create the data directory " << dataDir << ": " << ec.message() << "\n";
            return 1;
        }
    }

    // The window comes first: without a display there is nothing else to set up.
    std::unique_ptr<engine::SdlBackend> window;
    if (!o.headless) {
        std::string why;
        engine::SdlBackendOptions options;
        options.windowWidth = o.windowWidth;
        options.windowHeight = o.windowHeight;
        window = engine::SdlBackend::Create(options, &why);
        if (!window) {
            std::cerr << kProgram << ": no display available (" << why << "); run with --headless, or under xvfb-run -a "
                      << kProgram << " for a virtual display\n";
            return 1;
        }
    }

    engine::EngineConfig config;
    config.dataDir = dataDir;
    // The asset roots are the engine's defaults ($KELVAST_ASSETS or the build's folders).
    config.seed = o.seed.value_or(0);
    engine::Engine engine(config);
    if (engine::Prefs::Mode() == engine::PrefsMode::InUse) {
        // Two copies on one folder would each overwrite the other's progress.
        std::cerr << kProgram << ": the data folder " << dataDir
                  << " is in use by another copy of the game (or the simulator); close it first\n";
        return 1;
    }
    if (window) engine.SetBackend(std::move(window));
    if (dataDir.empty()) engine::Log::Warning("[Main] no home directory: the save data is kept in memory only");
    // The remote-configuration stand-in's server reads its values from a file; until the start-up
    // services fetch them, they are fetched and made active before the first scene.
    std::string remoteConfig = o.remoteConfigPath;
    if (remoteConfig.empty() && !dataDir.empty()) remoteConfig = (std::filesystem::path(dataDir) / "remote_config.json").string();
    if (!remoteConfig.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(remoteConfig, ec))
            engine::Log::Info("[Main] remote configuration file: " + remoteConfig);
        else if (!o.remoteConfigPath.empty())
            engine::Log::Warning("[Main] remote configuration file not found: " + remoteConfig);
        Orvanta::Services::RemoteConfigService::LoadServerFile(remoteConfig);
        Orvanta::Services::RemoteConfigService::FetchAndActivateNow();
    }

    RegisterScenes();
    if (!engine::SceneManager::Exists(o.sceneName)) {
        std::cerr << kProgram << ": unknown scene '" << o.sceneName << "'\n";
        return 2;
    }
    engine::SceneManager::LoadSceneNow(o.sceneName);

    if (o.headless || !o.screenshotPath.empty()) {
        int frames = o.frames.value_or(o.headless ? app::kDefaultHeadlessFrames : app::kDefaultScreenshotFrames);
        engine.StepFrames(frames, 1.f / 60);
        bool ok = o.screenshotPath.empty() || engine.backend().SaveScreenshot(o.screenshotPath);
        engine::Application::NotifyQuit();
        engine::Prefs::Save();
        return ok ? 0 : 1;
    }
    // With --frames the window closes itself after that many frames (automated runs under xvfb-run).
    int framesLeft = o.frames.value_or(0);
    if (o.frames) {
        engine.world().AddFrameHook(engine::FramePhase::EndOfFrame, [&framesLeft] {
            if (--framesLeft <= 0) engine::Application::Quit();
        });
    }
    return engine.Run();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::CommandLineResult cl = app::ParseCommandLine(args);
    if (!cl.ok()) {
        std::cerr << kProgram << ": " << cl.error << "\n\n" << app::Usage(kProgram);
        return cl.exitCode();
    }
    if (cl.options.help) {
        std::cout << app::Usage(kProgram);
        return 0;
    }
    int code = Run(cl.options);
    SDL_Quit();
    return code;
}
