#pragma once
// What the frame benchmarks share: a hidden software window under SDL's dummy video driver, the bare
// frame a plain SDL program draws (clear and present), frame times summed up as mean and 95th
// percentile, and the lines printed when the program ends.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"

namespace framebench {

inline std::unique_ptr<engine::SdlBackend> SoftwareBackend(int w = 540, int h = 960) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::SdlBackendOptions o;
    o.windowWidth = w;
    o.windowHeight = h;
    o.software = true;
    o.vsync = false;
    o.audio = false;
    o.hidden = true;
    return engine::SdlBackend::Create(o);
}

// What a bare SDL program does each frame. The window's renderer would draw nothing again for an empty
// list that does not change, so the benchmarks clear and present it themselves.
inline void ClearAndPresent(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

inline double Millis(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Figures {
    double mean = 0, p95 = 0;
    size_t frames = 0;
};

inline Figures Summarise(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    f.p95 = ms[std::min(ms.size() - 1, static_cast<size_t>(static_cast<double>(ms.size()) * 0.95))];
    f.frames = ms.size();
    return f;
}

// The figures as Google Benchmark counters.
inline Figures Count(benchmark::State& state, const std::vector<double>& ms) {
    Figures f = Summarise(ms);
    state.counters["mean_ms"] = f.mean;
    state.counters["p95_ms"] = f.p95;
    return f;
}

// Google Benchmark calls each benchmark a few times to size its run; the line of the last (the
// measured) call of each is printed when the program ends.
struct Summary {
    std::vector<std::pair<std::string, std::string>> lines;
    ~Summary() {
        for (auto& [name, line] : lines) std::printf("%s\n", line.c_str());
    }
    void Set(const std::string& name, const std::string& line) {
        for (auto& entry : lines)
            if (entry.first == name) {
                entry.second = line;
                return;
            }
        lines.emplace_back(name, line);
    }
    // "<name>: mean ... ms, 95th percentile ... ms per frame over N frames<suffix>"
    void Set(const std::string& name, const Figures& f, const char* suffix = "") {
        char line[256];
        std::snprintf(line, sizeof(line), "%s: mean %.3f ms, 95th percentile %.3f ms per frame over %zu frames%s",
                      name.c_str(), f.mean, f.p95, f.frames, suffix);
        Set(name, std::string(line));
    }
};

}  // namespace framebench
