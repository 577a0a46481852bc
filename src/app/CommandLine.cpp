/*
 * Turns the argument list into a CommandLineOptions value, and supplies the help text and the
 * default save folder. ParseCommandLine walks the arguments once, and each option's branch draws
 * on two small helpers, flag and value, that fetch or refuse a value and record errors. The error
 * string is the only failure signal: once it is set the loop ends, so the first problem is the one
 * reported. Rules that involve two options are checked after the loop.
 */
#include "app/CommandLine.h"

#include "ads/AdsSetup.h"

#include <charconv>
#include <limits>

namespace app {

namespace {

// Accepts the text only if all of it is a number within min and max, both included. from_chars
// skips no blanks and takes no plus sign, so " 7", "+7", "7a" and an empty string all fail. On
// failure *out keeps its old value.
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
        // Only arguments starting with two dashes are split, and only at the first '='. So
        // --ads=fill=0.5,latency=2 gives the name --ads and the value fill=0.5,latency=2.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // For options without a value: --headless=1 is an error, and the option is then not set.
        auto flag = [&]() {
            if (inlineValue) r.error = "option " + name + " takes no value";
            return r.ok();
        };
        // Fetches the option's value: --seed=7 uses the inline part, while --seed 7 takes the next
        // argument and moves i past it. That next argument is taken whatever it looks like, even
        // with leading dashes. A missing or empty value sets the error and returns false, so a
        // branch reads v only after true.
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
            // Parsing goes on after --help, so a bad option later in the line still gives an error
            // instead of the help text.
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
                // The type is spelled out because the literal 0 is an int and would clash with
                // uint32_t in deduction. For an unsigned type from_chars refuses a minus sign, so
                // -1 fails instead of wrapping round.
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
        } else if (name == "--review") {
            if (value(&v)) {
                if (v == "shown" || v == "quiet" || v == "error") o.review = v;
                else r.error = "--review needs shown, quiet or error, not '" + v + "'";
            }
        } else if (name == "--window") {
            if (value(&v)) {
                auto x = v.find('x');
                int w = 0, h = 0;
                // Both halves go to locals first, so the options change only when both are good.
                // 800x600 splits into 800 and 600; in 800x600x2 the second half is "600x2", which
                // fails.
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
        } else if (name == "--picture-cache") {
            int n = 0;
            if (value(&v)) {
                // 0 is a real setting here, distinct from leaving the option out, which keeps the
                // optional empty.
                if (ParseNumber(v, 0, 1 << 20, &n)) o.pictureCacheKiB = n;
                else r.error = "--picture-cache needs a number of KiB from 0 to 1048576, not '" + v + "'";
            }
        } else if (name == "--log-viewer") {
            o.logViewer = true;
        } else if (name == "--scene") {
            if (value(&v)) o.sceneName = v;
        } else if (name == "--ads") {
            if (value(&v)) {
                std::string why;
                // Parsed here only to check it; the text itself is kept, because Run joins it to
                // the contents of --ads-file and parses the whole again.
                if (Orvanta::AdsOptions::Parse(v, &why))
                    o.adsOptions = v;
                else
                    r.error = "--ads: " + why;
            }
        } else if (name == "--ads-file") {
            if (value(&v)) o.adsFile = v;
        } else if (name == "--safe-area") {
            if (value(&v)) {
                std::array<float, 4> insets{};
                int n = 0;
                size_t start = 0;
                bool ok = true;
                // The end position is allowed as a start, so a trailing comma yields an empty item
                // and fails. For 110,60,0,0 four items are stored, then start passes the end and
                // the loop stops with n at 4. A fifth item is refused by the n < 4 test before it
                // could be written outside the array.
                while (ok && start <= v.size() && n < 5) {
                    size_t comma = v.find(',', start);
                    std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                    int px = 0;
                    ok = n < 4 && ParseNumber(item, 0, 1900, &px);
                    if (ok) insets[n++] = static_cast<float>(px);
                    start = comma == std::string::npos ? v.size() + 1 : comma + 1;
                }
                // Opposite insets must leave at least one pixel of the canvas between them: 1000
                // and 919 pass for top and bottom, 1000 and 920 do not.
                if (ok && n == 4 && insets[0] + insets[1] < 1920 && insets[2] + insets[3] < 1080)
                    o.safeArea = insets;
                else
                    r.error = "--safe-area needs TOP,BOTTOM,LEFT,RIGHT in canvas pixels (the 1080 x 1920 canvas), not '" + v + "'";
            }
        } else {
            // Quotes the argument as typed, including any '=' part that was cut from name.
            r.error = "unknown option '" + args[i] + "'";
        }
    }
    // Checked after the loop so the order of --autoplay and --scene does not matter. The default
    // scene, Splash, passes.
    if (r.ok() && o.autoplay && o.sceneName != "Game" && o.sceneName != "Splash" && o.sceneName != "Intro")
        r.error = "--autoplay plays the game from the Splash, Intro or Game scene only";
    if (r.ok() && o.headless && !o.screenshotPath.empty())
        r.error = "--screenshot draws with SDL and cannot be combined with --headless (use SDL_VIDEODRIVER=dummy)";
    return r;
}

// The defaults and ranges in this text are typed by hand. Changing kDefaultHeadlessFrames,
// kDefaultScreenshotFrames, the window size or a limit in ParseCommandLine means changing it here
// too.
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
           "  --review MODE         the in-app review answers with its dialog once (shown, the\n"
           "                        default), without a dialog (quiet) or with an error\n"
           "  --scene NAME          the first scene: Splash (the default: splash, intro, then the\n"
           "                        game), Intro, Game, Placement, Match, Demo or AdsDemo\n"
           "  --autoplay N          a bot plays N whole matches through the screens (splash, intro,\n"
           "                        menu, search, placement, match, result), prints a summary, exits;\n"
           "                        in the window unless --headless, every frame drawn, as fast as the\n"
           "                        machine allows\n"
           "  --log-viewer          the on-screen log viewer (its LOG button in the top-left corner)\n"
           "  --ads OPTIONS         the simulated ad network, comma-separated: fill=F (share of loads\n"
           "                        filled, 0-1), latency=S (seconds per load), fail=P (share of shows\n"
           "                        that fail, 0-1), init=S, close=S (interstitial countdown), video=S\n"
           "                        (rewarded length), seed=N, region=eea|other|ru (consent asked or\n"
           "                        not; ru: the second network's region), country=CC, anr=1,\n"
           "                        anraction=0|1|2, lowmem=1, native=1, debugger=1, skipnoads=1\n"
           "  --ads-file FILE       the same options from a file, one or more per line\n"
           "  --safe-area T,B,L,R   the screen's safe area as insets in canvas pixels (top, bottom,\n"
           "                        left, right), to try a phone's notch: --safe-area 110,60,0,0\n"
           "  --window WxH          the window's size at start (default: 540x960; resizable)\n"
           "  --picture-cache KIB   what the window's pictures may hold beyond those on screen (default:\n"
           "                        one and a half windows' worth; 0: only those on screen)\n"
           "  --help                this text\n"
           "Without a display run with --headless, or under xvfb-run -a for a virtual one.\n";
}

// An unset, empty or relative XDG_DATA_HOME falls through to HOME: with "data" and /home/u the
// result is /home/u/.local/share/kelvast. On an empty result Run creates no folder and warns that
// the save data stays in memory.
std::string DefaultDataDir(const std::function<const char*(const char*)>& getenv) {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kelvast";
    const char* home = getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/kelvast";
    return {};
}

}  // namespace app
