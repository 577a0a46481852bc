#pragma once
// The options of the kelvast executable.
#include <cstdint>
#include <functional>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLineOptions {
    std::string dataDir;             // empty: DefaultDataDir()
    bool headless = false;           // no window: the frames are stepped at 1/60 s
    std::optional<int> frames;       // frames to run before exiting (headless default 600, screenshot 60)
    std::optional<uint32_t> seed;    // the random seed (otherwise from the clock)
    std::string screenshotPath;      // render the frames, write this PNG, exit
    std::string remoteConfigPath;    // remote configuration values: a JSON file or an http(s) address
    bool offline = false;            // the network is not reachable for the whole run
    std::string review = "shown";    // the in-app review stand-in: shown, quiet or error
    std::string services = "ok";     // the outside services' fault switch: ok, offline, fail or slow
    std::string sceneName = "Splash";  // the first scene
    std::optional<int> autoplay;     // headless: a bot plays this many whole matches (from the splash on), then exits
    std::string adsOptions;          // the simulated ad network and consent region ("fill=0.5,latency=2")
    std::string adsFile;             // the same options from a file (the command line's win)
    // The screen's safe area as insets in canvas pixels: top, bottom, left, right (a phone's notch).
    std::optional<std::array<float, 4>> safeArea;
    int windowWidth = 540, windowHeight = 960;  // the window's size at start (it can be resized)
    // KiB the window's pictures may hold beyond what a frame draws (nullopt: as the window's size asks).
    std::optional<int> pictureCacheKiB;
    bool logViewer = false;          // the on-screen log viewer, with its button in the top-left corner
    bool help = false;
};

struct CommandLineResult {
    CommandLineOptions options;
    std::string error;  // empty when the command line was good
    // 0 to go on (or after --help), 2 for a bad command line.
    int exitCode() const { return error.empty() ? 0 : 2; }
    bool ok() const { return error.empty(); }
};

constexpr int kDefaultHeadlessFrames = 600;
constexpr int kDefaultScreenshotFrames = 60;

// args: the arguments after the program name. Options take their value as the next argument or after
// '=' (--seed=7).
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage(const std::string& program);

// $XDG_DATA_HOME/kelvast when that is an absolute path, else $HOME/.local/share/kelvast (the getter
// reads the environment; tests pass their own). Empty when neither is known.
std::string DefaultDataDir(const std::function<const char*(const char*)>& getenv);

}  // namespace app
