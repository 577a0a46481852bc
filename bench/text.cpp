// The cost of turning a screen's texts into pictures: the main menu's labels and a tip (the texts a
// typical screen draws, at their sizes in the default 540 x 960 window), with our own font reader and
// scan converter, and with SDL_ttf for comparison (the font engine the game used before, with the
// step the game added to each of its run pictures: laid over the label's own surface).
//
// "warm": the fonts are open and their glyph pictures cached, as on every label after the first few;
// "cold": the fonts are opened (and every glyph drawn for the first time) in each iteration, as at
// start-up.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/backend/sdl/Fonts.h"
#include "engine/backend/sdl/TextLayout.h"

using namespace engine;
using namespace engine::sdl;

namespace {

struct Label {
    const char* text;
    int pixels;
    bool bold;
};

const std::vector<Label>& ScreenTexts() {
    static const std::vector<Label> labels = {
        {"Kelvast", 78, true},
        {"200", 28, true},
        {"Avatars", 20, false},
        {"Captain", 30, true},
        {"Ships", 20, false},
        {"Play", 42, true},
        {"Quick play", 30, true},
        {"Settings", 28, true},
        {"Store", 28, true},
        {"Captain's tip", 30, true},
        {"Every enemy ship you sink earns", 22, false},
        {"coins. Spend them during a match", 22, false},
        {"on the atomic bomb, the shield or", 22, false},
        {"the radar.", 22, false},
        {"OK", 26, true},
    };
    return labels;
}

// Our text pictures, as the painter asks for them.
void RenderOurs(TextLayouter& text) {
    for (const Label& l : ScreenTexts()) {
        std::vector<TextRun> runs{TextRun{l.text, Color::White(), l.bold}};
        TextParams p{static_cast<float>(l.pixels), 0, false, 1, ""};
        SDL_Surface* s = text.Render(text.Layout(runs, p), runs, p, l.pixels, HAlign::Center, false);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}

void BM_OurTextWarm(benchmark::State& state) {
    auto fonts = FontLibrary::Create();
    if (!fonts) return state.SkipWithError("no default font");
    TextLayouter text(fonts);
    RenderOurs(text);
    for (auto _ : state) RenderOurs(text);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ScreenTexts().size()));
}
BENCHMARK(BM_OurTextWarm)->Unit(benchmark::kMicrosecond);

void BM_OurTextCold(benchmark::State& state) {
    for (auto _ : state) {
        auto fonts = FontLibrary::Create();
        if (!fonts) return state.SkipWithError("no default font");
        TextLayouter text(fonts);
        RenderOurs(text);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ScreenTexts().size()));
}
BENCHMARK(BM_OurTextCold)->Unit(benchmark::kMicrosecond);

// SDL_ttf with the settings the game used: light hinting, the bold file for bold text.
struct TtfFonts {
    std::vector<std::pair<std::pair<int, bool>, TTF_Font*>> open;
    TTF_Font* Get(int pixels, bool bold) {
        for (auto& [key, f] : open)
            if (key == std::pair(pixels, bold)) return f;
        const std::string file = std::string(FontLibrary::kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
        TTF_Font* f = TTF_OpenFont(file.c_str(), pixels);
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        open.push_back({{pixels, bold}, f});
        return f;
    }
    ~TtfFonts() {
        for (auto& [key, f] : open)
            if (f) TTF_CloseFont(f);
    }
};

// The text picture as the game made it with SDL_ttf: the font engine's run picture, then laid over
// the label's own transparent surface (straight-alpha "over").
void Composite(const SDL_Surface* src, SDL_Surface* dst) {
    for (int y = 0; y < src->h && y < dst->h; ++y) {
        const auto* srow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch);
        auto* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < src->w && x < dst->w; ++x) {
            const uint32_t s = srow[x];
            const int sa = static_cast<int>(s >> 24);
            if (sa == 0) continue;
            const uint32_t d = drow[x];
            const int keep = static_cast<int>(d >> 24) * (255 - sa) / 255, oa = sa + keep;
            auto channel = [&](int shift) {
                const int sc = static_cast<int>((s >> shift) & 0xFF), dc = static_cast<int>((d >> shift) & 0xFF);
                return static_cast<uint32_t>((sc * sa + dc * keep + oa / 2) / oa) << shift;
            };
            drow[x] = (static_cast<uint32_t>(oa) << 24) | channel(16) | channel(8) | channel(0);
        }
    }
}

void RenderTtf(TtfFonts& fonts) {
    for (const Label& l : ScreenTexts()) {
        TTF_Font* f = fonts.Get(l.pixels, l.bold);
        SDL_Surface* run = f ? TTF_RenderUTF8_Blended(f, l.text, SDL_Color{255, 255, 255, 255}) : nullptr;
        if (!run) continue;
        SDL_Surface* label = SDL_CreateRGBSurfaceWithFormat(0, run->w, TTF_FontHeight(f), 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(label, nullptr, 0);
        Composite(run, label);
        benchmark::DoNotOptimize(label);
        SDL_FreeSurface(label);
        SDL_FreeSurface(run);
    }
}

void BM_SdlTtfTextWarm(benchmark::State& state) {
    if (TTF_Init() != 0) return state.SkipWithError("no SDL_ttf");
    {
        TtfFonts fonts;
        RenderTtf(fonts);
        for (auto _ : state) RenderTtf(fonts);
    }
    TTF_Quit();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ScreenTexts().size()));
}
BENCHMARK(BM_SdlTtfTextWarm)->Unit(benchmark::kMicrosecond);

void BM_SdlTtfTextCold(benchmark::State& state) {
    if (TTF_Init() != 0) return state.SkipWithError("no SDL_ttf");
    for (auto _ : state) {
        TtfFonts fonts;
        RenderTtf(fonts);
    }
    TTF_Quit();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ScreenTexts().size()));
}
BENCHMARK(BM_SdlTtfTextCold)->Unit(benchmark::kMicrosecond);

}  // namespace
