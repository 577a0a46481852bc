// The kelvast command line. The parser is built into the executable only, so this program compiles
// its own copy.
#include <gtest/gtest.h>

#include <map>

#include "app/CommandLine.cpp"

using app::CommandLineResult;
using app::ParseCommandLine;

namespace {

// Every row of the table pairs an argument list, without the program name, with a lambda that
// checks only the options the row is about. The loop at the end parses the list, expects success
// and then hands the parsed options to that lambda.
TEST(CommandLine, GoodCommandLines) {
    const struct {
        std::vector<std::string> args;
        std::function<void(const app::CommandLineOptions&)> check;
    } cases[] = {
        {{}, [](auto& o) {
             EXPECT_FALSE(o.headless);
             // With no arguments at all the parser still succeeds, so this row pins the defaults
             // that the other rows start from.
             EXPECT_EQ(o.sceneName, "Splash");
             EXPECT_FALSE(o.frames);
             EXPECT_FALSE(o.seed);
             EXPECT_TRUE(o.dataDir.empty());
             EXPECT_EQ(o.windowWidth, 540);
             EXPECT_EQ(o.windowHeight, 960);
         }},
        {{"--log-viewer", "--scene", "Intro"}, [](auto& o) {
             EXPECT_TRUE(o.logViewer);
             EXPECT_EQ(o.sceneName, "Intro");
         }},
        {{"--headless", "--autoplay", "2"}, [](auto& o) {
             EXPECT_EQ(o.autoplay, 2);
             EXPECT_EQ(o.sceneName, "Splash") << "autoplay starts with the application";
         }},
        {{"--headless", "--frames", "12", "--seed", "42"}, [](auto& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 12);
             EXPECT_EQ(o.seed, 42u);
         }},
        {{"--seed=4294967295", "--frames=1"}, [](auto& o) {
             // 4294967295 is 2^32 - 1, the largest seed accepted; 4294967296 is among the refused
             // lines below, so the two rows hold the limit from both sides. This row also covers
             // the form that joins name and value with an equals sign.
             EXPECT_EQ(o.seed, 4294967295u);
             EXPECT_EQ(o.frames, 1);
         }},
        {{"--screenshot", "out.png", "--frames", "60", "--scene", "Game"}, [](auto& o) {
             EXPECT_EQ(o.screenshotPath, "out.png");
             EXPECT_EQ(o.sceneName, "Game");
         }},
        {{"--data-dir", "/tmp/k v", "--remote-config", "rc.json"}, [](auto& o) {
             // The arguments arrive already split, so a space inside a path does not end the
             // value.
             EXPECT_EQ(o.dataDir, "/tmp/k v");
             EXPECT_EQ(o.remoteConfigPath, "rc.json");
         }},
        {{"--data-dir", "--headless"}, [](auto& o) {  // a value that looks like an option is a value
             // An option that needs a value takes the next argument whatever it looks like, so
             // --headless is used up here as the directory and never switches the flag on.
             EXPECT_EQ(o.dataDir, "--headless");
             EXPECT_FALSE(o.headless);
         }},
        {{"--window", "800x960"}, [](auto& o) {
             EXPECT_EQ(o.windowWidth, 800);
             EXPECT_EQ(o.windowHeight, 960);
         }},
        {{"--offline", "--services", "slow", "--remote-config=https://example.invalid/rc"}, [](auto& o) {
             EXPECT_TRUE(o.offline);
             EXPECT_EQ(o.services, "slow");
             EXPECT_EQ(o.remoteConfigPath, "https://example.invalid/rc");
         }},
        {{"--headless"}, [](auto& o) {
             EXPECT_FALSE(o.offline);
             EXPECT_EQ(o.services, "ok");
         }},
        {{"--headless", "--autoplay", "20", "--seed", "7"}, [](auto& o) {
             EXPECT_EQ(o.autoplay, 20);
             EXPECT_EQ(o.sceneName, "Splash");  // the whole start, then the game
         }},
        {{"--help"}, [](auto& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](auto& o) { EXPECT_TRUE(o.help); }},
        {{"--ads", "fill=0.5,latency=2", "--ads-file", "ads.txt"}, [](auto& o) {
             // The text is kept as typed, with its own equals signs and commas, although its
             // content is checked while parsing: fill=2 is refused below.
             EXPECT_EQ(o.adsOptions, "fill=0.5,latency=2");
             EXPECT_EQ(o.adsFile, "ads.txt");
         }},
        {{"--safe-area", "90,50,0,12"}, [](auto& o) {
             // ASSERT stops before the dereference on the next line when no insets were set. It
             // leaves only this lambda, so the remaining rows still run.
             ASSERT_TRUE(o.safeArea);
             EXPECT_EQ(*o.safeArea, (std::array<float, 4>{90, 50, 0, 12}));
         }},
        {{"--picture-cache", "0"}, [](auto& o) { EXPECT_EQ(o.pictureCacheKiB, 0); }},
        {{"--picture-cache=4096"}, [](auto& o) { EXPECT_EQ(o.pictureCacheKiB, 4096); }},
        {{"--headless"}, [](auto& o) { EXPECT_FALSE(o.pictureCacheKiB); }},
    };
    for (const auto& c : cases) {
        std::string line;
        // The arguments joined by spaces name the failing row in the test's output; for the first
        // row this is empty.
        for (auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        CommandLineResult r = ParseCommandLine(c.args);
        EXPECT_TRUE(r.ok()) << r.error;
        // Asking for help also counts as success, with exit code 0.
        EXPECT_EQ(r.exitCode(), 0);
        c.check(r.options);
    }
}

TEST(CommandLine, BadCommandLinesExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"headless"},                       // not an option at all
        {"--frames"},                       // missing value
        {"--headless", "--frames", "0"},    // at least one frame
        {"--frames", "ten"},
        {"--frames", "12x"},
        {"--frames", "-5"},
        {"--frames", "99999999999"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed="},                        // empty value
        {"--data-dir"},
        {"--screenshot"},
        {"--scene"},
        {"--remote-config"},
        {"--headless=yes"},                 // a flag takes no value
        {"--offline=1"},
        {"--services", "broken"},
        {"--services"},
        {"--window", "800"},
        {"--ads", "fill=2"},                // a share above 1
        {"--ads", "colour=red"},            // not an option of the network
        {"--ads"},
        {"--window", "800x"},
        {"--safe-area", "90,50,0"},         // four insets
        {"--safe-area", "90,50,0,0,1"},
        {"--safe-area", "1000,1000,0,0"},   // nothing left of the canvas
        {"--safe-area", "a,b,c,d"},
        {"--window", "20x30"},
        {"--picture-cache", "-1"},
        {"--picture-cache", "1048577"},
        {"--headless", "--screenshot", "x.png"},  // a screenshot needs the SDL renderer
        {"--headless", "--autoplay", "0"},        // at least one match
        {"--headless", "--autoplay", "3", "--scene", "Match"},  // the whole game only
    };
    for (const auto& args : cases) {
        // Reading args[0] requires at least one argument in every row. Only the first two are
        // shown, so both --headless --autoplay rows carry the same trace.
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        CommandLineResult r = ParseCommandLine(args);
        EXPECT_FALSE(r.ok());
        // A refused line must give exit code 2 together with a message.
        EXPECT_EQ(r.exitCode(), 2);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_NE(app::Usage("kelvast").find("--headless"), std::string::npos);
}

// The variables come from a lookup function passed in, so the result does not depend on the
// environment of the machine running the test.
TEST(CommandLine, DefaultDataDirFollowsXdg) {
    const struct {
        // A map can tell a variable that is absent from one set to an empty string; both must fall
        // back to HOME.
        std::map<std::string, std::string> env;
        std::string expected;
    } cases[] = {
        {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/p"}}, "/data/kelvast"},
        {{{"HOME", "/home/p"}}, "/home/p/.local/share/kelvast"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/p"}}, "/home/p/.local/share/kelvast"},  // must be absolute
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/kelvast"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // Answers as getenv does, with a null pointer for an unset variable. The returned pointer
        // refers to a string owned by the row, which outlives the call.
        auto get = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // With neither variable set the expected directory is empty, not a relative path.
        EXPECT_EQ(app::DefaultDataDir(get), c.expected);
    }
}

}  // namespace
