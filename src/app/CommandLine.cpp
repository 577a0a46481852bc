#include "app/CommandLine.h"

#include <charconv>
#include <limits>

namespace app {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T min, T max, T* out) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
    *out = value;
    return true;
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult r;
    CommandLineOptions& o = r.options;
    for (size_t i = 0; i < args.size() && r.ok(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        auto flag = [&]() {
            if (inlineValue) r.error = "option " + name + " takes no value";
            return r.ok();
        };
        auto value = [&](std::string* out) {
            if (inlineValue) {
                *out = *inlineValue;
            } else if (i + 1 < args.size()) {
                *out = args[++i];
            } else {
                r.error = "option " + name + " needs a value";
                return false;
            }
            if (out->empty()) r.error = "option " + name + " needs a value";
            return r.ok();
        };
        std::string v;
        if (name == "--help" || name == "-h") {
            if (flag()) o.help = true;
        } else if (name == "--headless") {
            if (flag()) o.headless = true;
        } else if (name == "--data-dir") {
            if (value(&v)) o.dataDir = v;
        } else if (name == "--frames") {
            int n = 0;
            if (value(&v)) {
                if (ParseNumber(v, 1, std::numeric_limits<int>::max(), &n)) o.frames = n;
                else r.error = "--frames needs a whole number of at least 1, not '" + v + "'";
            }
        } else if (name == "--seed") {
            uint32_t n = 0;
            if (value(&v)) {
                if (ParseNumber<uint32_t>(v, 0, std::numeric_limits<uint32_t>::max(), &n)) o.seed = n;
                else r.error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
            }
        } else if (name == "--screenshot") {
            if (value(&v)) o.screenshotPath = v;
        } else if (name == "--remote-config") {
            if (value(&v)) o.remoteConfigPath = v;
        } else if (name == "--offline") {
            if (flag()) o.offline = true;
        } else if (name == "--services") {
            if (value(&v)) {
                if (v == "ok" || v == "offline" || v == "fail" || v == "slow") o.services = v;
                else r.error = "--services needs ok, offline, fail or slow, not '" + v + "'";
            }
        } else if (name == "--window") {
            if (value(&v)) {
                auto x = v.find('x');
                int w = 0, h = 0;
                if (x != std::string::npos && ParseNumber(v.substr(0, x), 100, 16384, &w) &&
                    ParseNumber(v.substr(x + 1), 100, 16384, &h)) {
                    o.windowWidth = w;
                    o.windowHeight = h;
                } else {
                    r.error = "--window needs WIDTHxHEIGHT (100 to 16384 each), not '" + v + "'";
                }
            }
        } else if (name == "--autoplay") {
            int n = 0;
            if (value(&v)) {
                if (ParseNumber(v, 1, 1000000, &n)) o.autoplay = n;
                else r.error = "--autoplay needs a number of matches from 1 to 1000000, not '" + v + "'";
            }
        } else if (name == "--scene") {
            if (value(&v)) o.sceneName = v;
        } else {
            r.error = "unknown option '" + args[i] + "'";
        }
    }
    if (r.ok() && o.autoplay && o.sceneName != "Game") r.error = "--autoplay plays the Game scene only";
    if (r.ok() && o.headless && !o.screenshotPath.empty())
        r.error = "--screenshot draws with SDL and cannot be combined with --headless (use SDL_VIDEODRIVER=dummy)";
    return r;
}

std::string Usage(const std::string& program) {
    return "Usage: " + program + " [options]\n"
           "  --data-dir DIR        where the save data lives (default: $XDG_DATA_HOME/kelvast,\n"
           "                        else ~/.local/share/kelvast)\n"
           "  --headless            no window: step --frames frames of 1/60 s, then exit\n"
           "  --frames N            frames to run (headless: 600; screenshot: 60; window: until closed)\n"
           "  --seed N              seed of the random generator (0 or none: from the clock)\n"
           "  --screenshot FILE     render the frames, write the 1080 x 1920 canvas as a PNG, exit\n"
           "                        (works without a display under SDL_VIDEODRIVER=dummy)\n"
           "  --remote-config SRC   remote configuration values from a JSON file or an http(s)\n"
           "                        address (default: remote_config.json in the data directory)\n"
           "  --offline             the network is not reachable for the whole run\n"
           "  --services MODE       the outside services answer ok (default), offline, fail\n"
           "                        (failing checks and fetches) or slow (seconds late)\n"
           "  --scene NAME          the first scene: Game (the default), Placement, Match or Demo\n"
           "  --autoplay N          a bot plays N whole matches through the screens (menu, search,\n"
           "                        placement, match, result), prints a summary, exits; in the window\n"
           "                        unless --headless, every frame drawn, as fast as the machine allows\n"
           "  --window WxH          the window's size at start (default: 540x960; resizable)\n"
           "  --help                this text\n"
           "Without a display run with --headless, or under xvfb-run -a for a virtual one.\n";
}

std::string DefaultDataDir(const std::function<const char*(const char*)>& getenv) {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kelvast";
    const char* home = getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/kelvast";
    return {};
}

}  // namespace app
