// The painter against hand-built draw lists, checked on screenshots pixel by pixel (the software
// renderer is exact under the dummy driver).
#include <cmath>
#include <cstdlib>

#include "SdlTestUtil.h"
#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/backend/sdl/Painter.h"

using namespace engine;
using namespace sdltest;

namespace {

const Color kRed{1, 0, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};
const RGB kBackground = ToRGB(Color::Hex(0x0B2545));

// A 100 x 100 picture: yellow, with a magenta disc in the middle.
const char* kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
    "<rect width='100' height='100' fill='#ffff00'/><circle cx='50' cy='50' r='25' fill='#ff00ff'/></svg>";

SpritePtr SvgSprite(const std::string& path) {
    auto s = std::make_shared<Sprite>();
    s->path = path;
    s->name = "test/square";
    s->size = {100, 100};
    s->isSvg = true;
    return s;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = MakeBackend();
        ASSERT_TRUE(backend);
    }
    // Renders the list in the window and returns the screenshot.
    std::unique_ptr<Picture> Shoot(const DrawList& list) {
        backend->Render(list);
        std::string path = dir.File("shot.png");
        EXPECT_TRUE(backend->SaveScreenshot(path));
        // KELVAST_TEST_SHOTS=DIR keeps each test's screenshot for a look.
        if (const char* keep = std::getenv("KELVAST_TEST_SHOTS")) {
            std::error_code ec;
            std::filesystem::copy_file(path, std::string(keep) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        return std::make_unique<Picture>(path);
    }
    TempDir dir;
    std::unique_ptr<SdlBackend> backend;
};

TEST_F(RenderTest, HandBuiltListHasTheExpectedPixels) {
    DrawList list;
    list.items.push_back(Quad(100, 1600, 300, 200, kRed));
    list.items.push_back(Quad(600, 1600, 300, 200, Color(0, 1, 0, 0.5f)));
    // A square turned by 45 degrees around (540, 1200), 150 from the centre to each corner.
    DrawItem diamond = Quad(0, 0, 1, 1, kBlue);
    diamond.corners[0] = {540, 1050};
    diamond.corners[1] = {390, 1200};
    diamond.corners[2] = {540, 1350};
    diamond.corners[3] = {690, 1200};
    list.items.push_back(diamond);
    // The picture plain and tinted cyan (yellow -> green, magenta -> blue).
    std::string svg = dir.Write("square.svg", kSvg);
    DrawItem plain = Quad(100, 700, 300, 300, kWhite);
    plain.sprite = SvgSprite(svg);
    list.items.push_back(plain);
    DrawItem tinted = plain;
    tinted.corners[0].x += 500, tinted.corners[1].x += 500, tinted.corners[2].x += 500, tinted.corners[3].x += 500;
    tinted.color = Color(0, 1, 1);
    list.items.push_back(tinted);
    // A quarter of a radial fill from the bottom, clockwise: the lower-left quadrant.
    DrawItem radial = Quad(100, 300, 300, 300, kWhite);
    radial.fill = FillMethod::Radial360;
    radial.fillAmount = 0.25f;
    radial.fillOrigin = 0;
    radial.fillClockwise = true;
    list.items.push_back(radial);
    list.items.push_back(Text(500, 300, 500, 300, "Kelvast", 90));

    auto shot = Shoot(list);
    ASSERT_TRUE(shot->ok());
    EXPECT_EQ(shot->width(), 1080);
    EXPECT_EQ(shot->height(), 1920);

    EXPECT_EQ(shot->AtLogical(10, 10), kBackground);
    EXPECT_EQ(shot->AtLogical(250, 1700), ToRGB(kRed));
    EXPECT_EQ(shot->AtLogical(100.5f, 1600.5f), ToRGB(kRed));  // the first pixel inside
    EXPECT_EQ(shot->AtLogical(99.5f, 1700), kBackground);     // the last one outside
    EXPECT_TRUE(Near(shot->AtLogical(750, 1700), {kBackground.r / 2, (255 + kBackground.g) / 2, kBackground.b / 2}, 2))
        << shot->AtLogical(750, 1700);
    EXPECT_EQ(shot->AtLogical(540, 1200), ToRGB(kBlue));
    EXPECT_EQ(shot->AtLogical(540, 1340), ToRGB(kBlue));       // near the top corner
    EXPECT_EQ(shot->AtLogical(660, 1320), kBackground);        // inside its bounds, outside the diamond
    EXPECT_EQ(shot->AtLogical(150, 750), RGB(255, 255, 0));
    EXPECT_EQ(shot->AtLogical(250, 850), RGB(255, 0, 255));
    EXPECT_EQ(shot->AtLogical(650, 750), RGB(0, 255, 0));
    EXPECT_EQ(shot->AtLogical(750, 850), RGB(0, 0, 255));
    EXPECT_EQ(shot->AtLogical(175, 375), ToRGB(kWhite));       // lower left of the radial fill
    EXPECT_EQ(shot->AtLogical(325, 375), kBackground);         // lower right
    EXPECT_EQ(shot->AtLogical(175, 525), kBackground);         // upper left
    // The text: light pixels in the middle of its box, none near its edges.
    EXPECT_GT(shot->CountDifferent(550, 1920 - 500, 950, 1920 - 400, kBackground), 1000);
    EXPECT_EQ(shot->CountDifferent(500, 1920 - 600, 1000, 1920 - 540, kBackground), 0);
}

TEST_F(RenderTest, ScreenshotIsTheCanvasWhateverTheWindowSize) {
    SDL_SetWindowSize(backend->window(), 800, 960);
    backend->PumpEvents();
    DrawList list;
    list.items.push_back(Quad(0, 0, 1080, 100, kRed));
    auto shot = Shoot(list);
    ASSERT_TRUE(shot->ok());
    EXPECT_EQ(shot->width(), 1080);
    EXPECT_EQ(shot->height(), 1920);
    EXPECT_EQ(shot->At(0, 1919), ToRGB(kRed));
    EXPECT_EQ(shot->At(1079, 1919), ToRGB(kRed));
    EXPECT_EQ(shot->At(540, 1820), ToRGB(kRed));
    EXPECT_EQ(shot->At(540, 1819), kBackground);
}

TEST_F(RenderTest, LetterboxBarsStayDarkAndNothingSpillsIntoThem) {
    SDL_SetWindowSize(backend->window(), 800, 960);
    backend->PumpEvents();
    ASSERT_EQ(backend->drawableLetterbox().windowWidth, 800);
    DrawList list;
    // Wider than the canvas: what lies outside it must not show in the bars.
    list.items.push_back(Quad(-500, 900, 2080, 100, kRed));
    backend->Render(list);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 800, 960, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_EQ(SDL_RenderReadPixels(backend->renderer(), nullptr, SDL_PIXELFORMAT_RGB24, window->pixels, window->pitch), 0);
    Picture px(window);
    SDL_FreeSurface(window);
    const RGB bars = ToRGB(sdl::kBarColor);
    const int row = 960 - 950 / 2;  // logical y 950 in a half-scale canvas
    EXPECT_EQ(px.At(10, row), bars);
    EXPECT_EQ(px.At(129, row), bars);
    EXPECT_EQ(px.At(130, row), ToRGB(kRed));
    EXPECT_EQ(px.At(669, row), ToRGB(kRed));
    EXPECT_EQ(px.At(670, row), bars);
    EXPECT_EQ(px.At(790, row), bars);
    EXPECT_EQ(px.At(400, 10), kBackground);
}

TEST_F(RenderTest, ClipRectanglesFillsAndRoundedCorners) {
    DrawList list;
    DrawItem clipped = Quad(100, 1500, 400, 200, kRed);
    clipped.clip = Rect{100, 1500, 200, 400};  // the left half
    list.items.push_back(clipped);
    DrawItem outside = Quad(600, 1500, 400, 200, kRed);
    outside.clip = Rect{0, 0, 100, 100};  // nowhere near: nothing shows
    list.items.push_back(outside);
    DrawItem grey = Quad(100, 1200, 200, 200, kRed);
    grey.grey = true;
    list.items.push_back(grey);
    DrawItem horizontal = Quad(400, 1200, 400, 100, kWhite);
    horizontal.fill = FillMethod::Horizontal;
    horizontal.fillAmount = 0.25f;
    horizontal.fillOrigin = 1;  // from the right
    list.items.push_back(horizontal);
    DrawItem vertical = Quad(850, 1100, 100, 400, kWhite);
    vertical.fill = FillMethod::Vertical;
    vertical.fillAmount = 0.5f;  // from the bottom
    list.items.push_back(vertical);
    DrawItem rounded = Quad(100, 700, 400, 300, kBlue);
    rounded.cornerRadius = 80;
    list.items.push_back(rounded);
    DrawItem empty = Quad(600, 700, 300, 300, kRed);
    empty.fill = FillMethod::Radial360;
    empty.fillAmount = 0;
    list.items.push_back(empty);

    auto shot = Shoot(list);
    ASSERT_TRUE(shot->ok());
    EXPECT_EQ(shot->AtLogical(250, 1600), ToRGB(kRed));
    EXPECT_EQ(shot->AtLogical(350, 1600), kBackground);
    EXPECT_EQ(shot->AtLogical(800, 1600), kBackground);
    EXPECT_EQ(shot->AtLogical(200, 1300), RGB(76, 76, 76));  // red's luminance
    EXPECT_EQ(shot->AtLogical(750, 1250), ToRGB(kWhite));
    EXPECT_EQ(shot->AtLogical(650, 1250), kBackground);
    EXPECT_EQ(shot->AtLogical(900, 1150), ToRGB(kWhite));
    EXPECT_EQ(shot->AtLogical(900, 1450), kBackground);
    EXPECT_EQ(shot->AtLogical(300, 850), ToRGB(kBlue));
    EXPECT_EQ(shot->AtLogical(103, 703), kBackground);  // the corner is cut round
    EXPECT_EQ(shot->AtLogical(103, 850), ToRGB(kBlue)); // the side is not
    EXPECT_EQ(shot->AtLogical(750, 850), kBackground);
}

TEST_F(RenderTest, TranslucentRoundedBarsBlendOnceAndFillsCutPictures) {
    DrawList list;
    // Half-transparent white: every covered pixel halfway to white, also where the pieces of the
    // rounded shape meet.
    DrawItem glass = Quad(100, 1400, 600, 200, Color(1, 1, 1, 0.5f));
    glass.cornerRadius = 50;
    list.items.push_back(glass);
    // A rounded bar filled to 40 % from the left keeps its round left end and is cut straight.
    DrawItem bar = Quad(100, 1100, 800, 100, kRed);
    bar.cornerRadius = 50;
    bar.fill = FillMethod::Horizontal;
    bar.fillAmount = 0.4f;
    list.items.push_back(bar);
    // A picture filled to a quarter from the top.
    DrawItem pic = Quad(100, 500, 400, 400, kWhite);
    pic.sprite = SvgSprite(dir.Write("square.svg", kSvg));
    pic.fill = FillMethod::Vertical;
    pic.fillAmount = 0.25f;
    pic.fillOrigin = 1;
    list.items.push_back(pic);
    auto shot = Shoot(list);
    ASSERT_TRUE(shot->ok());
    const RGB half{(kBackground.r + 255 + 1) / 2, (kBackground.g + 255 + 1) / 2, (kBackground.b + 255 + 1) / 2};
    for (Vec2 p : {Vec2{400, 1500}, Vec2{120, 1500}, Vec2{680, 1500}, Vec2{150, 1410}, Vec2{150, 1450}, Vec2{150, 1451},
                   Vec2{149.5f, 1449.5f}, Vec2{650.5f, 1590}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(Near(shot->AtLogical(p.x, p.y), half, 1)) << shot->AtLogical(p.x, p.y);
    }
    EXPECT_EQ(shot->AtLogical(102, 1402), kBackground);
    EXPECT_EQ(shot->AtLogical(300, 1150), ToRGB(kRed));
    EXPECT_EQ(shot->AtLogical(415, 1102), ToRGB(kRed));   // the cut end is square
    EXPECT_EQ(shot->AtLogical(425, 1150), kBackground);   // past 40 %
    EXPECT_EQ(shot->AtLogical(102, 1102), kBackground);   // the rounded start
    EXPECT_EQ(shot->AtLogical(150, 850), RGB(255, 255, 0));
    EXPECT_EQ(shot->AtLogical(150, 750), kBackground);
}

TEST_F(RenderTest, RotatedSpriteAndTextDraw) {
    // A picture and a label turned by 30 degrees about their centres.
    auto rotated = [](DrawItem item) {
        Vec2 c = (item.corners[0] + item.corners[2]) / 2;
        float a = 30 * DEG2RAD;
        for (Vec2& p : item.corners) {
            Vec2 d = p - c;
            p = c + Vec2{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
        }
        return item;
    };
    DrawList list;
    DrawItem pic = Quad(100, 1300, 300, 300, kWhite);
    pic.sprite = SvgSprite(dir.Write("square.svg", kSvg));
    list.items.push_back(rotated(pic));
    list.items.push_back(rotated(Text(500, 1300, 500, 300, "Turned", 90)));
    auto shot = Shoot(list);
    ASSERT_TRUE(shot->ok());
    EXPECT_EQ(shot->AtLogical(250, 1450), RGB(255, 0, 255));  // the disc stays in the middle
    EXPECT_EQ(shot->AtLogical(105, 1305), kBackground);       // the corner has turned away
    EXPECT_GT(shot->CountDifferent(550, 1920 - 1600, 950, 1920 - 1300, kBackground), 1000);
}

// A picture red on its left half and blue on its right, turned by quarter turns and other angles, and
// mirrored: each half must land where the turn takes it, in a fresh window and in one kept from the
// frame before.
TEST_F(RenderTest, TurnedAndMirroredPicturesShowEachHalfWhereTheTurnTakesIt) {
    const char* halves =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
        "<rect width='50' height='100' fill='#ff0000'/><rect x='50' width='50' height='100' fill='#0000ff'/></svg>";
    SpritePtr sprite = SvgSprite(dir.Write("halves.svg", halves));
    const RGB red(255, 0, 0), blue(0, 0, 255);
    const struct {
        float degrees;  // counter-clockwise, as the scene turns
        bool mirrored;
    } cases[] = {{0, false}, {90, false}, {180, false}, {270, false}, {0, true}, {90, true}, {30, false}, {-100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << (c.mirrored ? " mirrored" : ""));
        DrawItem pic = Quad(390, 1110, 300, 300, kWhite);  // centred at (540, 1260)
        pic.sprite = sprite;
        if (c.mirrored) std::swap(pic.corners[0], pic.corners[3]), std::swap(pic.corners[1], pic.corners[2]);
        const Vec2 centre{540, 1260};
        const float a = c.degrees * DEG2RAD;
        auto turn = [&](Vec2 d) { return centre + Vec2{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)}; };
        for (Vec2& p : pic.corners) p = turn(p - centre);
        // Where the middle of the frame's left and right halves go.
        const Vec2 left = turn({-75, 0}), right = turn({75, 0});
        DrawList list;
        list.items.push_back(pic);
        for (int frame = 0; frame < 2; ++frame) {  // drawn fresh, then from the copies kept
            auto shot = Shoot(list);
            ASSERT_TRUE(shot->ok());
            EXPECT_TRUE(Near(shot->AtLogical(left.x, left.y), c.mirrored ? blue : red, 40)) << "frame " << frame;
            EXPECT_TRUE(Near(shot->AtLogical(right.x, right.y), c.mirrored ? red : blue, 40)) << "frame " << frame;
            EXPECT_EQ(shot->AtLogical(turn({0, 200}).x, turn({0, 200}).y), kBackground) << "frame " << frame;
        }
    }
}

TEST_F(RenderTest, PicturesInColourAndInGrey) {
    // 20 x 20: red on the left, blue on the right.
    auto sprite = std::make_shared<Sprite>(*SvgSprite(dir.Write(
        "halves.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                      "<rect width='10' height='20' fill='#FF0000'/><rect x='10' width='10' height='20' fill='#0000FF'/></svg>")));
    sprite->size = {20, 20};
    DrawList list;
    DrawItem pic = Quad(100, 1000, 400, 400, kWhite);
    pic.sprite = sprite;
    list.items.push_back(pic);
    pic.corners[0].y -= 500, pic.corners[1].y -= 500, pic.corners[2].y -= 500, pic.corners[3].y -= 500;
    pic.grey = true;
    list.items.push_back(pic);
    auto shot = Shoot(list);
    ASSERT_TRUE(shot->ok());
    EXPECT_EQ(shot->AtLogical(150, 1200), ToRGB(kRed));
    EXPECT_EQ(shot->AtLogical(450, 1200), ToRGB(kBlue));
    EXPECT_EQ(shot->AtLogical(150, 700), RGB(76, 76, 76));  // luminance of red
    EXPECT_EQ(shot->AtLogical(450, 700), RGB(29, 29, 29));  // and of blue
}

TEST_F(RenderTest, APictureThatIsNotAnSvgIsRefusedWithOneError) {
    LogCapture log;
    auto sprite = std::make_shared<Sprite>();
    sprite->path = dir.Write("photo.png", "\x89PNG\r\n\x1a\n");
    sprite->name = "test/photo";
    sprite->size = {20, 20};
    DrawList list;
    DrawItem pic = Quad(100, 1000, 400, 400, kWhite);
    pic.sprite = sprite;
    list.items.push_back(pic);
    backend->Render(list);
    backend->Render(list);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "only SVG pictures are drawn"));
}

TEST_F(RenderTest, WhatAPictureHoldsBeyondTheRendererIsNamedOnceAndTheRestDrawn) {
    LogCapture log;
    auto sprite = SvgSprite(dir.Write("texted.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                                    "<rect width='100' height='100' fill='#ff00ff'/><text x='5' y='50'>Hi</text></svg>"));
    DrawList list;
    DrawItem pic = Quad(100, 1000, 400, 400, kWhite);
    pic.sprite = sprite;
    list.items.push_back(pic);
    DrawItem small = Quad(600, 1000, 50, 50, kWhite);  // another raster size of the same file
    small.sprite = sprite;
    list.items.push_back(small);
    auto shot = Shoot(list);
    ASSERT_TRUE(shot->ok());
    EXPECT_EQ(shot->AtLogical(300, 1200), RGB(255, 0, 255));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Pictures]"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "element <text> (1)"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(RenderTest, AMissingPictureDrawsNothingAndIsLoggedOnce) {
    LogCapture log;
    DrawList list;
    DrawItem pic = Quad(100, 100, 300, 300, kWhite);
    pic.sprite = SvgSprite(dir.File("missing.svg"));
    list.items.push_back(pic);
    list.items.push_back(pic);
    backend->Render(list);
    backend->Render(list);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    auto shot = Shoot(list);
    EXPECT_EQ(shot->AtLogical(250, 250), kBackground);
}

TEST_F(RenderTest, SvgIsRasterisedPerSizeBucket) {
    DrawList list;
    DrawItem pic = Quad(100, 100, 300, 300, kWhite);
    pic.sprite = SvgSprite(dir.Write("square.svg", kSvg));
    list.items.push_back(pic);
    backend->Render(list);
    EXPECT_EQ(backend->cacheStats().spriteTextures, 1u);
    // A few pixels larger falls in the same bucket; twice the size does not.
    list.items[0] = Quad(100, 100, 304, 304, kWhite);
    list.items[0].sprite = pic.sprite;
    backend->Render(list);
    EXPECT_EQ(backend->cacheStats().spriteTextures, 1u);
    list.items[0] = Quad(100, 100, 600, 600, kWhite);
    list.items[0].sprite = pic.sprite;
    backend->Render(list);
    EXPECT_EQ(backend->cacheStats().spriteTextures, 2u);
}

// Pictures from outside are bounded before the rasteriser sees them: a picture too thin to fit the
// raster limit in both sides, and an SVG file over the size limit, draw nothing and are logged once; a
// wide strip is rasterised within the limit.
TEST_F(RenderTest, HostilePicturesAreRefusedBeforeRasterising) {
    struct Case {
        const char* what;
        std::string svg;
        Vec2 size;
        bool drawn;
    };
    std::string huge = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><path d='M0 0";
    while (huge.size() <= MAX_SVG_FILE_BYTES) huge += " L1 1 L2 0";
    huge += "'/></svg>";
    const Case cases[] = {
        {"1 x 10,000,000", "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='10000000'><rect width='1' height='10000000'/></svg>", {1, 1e7f}, false},
        {"10,000,000 x 1", "<svg xmlns='http://www.w3.org/2000/svg' width='10000000' height='1'><rect width='10000000' height='1'/></svg>", {1e7f, 1}, true},
        {"a million segments", huge, {100, 100}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        DrawList list;
        DrawItem pic = Quad(100, 100, 900, 900, kWhite);
        auto sprite = std::make_shared<Sprite>();
        sprite->path = dir.Write("hostile" + std::to_string(n++) + ".svg", c.svg);
        sprite->name = c.what;
        sprite->size = c.size;
        sprite->isSvg = true;
        pic.sprite = sprite;
        list.items.push_back(pic);
        const size_t before = backend->cacheStats().spriteTextures;
        backend->Render(list);
        // Counted after the first frame: from the second on, a picture drawn at another size than its
        // raster is copied from its stretched copy and the full-size texture is let go.
        const size_t afterFirst = backend->cacheStats().spriteTextures;
        backend->Render(list);
        EXPECT_EQ(log.Count(LogLevel::Error), c.drawn ? 0 : 1);
        EXPECT_EQ(afterFirst, before + (c.drawn ? 1 : 0));
    }
}

}  // namespace

namespace {

// A bar, twenty translucent, tinted, overlapping pictures and a text (what stays), then one moving bar
// on top.
DrawList Frame(const SpritePtr& picture, float movingX, Color firstBar) {
    DrawList list;
    list.items.push_back(Quad(-50, 1500, 400, 250, firstBar));
    for (int i = 0; i < 20; ++i) {
        DrawItem pic = Quad(30.f + 47.f * static_cast<float>(i), 300.f + 31.f * static_cast<float>(i), 133, 97,
                            Color(1, 1 - 0.04f * static_cast<float>(i), 1, 0.6f));
        pic.sprite = picture;
        list.items.push_back(pic);
    }
    list.items.push_back(Text(100, 1300, 800, 120, "kept and moved", 60));
    list.items.push_back(Quad(movingX, 900, 200, 700, Color(0.2f, 0.9f, 0.3f, 0.7f)));
    return list;
}

}  // namespace

TEST_F(RenderTest, KeptPictureOfWhatStayedGivesTheSamePixelsAsDrawingEverything) {
    SpritePtr svg = SvgSprite(dir.Write("square.svg", kSvg));  // one picture, as the resources hand it out
    const Color dim(0.5f, 0.5f, 1, 0.5f);
    struct Step {
        float movingX;
        Color firstBar;
        bool kept;  // whether the window keeps items of the frame before
    } steps[] = {
        {100, dim, false},          // first frame: nothing to compare with
        {140, dim, true},           // only what the moving bar touches is drawn again
        {180, dim, true},
        {220, Color(1, 0, 0), true},  // the first item changed too: what it touches as well
        {260, Color(1, 0, 0), true},
    };
    for (const Step& step : steps) {
        DrawList list = Frame(svg, step.movingX, step.firstBar);
        backend->Render(list);
        EXPECT_EQ(backend->cacheStats().keptItems > 0, step.kept) << "moving bar at " << step.movingX;
        auto fresh = MakeBackend();
        ASSERT_TRUE(fresh);
        fresh->Render(list);
        EXPECT_EQ(fresh->cacheStats().keptItems, 0u);
        EXPECT_TRUE(sdltest::WindowPixels(*backend) == sdltest::WindowPixels(*fresh)) << "moving bar at " << step.movingX;
    }
    // A screenshot draws into a target of its own and leaves the window's picture alone.
    backend->SaveScreenshot(dir.File("shot.png"));
    DrawList again = Frame(svg, 300, Color(1, 0, 0));
    backend->Render(again);
    EXPECT_GT(backend->cacheStats().keptItems, 0u);
    auto fresh = MakeBackend();
    fresh->Render(again);
    EXPECT_TRUE(sdltest::WindowPixels(*backend) == sdltest::WindowPixels(*fresh));
}

// The first frame of a window has a picture drawn at sizes its raster does not have (copied scaled,
// as no stretched copy of that size is made for one frame), inside the canvas and cut by a clip.
TEST_F(RenderTest, PicturesOfAnyDrawnSizeShowInTheWindowsFirstFrame) {
    auto sprite = SvgSprite(dir.Write("pic.svg", kSvg));
    DrawList list;
    for (float size : {300.f, 226.f, 155.f}) {
        DrawItem pic = Quad(100 + 2 * size, 300 + 3 * size, size, size, kWhite);
        pic.sprite = sprite;
        list.items.push_back(pic);
    }
    DrawItem cut = Quad(100, 1500, 300, 300, kWhite);
    cut.sprite = sprite;
    cut.clip = Rect{100, 1500, 200, 300};
    list.items.push_back(cut);
    backend->Render(list);
    const std::vector<uint8_t> px = WindowPixels(*backend);
    auto at = [&px](float x, float y) {  // canvas point; the window is half the canvas, y down
        const size_t i = (static_cast<size_t>(960 - y / 2) * 540 + static_cast<size_t>(x / 2)) * 4;
        return RGB{px[i + 2], px[i + 1], px[i]};
    };
    for (const DrawItem& d : list.items) {
        const float cx = (d.corners[0].x + d.corners[2].x) / 2, cy = (d.corners[0].y + d.corners[2].y) / 2;
        EXPECT_EQ(at(cx, cy), RGB(255, 0, 255)) << "the circle in the middle of the picture at " << cx << ", " << cy;
    }
}
