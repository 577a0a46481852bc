// Cost of a busy match frame on the SDL backend's software renderer (SDL's dummy video driver, no GPU)
// at the default 540 x 960 window: the match screen through the whole engine (updates, routines,
// tweens, layout, the draw list and the renderer) with a normal shot always in flight, the header
// shake always running, a coin burst always flying to the balance and a banner strip at the bottom
// (a panel, a picture and a text, where an ad banner sits), beside a bare frame (clear and present, nothing drawn) measured in the same
// run on the same backend. Besides Google Benchmark's figures it prints the mean and the 95th
// percentile of each, and the busy frame's cost over the bare one.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "FrameBench.h"
#include "app/Scenes.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/Painter.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "data/CoinTextUpdater.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchAnimations.h"
#include "match/Square.h"

using namespace engine;

namespace {

using framebench::Figures;
using framebench::Millis;
using framebench::SoftwareBackend;

// Google Benchmark sizes each benchmark with a few calls; the figures of the last call of each are
// printed side by side when the program ends.
struct Summary {
    Figures bare, busy;
    ~Summary() {
        if (bare.frames)
            std::printf("bare frame 540x960 (clear and present): mean %.3f ms, 95th percentile %.3f ms over %zu frames\n",
                        bare.mean, bare.p95, bare.frames);
        if (busy.frames)
            std::printf("busy match frame 540x960 (shot in flight, header shake, coin burst, banner strip): mean %.3f ms, 95th percentile %.3f ms over %zu frames\n",
                        busy.mean, busy.p95, busy.frames);
        if (bare.frames && busy.frames) {
            std::printf("busy over bare: +%.3f ms mean, +%.3f ms at the 95th percentile\n", busy.mean - bare.mean, busy.p95 - bare.p95);
            if (bare.p95 > 0)
                std::printf("busy frame at the 95th percentile: %.2f times the bare frame's (goal: at most 4)\n", busy.p95 / bare.p95);
        }
    }
};
Summary summary;

void Report(benchmark::State& state, Figures& into, const std::vector<double>& ms) {
    into = framebench::Count(state, ms);
    state.SetItemsProcessed(state.iterations());
}

// What keeps the frame busy. Each frame it relaunches what has finished: the next shot once the last
// aircraft has left, the next header shake once the last one's guard is over.
struct BusyMatch {
    Kelvast::MatchAnimations* anim = nullptr;
    Kelvast::Square* target = nullptr;
    std::shared_ptr<const Kelvast::SO_PlaneData> plane;
    int flights = 0, shakes = 0;

    bool Ready() const { return anim && target && anim->_CanvasGameplay; }
    void Keep(Engine& engine, int frame) {
        if (anim->_CanvasGameplay->children().empty()) {
            anim->BasicAttackAnimation(target, plane, nullptr);
            ++flights;
        }
        if (!anim->atomicReaction) {
            anim->AtomicReactionAvatar();
            ++shakes;
        }
        MoreLoad(engine, frame);
    }
    // The coin burst of a sunk ship's reward, started again whenever the last one has landed.
    void MoreLoad(Engine&, int) {
        if (auto* c = Kelvast::CoinTextUpdater::FindActive(); c && c->FlightCount() == 0) {
            c->EmitCoinsFromPosition({0, 0.3f, 0}, 30);
            ++bursts;
        }
    }
    int bursts = 0;
};

// The window's pixels as they were presented last.
void SaveWindow(SDL_Renderer* renderer, int w, int h, const char* path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (s && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0)
        IMG_SavePNG(s, path);
    SDL_FreeSurface(s);
}

// A strip at the bottom of the screen drawn like an ad banner: a panel, a picture and a line of text on
// an overlay canvas above everything else.
void AddBannerStrip(World& world) {
    World::BuildScope scope(world);
    Canvas* canvas = Canvas::CreateOverlay(world, "BannerStrip", 900);
    GameObject* strip = world.CreateUI("Strip", canvas->gameObject());
    strip->transform().SetSizeDelta({kCanvasWidth, 170});
    strip->transform().SetLocalPosition({0, -kCanvasHeight / 2 + 85, 0});
    auto* panel = strip->AddComponent<Image>();
    panel->SetColor(Color::Hex(0xF4F4F4));
    GameObject* icon = world.CreateUI("Icon", strip);
    icon->transform().SetSizeDelta({130, 130});
    icon->transform().SetLocalPosition({-440, 0, 0});
    icon->AddComponent<Image>()->SetSprite(Resources::LoadSprite("Coins/AdCoins"));
    GameObject* line = world.CreateUI("Line", strip);
    line->transform().SetSizeDelta({760, 120});
    line->transform().SetLocalPosition({90, 0, 0});
    auto* text = line->AddComponent<Text>();
    text->SetFontSize(44);
    text->SetColor(Color::Hex(0x202020));
    text->SetText("Sponsored: try the new harbour game today");
}

void BM_BareFrame(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = SoftwareBackend();
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    SDL_Renderer* renderer = backend->renderer();
    auto frame = [renderer] { framebench::ClearAndPresent(renderer); };
    for (int i = 0; i < 30; ++i) frame();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frame();
        ms.push_back(Millis(t0));
    }
    Report(state, summary.bare, ms);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BusyMatchFrame(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = SoftwareBackend();
    if (!backend) {
        state.SkipWithError("no SDL video (dummy driver)");
        return;
    }
    Engine engine(EngineConfig::ForTests());
    engine.SetBackend(std::move(backend));
    RegisterScenes();
    SceneManager::LoadSceneNow("Match");
    engine.StepFrames(30);
    AddBannerStrip(engine.world());
    BusyMatch busy;
    busy.anim = Kelvast::MatchAnimations::Instance();
    auto* local = engine.world().FindObjectOfType<Kelvast::LocalPlayer>();
    if (local && local->_Grid) {
        local->PauseTimer(true);  // the player's turn lasts for as long as the benchmark runs
        busy.target = local->_Grid->SquareOf({4, 5});
    }
    if (const Kelvast::ShipInfo* skin = Kelvast::DataAccess::ShipItemAt(Kelvast::DataAccess::GetCurrentShipID()))
        busy.plane = skin->PlaneData;
    if (!busy.Ready()) {
        state.SkipWithError("the match screen is incomplete");
        return;
    }
    int frame = 0;
    for (int i = 0; i < 30; ++i) {  // into the first flight and shake
        busy.Keep(engine, frame++);
        engine.Step(1.f / 60);
    }
    // KELVAST_BUSY_SHOT=PREFIX writes the pictures of every tenth of the first 100 frames measured
    // (PREFIX10.png ...), the same in every run under the dummy driver, so that a change to the
    // renderer can be checked against the pictures before it.
    const char* shot = std::getenv("KELVAST_BUSY_SHOT");
    auto* sdl = dynamic_cast<SdlBackend*>(&engine.backend());
    int measured = 0;
    double kept = 0, rects = 0, damaged = 0;
    const size_t loadsBefore = sdl ? sdl->cacheStats().spriteLoads : 0;
    // KELVAST_BUSY_DAMAGE=1 prints which objects' items make most of the damaged area (watching costs
    // frame time: figures of such a run are not comparable).
    const bool watch = std::getenv("KELVAST_BUSY_DAMAGE") && sdl && sdl->painter();
    if (watch) sdl->painter()->WatchDamage(true);
    std::vector<double> ms;
    for (auto _ : state) {
        if (shot && sdl && ++measured <= 100 && measured % 10 == 0) {
            state.PauseTiming();
            SaveWindow(sdl->renderer(), 540, 960, (shot + std::to_string(measured) + ".png").c_str());
            state.ResumeTiming();
        }
        busy.Keep(engine, frame++);
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(1.f / 60);
        ms.push_back(Millis(t0));
        if (sdl) {
            const SdlBackend::CacheStats s = sdl->cacheStats();
            kept += static_cast<double>(s.keptItems);
            rects += static_cast<double>(s.damageRects);
            damaged += static_cast<double>(s.damagePixels) / (540.0 * 960.0);
        }
    }
    Report(state, summary.busy, ms);
    if (watch && !ms.empty()) {
        std::vector<std::pair<double, std::string>> by;
        for (const auto& [name, area] : sdl->painter()->damageBySource()) by.emplace_back(area, name);
        std::sort(by.rbegin(), by.rend());
        std::printf("damaged area by object, in windows per frame:\n");
        for (size_t i = 0; i < by.size() && i < 60; ++i)
            std::printf("  %7.4f  %s\n", by[i].first / (540.0 * 960.0) / static_cast<double>(ms.size()), by[i].second.c_str());
        sdl->painter()->WatchDamage(false);
    }
    if (!ms.empty()) {
        state.counters["kept_items"] = kept / static_cast<double>(ms.size());
        state.counters["damage_rects"] = rects / static_cast<double>(ms.size());
        state.counters["damaged_share"] = damaged / static_cast<double>(ms.size());
    }
    if (sdl) state.counters["picture_loads"] = static_cast<double>(sdl->cacheStats().spriteLoads - loadsBefore);
    state.counters["flights"] = busy.flights;
    state.counters["shakes"] = busy.shakes;
    state.counters["bursts"] = busy.bursts;
}
BENCHMARK(BM_BusyMatchFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
