// Frame cost of the SDL backend's software renderer (SDL's dummy video driver, no GPU) drawing a
// demo-like frame at the default 540 x 960 window: a 10 x 10 board of picture squares, about 40
// labels and a filling bar, and the demonstration scene itself through the engine. The goal is under 4 ms
// per frame at the default window. Besides Google Benchmark's figures each
// benchmark prints its mean and 95th percentile per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/SdlBackend.h"

using namespace engine;

namespace {

// A board square: a rounded tile with a ring, as the game's art is.
const char* kCellSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
    "<rect x='2' y='2' width='60' height='60' rx='8' fill='#1f7a8c' stroke='#bfdbf7' stroke-width='3'/>"
    "<circle cx='32' cy='32' r='14' fill='none' stroke='#e1e5f2' stroke-width='4'/></svg>";

struct Scene {
    std::filesystem::path dir;
    SpritePtr cell;
    DrawList list;
    size_t bar = 0;          // index of the fill bar
    size_t firstLive = 0;    // labels that change every frame start here
    int liveLabels = 0;

    explicit Scene(int changingLabels) : liveLabels(changingLabels) {
        dir = std::filesystem::temp_directory_path() / ("kelvast-bench-render-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "cell.svg") << kCellSvg;
        auto s = std::make_shared<Sprite>();
        s->path = (dir / "cell.svg").string();
        s->name = "Board/Cell";
        s->size = {64, 64};
        s->isSvg = true;
        cell = s;
        Build();
    }
    ~Scene() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static DrawItem Quad(float x, float y, float w, float h, Color c) {
        DrawItem item;
        item.corners[0] = {x, y};
        item.corners[1] = {x, y + h};
        item.corners[2] = {x + w, y + h};
        item.corners[3] = {x + w, y};
        item.color = c;
        return item;
    }
    static DrawItem Label(float x, float y, float w, float h, std::string text, float size, TextAlign align) {
        DrawItem item = Quad(x, y, w, h, Color::White());
        item.kind = DrawItem::Kind::Text;
        item.runs = {TextRun{std::move(text), Color::Hex(0xE1E5F2), false}};
        item.fontSize = size;
        item.align = align;
        return item;
    }

    void Build() {
        auto& items = list.items;
        items.push_back(Quad(0, 1700, 1080, 220, Color::Hex(0x13315C)));  // top panel
        DrawItem boardBack = Quad(60, 560, 960, 960, Color::Hex(0x134074));
        boardBack.cornerRadius = 24;
        items.push_back(boardBack);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                DrawItem sq = Quad(90.f + 90.f * x, 590.f + 90.f * y, 84, 84, (x + y) % 7 == 0 ? Color::Hex(0xEE6C4D) : Color::White());
                sq.sprite = cell;
                items.push_back(sq);
            }
        // Coordinates along the board's edges, the way the match screen labels it.
        for (int i = 0; i < 10; ++i) {
            items.push_back(Label(90.f + 90.f * i, 1525, 84, 50, std::string(1, static_cast<char>('A' + i)), 36, TextAlign::Center));
            items.push_back(Label(20, 590.f + 90.f * i, 60, 84, std::to_string(10 - i), 36, TextAlign::Center));
        }
        const char* names[] = {"Player", "Captain Rook", "Coins", "Shots", "Hits", "Misses", "Ships left", "Turn",
                               "Atomic bomb", "Shield", "Radar", "Settings", "Store", "Play", "Back", "Tutorial",
                               "Power-ups", "Enemy fleet", "Your fleet", "Round"};
        for (int i = 0; i < 20; ++i)
            items.push_back(Label(40.f + 520.f * (i % 2), 40.f + 20.f * i, 480, 40, names[i], 30,
                                  i % 2 ? TextAlign::Right : TextAlign::Left));
        DrawItem barBack = Quad(140, 470, 800, 40, Color::Hex(0x0B2545));
        barBack.cornerRadius = 20;
        items.push_back(barBack);
        DrawItem fill = barBack;
        fill.color = Color::Hex(0x8BD7D2);
        fill.fill = FillMethod::Horizontal;
        bar = items.size();
        items.push_back(fill);
        firstLive = items.size();
        for (int i = 0; i < liveLabels; ++i) items.push_back(Label(40, 1760.f + 30.f * static_cast<float>(i % 4), 1000, 60, "", 44, TextAlign::Center));
    }

    // What changes from frame to frame: the bar, and the counters that tick.
    void Advance(int frame) {
        list.items[bar].fillAmount = static_cast<float>(frame % 120) / 120.f;
        for (int i = 0; i < liveLabels; ++i)
            list.items[firstLive + static_cast<size_t>(i)].runs[0].text = "Time " + std::to_string(frame) + "." + std::to_string(i);
    }
};

using framebench::Millis;
using framebench::SoftwareBackend;

framebench::Summary summary;

void Report(benchmark::State& state, const char* name, const std::vector<double>& ms) {
    if (ms.empty()) return;
    summary.Set(name, framebench::Count(state, ms), std::strstr(name, "540x960") ? " (goal: under 4 ms)" : "");
}

void RenderFrames(benchmark::State& state, const char* name, int w, int h, int changingLabels) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = SoftwareBackend(w, h);
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    Scene scene(changingLabels);
    int frame = 0;
    for (int i = 0; i < 30; ++i) {  // warm the caches as a running game has them
        scene.Advance(frame++);
        backend->Render(scene.list);
    }
    std::vector<double> ms;
    for (auto _ : state) {
        scene.Advance(frame++);
        auto t0 = std::chrono::steady_clock::now();
        backend->Render(scene.list);
        ms.push_back(Millis(t0));
    }
    state.SetItemsProcessed(state.iterations());
    Report(state, name, ms);
}

// Board, labels and bar; only the bar changes.
void BM_DemoFrame(benchmark::State& state) { RenderFrames(state, "demo frame 540x960", 540, 960, 0); }
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same with four counters that change every frame (each one a new text to rasterise).
void BM_DemoFrameTickingCounters(benchmark::State& state) {
    RenderFrames(state, "demo frame 540x960, 4 ticking counters", 540, 960, 4);
}
BENCHMARK(BM_DemoFrameTickingCounters)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A window showing the canvas at its own size (four times the pixels).
void BM_DemoFrameFullSize(benchmark::State& state) { RenderFrames(state, "demo frame 1080x1920", 1080, 1920, 0); }
BENCHMARK(BM_DemoFrameFullSize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The demonstration scene itself through the engine at the default window: one whole frame (updates,
// tweens, the draw list and the software renderer), the timer bar emptying and a square fired now
// and then.
void BM_DemoSceneEngineFrame(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = SoftwareBackend(540, 960);
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    Engine engine(EngineConfig::ForTests());
    engine.SetBackend(std::move(backend));
    RegisterScenes();
    SceneManager::LoadSceneNow("Demo");
    engine.StepFrames(30);
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(1.f / 60);
        ms.push_back(Millis(t0));
    }
    state.SetItemsProcessed(state.iterations());
    Report(state, "demo scene, whole engine frame 540x960", ms);
}
BENCHMARK(BM_DemoSceneEngineFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Drawing the frame again at 1080 x 1920 and writing the PNG.
void BM_Screenshot(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = SoftwareBackend(540, 960);
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    Scene scene(0);
    backend->Render(scene.list);
    std::string path = (scene.dir / "shot.png").string();
    for (auto _ : state) benchmark::DoNotOptimize(backend->SaveScreenshot(path));
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

}  // namespace
