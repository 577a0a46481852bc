// startup-bench: start-up and memory of the game beside a bare SDL2 program, measured in the same run
// (the two alternate, so that a busy machine slows both alike) and printed as medians and ratios.
//
//   startup-bench [--runs N] [--match] [--json]
//
// Start-up: `kelvast --frames 1` (window, first screen drawn once, exit) against `bare-sdl` (the same
// window and renderer, one clear and present, exit): wall time from launch to exit and peak resident
// memory. With --match it also plays one whole match in the window (`match-shots`, which touches the
// squares through the pointer and renders every frame, and writes PNGs) and a whole match played by
// the game's own bot in the window (`kelvast --autoplay 1`, every frame drawn), and reports their peak
// memory against the bare program's; the bot's match is also played with no picture cache
// (`--picture-cache 0`: only the pictures on screen are held), which shows how much of the peak the
// cache accounts for. Both programs are looked for next to this one. Runs under SDL's dummy video and audio
// drivers unless SDL_VIDEODRIVER / SDL_AUDIODRIVER say otherwise.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = 0;
    double rssMiB = 0;
    int status = -1;
};

Run Launch(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.rssMiB = double(usage.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
    std::vector<double> ms, rss;
    int failures = 0;
    void Add(const Run& r) {
        if (r.status != 0) ++failures;
        ms.push_back(r.ms);
        rss.push_back(r.rssMiB);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    bool match = false, json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--match") == 0) {
            match = true;
        } else if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else {
            std::fprintf(stderr, "usage: startup-bench [--runs N] [--match] [--json]\n");
            return 2;
        }
    }
    if (runs < 1 || runs > 1000) {
        std::fprintf(stderr, "startup-bench: --runs must be 1 to 1000\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::error_code ec;
    const auto here = std::filesystem::canonical("/proc/self/exe", ec).parent_path();
    const std::string bare = (here / "bare-sdl").string(), game = (here / "kelvast").string(),
                      shots = (here / "match-shots").string();
    for (const auto& p : {bare, game})
        if (!std::filesystem::exists(p, ec)) {
            std::fprintf(stderr, "startup-bench: %s is missing (build it first)\n", p.c_str());
            return 1;
        }
    const auto scratch = std::filesystem::temp_directory_path() / ("kelvast-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch, ec);
    const std::string dataDir = (scratch / "data").string();

    // One launch of each first, unmeasured: the files are then in the page cache for both alike.
    Launch({bare});
    Launch({game, "--frames", "1", "--data-dir", dataDir});
    Series b, g, bm, gm, ga, ga0;
    for (int i = 0; i < runs; ++i) {
        b.Add(Launch({bare}));
        g.Add(Launch({game, "--frames", "1", "--data-dir", dataDir}));
    }
    const int matchRuns = std::max(1, runs / 5);
    const bool haveShots = std::filesystem::exists(shots, ec);
    if (match && haveShots) {
        for (int i = 0; i < matchRuns; ++i) {
            bm.Add(Launch({bare, "--frames", "60"}));
            gm.Add(Launch({shots, "--out", (scratch / "shots").string(), "--seed", std::to_string(i + 1)}));
        }
    }
    if (match) {
        for (int i = 0; i < matchRuns; ++i) {
            const std::string fresh = (scratch / ("autoplay-" + std::to_string(i))).string();
            if (bm.rss.size() < static_cast<size_t>(matchRuns)) bm.Add(Launch({bare, "--frames", "60"}));
            ga.Add(Launch({game, "--autoplay", "1", "--seed", std::to_string(i + 1), "--data-dir", fresh}));
            ga0.Add(Launch({game, "--autoplay", "1", "--seed", std::to_string(i + 1), "--data-dir", fresh + "-0",
                            "--picture-cache", "0"}));
        }
    }
    std::filesystem::remove_all(scratch, ec);

    const double bMs = Median(b.ms), gMs = Median(g.ms), bRss = Median(b.rss), gRss = Median(g.rss);
    const double bmRss = Median(bm.rss), gmRss = gm.rss.empty() ? 0 : *std::max_element(gm.rss.begin(), gm.rss.end());
    const double gaRss = ga.rss.empty() ? 0 : *std::max_element(ga.rss.begin(), ga.rss.end());
    const double ga0Rss = ga0.rss.empty() ? 0 : *std::max_element(ga0.rss.begin(), ga0.rss.end());
    const int failures = b.failures + g.failures + bm.failures + gm.failures + ga.failures + ga0.failures;
    if (json) {
        std::printf("{\"runs\":%d,\"bare_ms\":%.2f,\"game_ms\":%.2f,\"startup_ratio\":%.2f,\"bare_rss_mib\":%.2f,"
                    "\"game_rss_mib\":%.2f,\"startup_rss_ratio\":%.2f",
                    runs, bMs, gMs, gMs / bMs, bRss, gRss, gRss / bRss);
        if (!gm.rss.empty())
            std::printf(",\"match_rss_mib\":%.2f,\"match_bare_rss_mib\":%.2f,\"match_rss_ratio\":%.2f", gmRss, bmRss,
                        gmRss / bmRss);
        if (!ga.rss.empty())
            std::printf(",\"autoplay_rss_mib\":%.2f,\"autoplay_rss_ratio\":%.2f,\"autoplay_no_cache_rss_mib\":%.2f",
                        gaRss, gaRss / bmRss, ga0Rss);
        std::printf(",\"failures\":%d}\n", failures);
    } else {
        std::printf("start-up to the first drawn frame and exit, median of %d (dummy video and audio unless set)\n", runs);
        std::printf("  bare SDL2 program  %7.1f ms   peak %6.1f MiB\n", bMs, bRss);
        std::printf("  kelvast --frames 1 %7.1f ms   peak %6.1f MiB\n", gMs, gRss);
        std::printf("  ratio              %7.2f x    peak %6.2f x\n", gMs / bMs, gRss / bRss);
        if (!gm.rss.empty()) {
            std::printf("a whole match in the window (match-shots, %d runs): peak %.1f MiB against the bare program's "
                        "%.1f MiB (60 frames): %.2f x\n",
                        matchRuns, gmRss, bmRss, gmRss / bmRss);
        } else if (match) {
            std::printf("(match-shots is missing: no match figure)\n");
        }
        if (!ga.rss.empty())
            std::printf("a whole match played by the game in the window (kelvast --autoplay 1, %d runs): peak %.1f MiB "
                        "against the bare program's %.1f MiB: %.2f x (goal: at most 2 x)\n",
                        matchRuns, gaRss, bmRss, gaRss / bmRss);
        if (!ga0.rss.empty())
            std::printf("  the same with no picture cache (--picture-cache 0, only what is on screen held): peak %.1f MiB: "
                        "%.2f x\n",
                        ga0Rss, ga0Rss / bmRss);
        if (failures) std::printf("  FAILED launches: %d\n", failures);
    }
    return failures ? 1 : 0;
}
