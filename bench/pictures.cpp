// Rasterising the game's SVG pictures: our renderer (parse and draw into a surface, as the sprite cache
// does) against SDL_image's IMG_LoadSizedSVG_RW, over every SVG in assets/ at 64 and 256 pixels wide.
// Besides Google Benchmark's figures, BM_PerAsset prints, per width, how many assets ours draws faster,
// the median and worst ratio of our time to SDL_image's, and the slowest assets.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/raster/Svg.h"

namespace {

struct Asset {
    std::string name, text;
};

// The first call reads every picture into memory and later calls return the same vector, so both
// renderers work from identical text without going back to the disk.
const std::vector<Asset>& Assets() {
    static const std::vector<Asset> all = [] {
        std::vector<Asset> out;
        const char* env = std::getenv("KELVAST_ASSETS");
        // The environment variable, when set, takes precedence over the directory fixed at build
        // time.
        const std::filesystem::path root = env ? env : KELVAST_ASSET_DIR;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            out.push_back({std::filesystem::relative(e.path(), root).string(), ss.str()});
        }
        // Directory iteration has no specified order, so sorting by name makes the sequence of
        // assets repeatable.
        std::sort(out.begin(), out.end(), [](const Asset& a, const Asset& b) { return a.name < b.name; });
        return out;
    }();
    return all;
}

// Parses afresh on each call, so the measured time covers parsing as well as drawing, as it does
// in Theirs. Returns false if the parse, the surface or the drawing fails.
bool Ours(const std::string& text, int width) {
    auto picture = engine::raster::SvgPicture::Parse(text);
    if (!picture) return false;
    const int height = picture->HeightFor(width);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // The null test must come first, since the other operands read through s.
    const bool ok = s && picture->Render(static_cast<uint32_t*>(s->pixels), width, height, s->pitch);
    SDL_FreeSurface(s);
    return ok;
}

bool Theirs(const std::string& text, int width) {
    // The stream reads the string's bytes in place, so text has to outlive rw.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    // A height of 0 lets SDL_image derive it from the picture's proportions, the counterpart of
    // HeightFor in Ours. The call leaves the stream open, hence the separate close.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, 0);
    SDL_RWclose(rw);
    const bool ok = s != nullptr;
    SDL_FreeSurface(s);
    return ok;
}

void BM_AllAssetsOurs(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (const Asset& a : Assets()) benchmark::DoNotOptimize(Ours(a.text, width));
    // One item is one asset, so the reported rate is pictures per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Assets().size()));
}
BENCHMARK(BM_AllAssetsOurs)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_AllAssetsSdlImage(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    for (auto _ : state)
        for (const Asset& a : Assets()) benchmark::DoNotOptimize(Theirs(a.text, width));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Assets().size()));
}
BENCHMARK(BM_AllAssetsSdlImage)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// The best of a few timed runs of one asset, in microseconds.
template <typename F>
double Best(F&& f) {
    // Starts above any real timing so that the first run replaces it. Each run averages five
    // calls, so 1000 us for a run counts as 200, and keeping the smallest of seven averages
    // discards runs slowed by other activity.
    double best = 1e18;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(f());
        best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 5);
    }
    return best;
}

void BM_PerAsset(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    struct Row {
        std::string name;
        double ours, theirs;
    };
    std::vector<Row> rows;
    for (auto _ : state) {
        rows.clear();
        for (const Asset& a : Assets())
            rows.push_back({a.name, Best([&] { return Ours(a.text, width); }), Best([&] { return Theirs(a.text, width); })});
    }
    std::vector<double> ratios;
    int faster = 0;
    for (const Row& r : rows) {
        // Below 1 means ours is faster: 50 us against 100 us gives 0.5. A tie is not counted as
        // faster.
        ratios.push_back(r.ours / r.theirs);
        faster += r.ours < r.theirs;
    }
    std::sort(ratios.begin(), ratios.end());
    // Descending, unlike ratios, so the rows printed first are the slowest relative to SDL_image,
    // not those with the longest absolute time.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ours / a.theirs > b.ours / b.theirs; });
    std::printf("\n%d px wide: ours faster on %d of %zu assets; our time / SDL_image's: median %.2f, worst %.2f\n", width, faster,
                rows.size(), ratios[ratios.size() / 2], ratios.back());
    for (size_t i = 0; i < std::min<size_t>(3, rows.size()); ++i)
        std::printf("  %-34s ours %8.1f us  SDL_image %8.1f us\n", rows[i].name.c_str(), rows[i].ours, rows[i].theirs);
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["worst_ratio"] = ratios.back();
}
// One iteration is enough because Best already repeats each drawing 35 times.
BENCHMARK(BM_PerAsset)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
