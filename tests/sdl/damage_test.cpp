// The software window draws again only what changed between frames: every frame must give the same
// pixels as a fresh window drawing the whole list with SDL's own copies, on generated lists and on real
// match frames.
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "SdlTestUtil.h"
#include "app/Scenes.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/backend/sdl/Painter.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchAnimations.h"
#include "match/Square.h"

using namespace engine;
using namespace sdltest;

namespace {

const char* kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
    "<rect width='100' height='100' fill='#ffff00'/><circle cx='50' cy='50' r='25' fill='#ff00ff'/>"
    "<rect x='0' y='0' width='20' height='100' fill='#00ffff' fill-opacity='0.5'/></svg>";

// How many pixels differ (0: the same picture).
size_t Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size()) / 4;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += std::memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

void Move(DrawItem& d, float dx, float dy) {
    for (Vec2& c : d.corners) c.x += dx, c.y += dy;
}

void Turn(DrawItem& d, float degrees) {
    Vec2 centre{(d.corners[0].x + d.corners[2].x) / 2, (d.corners[0].y + d.corners[2].y) / 2};
    const float a = degrees * DEG2RAD, c = std::cos(a), s = std::sin(a);
    for (Vec2& p : d.corners) {
        Vec2 r{p.x - centre.x, p.y - centre.y};
        p = {centre.x + r.x * c - r.y * s, centre.y + r.x * s + r.y * c};
    }
}

// A screen of every kind of item: solid, translucent and rounded bars, pictures at their raster size
// and stretched (inside the canvas, half outside it, under a clip, linearly and radially filled,
// turned), texts upright and turned.
DrawList Scene(const SpritePtr& picture) {
    DrawList list;
    list.items.push_back(Quad(0, 0, 1080, 1920, Color(0.1f, 0.2f, 0.3f)));
    list.items.push_back(Quad(40, 1500, 1000, 380, Color(0.9f, 0.9f, 0.95f, 0.8f)));
    DrawItem rounded = Quad(80, 1540, 400, 300, Color(0.2f, 0.6f, 0.9f, 0.9f));
    rounded.cornerRadius = 40;
    list.items.push_back(rounded);
    for (int i = 0; i < 12; ++i) {
        DrawItem pic = Quad(20.f + 83.f * static_cast<float>(i), 400.f + 57.f * static_cast<float>(i % 5), 131, 97,
                            Color(1, 1 - 0.05f * static_cast<float>(i), 1, 0.5f + 0.04f * static_cast<float>(i)));
        pic.sprite = picture;
        list.items.push_back(pic);
    }
    // Turned by quarters (the last one mirrored), at odd sizes and fractions of a pixel.
    for (int q = 1; q <= 3; ++q) {
        DrawItem quarter = Quad(560.f + 130.f * static_cast<float>(q), 1320.f + 7.3f * static_cast<float>(q),
                                61.f + 2.f * static_cast<float>(q), 97.f, Color(1, 1, 1, q == 2 ? 0.7f : 1));
        quarter.sprite = picture;
        if (q == 3) std::swap(quarter.corners[0], quarter.corners[3]), std::swap(quarter.corners[1], quarter.corners[2]);
        Turn(quarter, 90.f * static_cast<float>(q));
        list.items.push_back(quarter);
    }
    DrawItem outside = Quad(-60, 1000, 200, 150, Color::White());  // half outside the canvas: copied scaled
    outside.sprite = picture;
    list.items.push_back(outside);
    DrawItem clipped = Quad(600, 900, 300, 300, Color::White());  // cut by a scroll view's clip
    clipped.sprite = picture;
    clipped.clip = Rect{650, 950, 180, 300};
    list.items.push_back(clipped);
    DrawItem bar = Quad(100, 250, 700, 80, Color::White());  // a picture filled from the left
    bar.sprite = picture;
    bar.fill = FillMethod::Horizontal;
    bar.fillAmount = 0.6f;
    list.items.push_back(bar);
    DrawItem radial = Quad(820, 120, 200, 200, Color(1, 0.5f, 0.2f, 0.8f));
    radial.fill = FillMethod::Radial360;
    radial.fillAmount = 0.7f;
    list.items.push_back(radial);
    DrawItem turned = Quad(300, 1100, 180, 180, Color::White());
    turned.sprite = picture;
    Turn(turned, 30);
    list.items.push_back(turned);
    list.items.push_back(sdltest::Text(100, 1650, 880, 120, "Damage and nothing else", 64));
    DrawItem tilted = sdltest::Text(500, 700, 500, 120, "tilted", 56, TextAlign::Center, Color(1, 0.9f, 0.2f));
    Turn(tilted, -15);
    list.items.push_back(tilted);
    list.items.push_back(sdltest::Text(700, 60, 200, 60, "overflowing the box on both sides", 44));
    return list;
}

using Change = std::function<void(DrawList&, int frame)>;

// A fresh window that draws the whole list with SDL's own copies (not the painter's): what every frame
// must equal.
std::unique_ptr<SdlBackend> Reference(const DrawList& list) {
    auto fresh = MakeBackend();
    if (!fresh) return fresh;
    fresh->painter()->SetOwnBlits(false);
    fresh->Render(list);
    return fresh;
}

// The test picture, written into `dir`.
std::shared_ptr<Sprite> TestPicture(TempDir& dir) {
    auto sprite = std::make_shared<Sprite>();
    sprite->path = dir.Write("pic.svg", kSvg);
    sprite->name = "test/pic";
    sprite->size = {100, 100};
    sprite->isSvg = true;
    return sprite;
}

}  // namespace

TEST(DamageTest, EveryFrameHasThePixelsOfDrawingEverything) {
    TempDir dir;
    auto sprite = TestPicture(dir);
    const size_t first = 2;  // the items before are the backdrop and the panel
    struct Case {
        const char* what;
        Change change;
        bool keeps = true;  // whether frames after the first keep some items of the frame before
    } cases[] = {
        {"nothing changes", [](DrawList&, int) {}},
        {"a picture moves by fractions of a pixel",
         [](DrawList& l, int f) { Move(l.items[first + 3], 3.3f * static_cast<float>(f), -1.7f * static_cast<float>(f)); }},
        {"a picture grows each frame (never stretched twice the same)",
         [](DrawList& l, int f) {
             DrawItem& d = l.items[first + 5];
             d.corners[2].x += 9.f * static_cast<float>(f), d.corners[3].x += 9.f * static_cast<float>(f);
             d.corners[1].y += 5.f * static_cast<float>(f), d.corners[2].y += 5.f * static_cast<float>(f);
         }},
        {"the backdrop's colour changes (everything under it again)",
         [](DrawList& l, int f) { l.items[0].color.g = 0.2f + 0.01f * static_cast<float>(f); }, false},
        {"the background and an item vanish and come back",
         [](DrawList& l, int f) {
             if (f % 2) l.items.erase(l.items.begin() + 1);
             l.background = f % 3 ? Color::Hex(0x0B2545) : Color::Hex(0x202020);
         }},
        {"items appear at the end and in the middle",
         [](DrawList& l, int f) {
             for (int i = 0; i < f; ++i) {
                 DrawItem extra = Quad(50.f * static_cast<float>(i), 600, 70, 900, Color(0.9f, 0.3f, 0.1f, 0.6f));
                 l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(first + 2 * static_cast<size_t>(i)), extra);
             }
         }},
        {"two pictures swap their order",
         [](DrawList& l, int f) {
             if (f % 2) std::swap(l.items[first + 4], l.items[first + 5]);
         }},
        {"the turned picture and text turn",
         [](DrawList& l, int f) {
             Turn(l.items[l.items.size() - 6], 7.f * static_cast<float>(f));
             Turn(l.items[l.items.size() - 2], -4.f * static_cast<float>(f));
         }},
        {"the pictures turned by quarters slide by fractions of a pixel",
         [](DrawList& l, int f) {
             for (size_t k = 0; k < 3; ++k) Move(l.items[first + 12 + k], 1.3f * static_cast<float>(f), -0.7f * static_cast<float>(f));
         }},
        {"the clipped, half-outside and filled pictures slide",
         [](DrawList& l, int f) {
             for (DrawItem& d : l.items)
                 if (d.clip || d.fill != FillMethod::None || d.corners[0].x < 0) Move(d, 0, 11.f * static_cast<float>(f));
         }},
        {"a fill runs and a text changes",
         [](DrawList& l, int f) {
             for (DrawItem& d : l.items)
                 if (d.fill != FillMethod::None) d.fillAmount = 0.1f + 0.13f * static_cast<float>(f);
             l.items[l.items.size() - 3].runs[0].text = "frame " + std::to_string(f);
         }},
        {"a bar passes over everything",
         [](DrawList& l, int f) {
             l.items.push_back(Quad(-100.f + 170.f * static_cast<float>(f), 0, 150, 1920, Color(0.3f, 1, 0.4f, 0.5f)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = MakeBackend();
        ASSERT_TRUE(window);
        bool keptSome = false;
        for (int f = 0; f < 7; ++f) {
            DrawList list = Scene(sprite);
            c.change(list, f);
            window->Render(list);
            if (f > 0) keptSome = keptSome || window->cacheStats().keptItems > 0;
            auto fresh = Reference(list);
            EXPECT_EQ(Differences(sdltest::WindowPixels(*window), sdltest::WindowPixels(*fresh)), 0u) << "frame " << f;
        }
        EXPECT_EQ(keptSome, c.keeps);
    }
}

// An upright picture or fill that moves or fades by less than lands it on other window pixels (the
// ends of eased moves) is kept as it is: nothing is drawn again, and the pixels stay those of drawing
// everything. A step that does land elsewhere is drawn again.
TEST(DamageTest, WhatMovesOrFadesByLessThanAPixelStepIsNotDrawnAgain) {
    TempDir dir;
    auto sprite = TestPicture(dir);
    // The window is half the canvas: a canvas unit is half a window pixel (y up), every item starts on
    // whole window pixels, and every colour channel on a whole colour step.
    auto scene = [&] {
        DrawList l;
        DrawItem pic = Quad(100, 200, 300, 240, Color(1, 1, 1, 1));
        pic.sprite = sprite;
        l.items.push_back(pic);
        DrawItem tinted = Quad(500, 200, 260, 200, Color(1, 0.4f, 0.4f, 0.6f));
        tinted.sprite = sprite;
        l.items.push_back(tinted);
        l.items.push_back(Quad(100, 900, 400, 200, Color(0.2f, 0.6f, 0.8f, 1)));
        DrawItem rounded = Quad(600, 900, 300, 160, Color(1, 0.8f, 0.2f, 0.8f));
        rounded.cornerRadius = 30;
        l.items.push_back(rounded);
        return l;
    };
    struct Case {
        const char* what;
        std::function<void(DrawList&)> change;
        bool drawnAgain;
    } cases[] = {
        {"pictures and fills move by a fifth of a pixel (right and down)",
         [](DrawList& l) {
             for (DrawItem& d : l.items) Move(d, 0.4f, -0.4f);
         },
         false},
        {"colours change by less than a colour step",
         [](DrawList& l) {
             for (DrawItem& d : l.items) d.color.a -= 0.0004f;
         },
         false},
        {"a picture moves by a whole pixel", [](DrawList& l) { Move(l.items[0], 2, 0); }, true},
        {"a fill moves by a whole pixel", [](DrawList& l) { Move(l.items[3], 0, -2); }, true},
        {"a fill's colour changes by a colour step", [](DrawList& l) { l.items[2].color.g += 0.01f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = MakeBackend();
        ASSERT_TRUE(window);
        window->Render(scene());
        window->Render(scene());  // the stretched copies of what stays are made by now
        DrawList changed = scene();
        c.change(changed);
        window->Render(changed);
        EXPECT_EQ(window->cacheStats().damagePixels > 0, c.drawnAgain);
        auto fresh = Reference(changed);
        EXPECT_EQ(Differences(sdltest::WindowPixels(*window), sdltest::WindowPixels(*fresh)), 0u);
    }
}

TEST(DamageTest, RandomListsHaveThePixelsOfDrawingEverything) {
    TempDir dir;
    auto sprite = TestPicture(dir);
    std::mt19937 rng(12345);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto random = [&]() {
        DrawItem d = Quad(uniform(-100, 1000), uniform(-100, 1800), uniform(2, 400), uniform(2, 400),
                          Color(uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0.2f, 1)));
        switch (rng() % 6) {
            case 0: d.sprite = sprite; break;
            case 1: d.cornerRadius = uniform(0, 60); break;
            case 2: d = sdltest::Text(d.corners[0].x, d.corners[0].y, uniform(50, 600), uniform(40, 200), "words " + std::to_string(rng() % 50), uniform(20, 80)); break;
            case 3: d.sprite = sprite, Turn(d, uniform(0, 360)); break;
            case 4: d.clip = Rect{uniform(0, 800), uniform(0, 1600), uniform(50, 500), uniform(50, 500)}; d.sprite = rng() % 2 ? sprite : nullptr; break;
            default: break;
        }
        return d;
    };
    auto window = MakeBackend();
    ASSERT_TRUE(window);
    DrawList list;
    for (int i = 0; i < 80; ++i) list.items.push_back(random());
    for (int f = 0; f < 30; ++f) {
        // Some items move, change, vanish, appear or trade places; every fourth frame many of them (the
        // damage is then gathered on tiles).
        for (int k = 0; k < (f % 4 == 3 ? 40 : 3); ++k) {
            size_t i = rng() % list.items.size();
            switch (rng() % 5) {
                case 0: Move(list.items[i], uniform(-20, 20), uniform(-20, 20)); break;
                case 1: list.items[i].color.a = uniform(0, 1); break;
                case 2: if (list.items.size() > 10) list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(i)); break;
                case 3: list.items.insert(list.items.begin() + static_cast<std::ptrdiff_t>(i), random()); break;
                default: std::swap(list.items[i], list.items[rng() % list.items.size()]); break;
            }
        }
        window->Render(list);
        auto fresh = Reference(list);
        ASSERT_EQ(Differences(sdltest::WindowPixels(*window), sdltest::WindowPixels(*fresh)), 0u) << "frame " << f;
    }
}

// The match screen with a shot always in flight, the header shaking and coins flying, frame by frame
// against a fresh window drawing the same list.
TEST(DamageTest, BusyMatchFramesHaveThePixelsOfDrawingEverything) {
    Log::SetEchoLevel(LogLevel::Error);
    auto backend = MakeBackend();
    ASSERT_TRUE(backend);
    SdlBackend* window = backend.get();
    Engine engine(EngineConfig::ForTests());
    engine.SetBackend(std::move(backend));
    RegisterScenes();
    SceneManager::LoadSceneNow("Match");
    engine.StepFrames(20);
    auto* anim = Kelvast::MatchAnimations::Instance();
    auto* local = engine.world().FindObjectOfType<Kelvast::LocalPlayer>();
    ASSERT_TRUE(anim && local && local->_Grid && anim->_CanvasGameplay);
    local->PauseTimer(true);
    Kelvast::Square* target = local->_Grid->SquareOf({4, 5});
    std::shared_ptr<const Kelvast::SO_PlaneData> plane;
    if (const Kelvast::ShipInfo* skin = Kelvast::DataAccess::ShipItemAt(Kelvast::DataAccess::GetCurrentShipID()))
        plane = skin->PlaneData;
    size_t kept = 0, loads = 0;
    for (int f = 0; f < 150; ++f) {
        if (f == 90) loads = window->cacheStats().spriteLoads;  // every size of the first flights is made by now
        if (anim->_CanvasGameplay->children().empty()) anim->BasicAttackAnimation(target, plane, nullptr);
        if (!anim->atomicReaction) anim->AtomicReactionAvatar();
        if (auto* c = Kelvast::CoinTextUpdater::FindActive(); c && c->FlightCount() == 0) c->EmitCoinsFromPosition({0, 0.3f, 0}, 30);
        engine.Step(1.f / 60);
        kept += window->cacheStats().keptItems;
        if (f % 5 != 4) continue;
        auto fresh = Reference(engine.lastDrawList());
        ASSERT_EQ(Differences(sdltest::WindowPixels(*window), sdltest::WindowPixels(*fresh)), 0u) << "frame " << f;
    }
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(window->cacheStats().spriteLoads, loads) << "steady busy frames read or rasterise no picture again";
}
