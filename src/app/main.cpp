// kelvast: the game in a window (SDL2), or headless for a fixed number of frames.
#include <SDL.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <random>

#include "ads/AdsSetup.h"
#include "ads/SafeAreaResizer.h"
#include "app/CommandLine.h"
#include "analytics/AppServices.h"
#include "app/Scenes.h"
#include "app/scenes/Autoplay.h"
#include "app/scenes/LogViewerView.h"
#include "data/DataAccess.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/AudioDevice.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "shell/GameManager.h"
#include "services/ReviewService.h"

namespace {

constexpr const char* kProgram = "kelvast";

// A message for the person at the terminal, on standard error, after the program's name.
void Complain(const std::string& message) { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); }

// The bot plays the requested matches as fast as the machine allows and reports them on one line.
int RunAutoplayCommand(engine::Engine& engine, const app::CommandLineOptions& o) {
    // The summary line stays readable (unless KELVAST_LOG_ECHO says what to show).
    if (!std::getenv("KELVAST_LOG_ECHO")) engine::Log::SetEchoLevel(engine::LogLevel::Warning);
    AutoplayBot bot(o.seed.value_or(std::random_device{}()));
    const auto started = std::chrono::steady_clock::now();
    const bool ok = RunAutoplay(engine, bot, *o.autoplay, 8.f, 60000, !o.headless);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine::Application::NotifyQuit();
    engine::Prefs::Save();
    const AutoplayStats& s = bot.stats();
    char line[512];
    std::snprintf(line, sizeof line,
                  "autoplay: %d matches, %d wins, %d losses, %d coins, %.2f s (%lld frames, %d taps; %d tutorial steps, "
                  "%d consent answers, %d ads closed, %d popups of the rules, %d rated, %d review dialogs, %d banners folded)",
                  s.matches, s.wins, s.losses, Kelvast::DataAccess::CurrentCoins(), seconds,
                  static_cast<long long>(s.frames), s.taps, s.tutorialSteps, s.consentAnswers, s.adsClosed,
                  s.popupsClosed, s.rated, s.reviewDialogs, s.bannersCollapsed);
    std::printf("%s\n", line);
    if (!ok) {
        Complain("autoplay stopped making progress after " + std::to_string(s.matches) + " matches (last: " +
                 bot.lastAction() + ")");
        return 1;
    }
    return 0;
}

// The start-up's steps in the log, each with the time since launch (real time, and the engine's frame
// time, which is what a headless run steps): "[Startup] Intro at 2.52 s (frame time 2.50 s)".
class StartupTimeline {
public:
    StartupTimeline() : launched_(std::chrono::steady_clock::now()) {
        scenes_ = engine::Subscription(engine::SceneManager::sceneLoaded(), [this](const std::string& name) { Mark(name); });
    }
    // Once a frame until the first screen of the game is up (the menu, or the tutorial's match).
    void Poll() {
        if (done_) return;
        Kelvast::GameManager* gm = Kelvast::GameManager::Instance();
        if (!gm) return;
        engine::GameObject* menu = gm->MainMenu.Get();
        if (menu && menu->activeInHierarchy()) {
            Mark("main menu");
            done_ = true;
        } else if (gm->ActiveLayer() == Kelvast::Kelvast_Layer::Game) {
            Mark("first match");
            done_ = true;
        }
    }

private:
    void Mark(const std::string& what) {
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - launched_).count();
        engine::Log::Info("[Startup] " + what + " at " + engine::FixedToString(real, 2) + " s (frame time " +
                          engine::FixedToString(engine::Time::realtimeSinceStartup(), 2) + " s)");
    }
    std::chrono::steady_clock::time_point launched_;
    engine::Subscription scenes_;
    bool done_ = false;
};

int Run(const app::CommandLineOptions& o) {
    StartupTimeline timeline;
    std::string dataDir = o.dataDir.empty() ? app::DefaultDataDir([](const char* n) { return std::getenv(n); }) : o.dataDir;
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) {
            Complain("cannot create the data directory " + dataDir + ": " + ec.message());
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
        if (o.pictureCacheKiB) options.pictureCacheBytes = size_t(*o.pictureCacheKiB) << 10;
        window = engine::SdlBackend::Create(options, &why);
        if (!window) {
            Complain("no display available (" + why + "); run with --headless, or under xvfb-run -a " +
                     std::string(kProgram) + " for a virtual display");
            return 1;
        }
    }

    // Without a window nobody else asks the machine for its memory (the ads tell device classes by it).
    if (o.headless) engine::Application::device().systemMemoryMB = SDL_GetSystemRAM();
    engine::EngineConfig config;
    config.dataDir = dataDir;
    // The asset roots are the engine's defaults ($KELVAST_ASSETS or the build's folders).
    config.seed = o.seed.value_or(0);
    engine::Engine engine(config);
    if (engine::Prefs::Mode() == engine::PrefsMode::InUse) {
        // Two copies on one folder would each overwrite the other's progress.
        Complain("the data folder " + dataDir +
                 " is in use by another copy of the game (or the simulator); close it first");
        return 1;
    }
    if (window) engine.SetBackend(std::move(window));
    if (dataDir.empty()) engine::Log::Warning("[Main] no home directory: the save data is kept in memory only");
    Orvanta::AppServicesOptions services;
    services.dataDir = dataDir;
    services.remoteConfig = o.remoteConfigPath;
    services.remoteConfigGiven = !o.remoteConfigPath.empty();
    services.offline = o.offline;
    services.services = o.services;
    Orvanta::AppServices::Start(services);
    struct StopServices {
        ~StopServices() { Orvanta::AppServices::Stop(); }
    } stopServices;

    // The simulated ad network and the consent region: the file's options first, the command line's after.
    std::string adsText = o.adsOptions;
    if (!o.adsFile.empty()) {
        std::string why;
        std::optional<std::string> fileText = Orvanta::AdsOptions::ReadFile(o.adsFile, &why);
        if (!fileText) {
            Complain("--ads-file: " + why);
            return 2;
        }
        adsText = *fileText + (adsText.empty() ? "" : "," + adsText);
    }
    {
        std::string why;
        std::optional<Orvanta::AdsOptions> ads = Orvanta::AdsOptions::Parse(adsText, &why);
        if (!ads) {
            Complain("--ads: " + why);
            return 2;
        }
        // A headless run has no player to answer a consent form: it runs as outside the GDPR area
        // unless the options name the region.
        if (o.headless && adsText.find("region=") == std::string::npos)
            ads->region = Orvanta::Services::ConsentRegion::OutsideGdprArea;
        Orvanta::AdsSetup::Configure(*ads);
    }

    if (o.safeArea) Orvanta::SafeAreaResizer::SetInsets((*o.safeArea)[0], (*o.safeArea)[1], (*o.safeArea)[2], (*o.safeArea)[3]);

    if (auto review = Orvanta::Services::ReviewService::Parse(o.review)) Orvanta::Services::ReviewService::SetAnswer(*review);
    // Without a window nobody would see a browser open: the address is only logged.
    if (o.headless) engine::Application::SetUrlOpener([](const std::string& url) {
        engine::Log::Info("[Main] would open " + url);
        return true;
    });

    RegisterScenes();
    if (!engine::SceneManager::Exists(o.sceneName)) {
        Complain("unknown scene '" + o.sceneName + "'");
        return 2;
    }
    engine.world().AddFrameHook(engine::FramePhase::EndOfFrame, [&timeline] { timeline.Poll(); });
    // A scene's building leaves freed blocks behind (the previous scene, the loaders' scratch): hand the
    // free pages back once it is up rather than keeping them resident for the rest of the run.
    engine::Subscription trimAfterLoad(engine::SceneManager::sceneLoaded(), [](const std::string&) { malloc_trim(0); });
    if (o.logViewer) InstallLogViewer(engine.world());
    engine::SceneManager::LoadSceneNow(o.sceneName);
    if (o.safeArea) Orvanta::SafeAreaResizer::ShowCoveredParts(engine.world());

    if (o.autoplay) return RunAutoplayCommand(engine, o);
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
    // The game allocates on its main thread; the service stand-ins' short-lived threads would each get
    // a heap of their own (that stays mapped and partly resident for the run) without a cap.
    mallopt(M_ARENA_MAX, 2);
    // Pictures and surfaces of 128 KiB and more get pages of their own, given back the moment they are
    // freed: without a fixed threshold malloc raises it after the first such free and serves later big
    // blocks from the heap, whose freed middle it cannot hand back (4 MB more at the peak of a match).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<std::string> args(argv + 1, argv + argc);
    app::CommandLineResult cl = app::ParseCommandLine(args);
    if (!cl.ok()) {
        Complain(cl.error + "\n");
        std::fputs(app::Usage(kProgram).c_str(), stderr);
        return cl.exitCode();
    }
    if (cl.options.help) {
        std::fputs(app::Usage(kProgram).c_str(), stdout);
        return 0;
    }
    // The sound device is left to the end of the process: shutting it would only wait for the audio
    // thread's next wake-up. Everything else (the save data above all) is closed in order by Run.
    engine::sdl::AudioDevice::SetLeaveOpenOnClose(true);
    int code = Run(cl.options);
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) SDL_Quit();
    return code;
}
