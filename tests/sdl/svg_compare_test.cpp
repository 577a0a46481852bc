// Our picture renderer against SDL_image's on every SVG of the game: the same size, and pixels that
// differ only by antialiasing. A broken parser or stroker shows here as a large difference.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/raster/Svg.h"

namespace {

std::string AssetDir() {
    const char* env = std::getenv("KELVAST_ASSETS");
    return env ? env : KELVAST_ASSET_DIR;
}

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Premultiplied channels (a, r, g, b) of straight-alpha ARGB8888 words.
void Premultiplied(uint32_t p, int out[4]) {
    const int a = int(p >> 24);
    out[0] = a;
    out[1] = (int((p >> 16) & 255) * a + 127) / 255;
    out[2] = (int((p >> 8) & 255) * a + 127) / 255;
    out[3] = (int(p & 255) * a + 127) / 255;
}

struct Difference {
    double mean = 0;       // per channel, 0..255
    double farShare = 0;   // pixels with a channel off by more than 64
    int width = 0, height = 0;
    bool sized = false;
};

Difference Compare(const std::string& text, int width, const std::string& label) {
    Difference d;
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* theirs = IMG_LoadSizedSVG_RW(rw, width, 0);
    SDL_RWclose(rw);
    if (!theirs) return d;
    SDL_Surface* ref = SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(theirs);
    auto picture = engine::raster::SvgPicture::Parse(text);
    if (!picture || !ref) {
        SDL_FreeSurface(ref);
        return d;
    }
    const int height = picture->HeightFor(width);
    d.width = ref->w;
    d.height = ref->h;
    d.sized = ref->w == width && ref->h == height;
    if (!d.sized) {
        SDL_FreeSurface(ref);
        return d;
    }
    std::vector<uint32_t> ours(size_t(width) * size_t(height), 0);
    EXPECT_TRUE(picture->Render(ours.data(), width, height, width * 4));
    double sum = 0;
    size_t far = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(ref->pixels) + y * ref->pitch);
        for (int x = 0; x < width; ++x) {
            int a[4], b[4];
            Premultiplied(row[x], a);
            Premultiplied(ours[size_t(y) * size_t(width) + size_t(x)], b);
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                sum += std::abs(a[c] - b[c]);
                worst = std::max(worst, std::abs(a[c] - b[c]));
            }
            far += worst > 64;
        }
    }
    if (const char* dump = std::getenv("KELVAST_SVG_DUMP")) {
        SDL_Surface* both = SDL_CreateRGBSurfaceWithFormat(0, width * 2, height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect left{0, 0, width, height}, right{width, 0, width, height};
        SDL_BlitSurface(ref, nullptr, both, &left);
        SDL_Surface* mine = SDL_CreateRGBSurfaceWithFormatFrom(ours.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_BlitSurface(mine, nullptr, both, &right);
        IMG_SavePNG(both, (std::string(dump) + "/" + label + ".png").c_str());
        SDL_FreeSurface(mine);
        SDL_FreeSurface(both);
    }
    SDL_FreeSurface(ref);
    const double pixels = double(width) * height;
    d.mean = sum / (pixels * 4);
    d.farShare = double(far) / pixels;
    return d;
}

// Where SDL_image itself strays from SVG, and our rendering is checked by the renderer's own tests:
// it reads a gradient's x1/y1/x2/y2 in user units where they are fractions of the shape's box (the
// backdrop's sky gradient ends after one pixel there), and its dashed rings carry stray horizontal
// lines at 256 pixels that change from run to run (at 64 its dashes also sit a little further along
// the ring than SVG's start of a circle at its rightmost point puts them).
bool SdlImageIsWrong(const std::string& name) { return name == "Ads/Backdrop.svg" || name == "Match/Ripple.svg"; }

TEST(SvgAgainstSdlImage, EveryAssetAtTwoWidthsLooksTheSame) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(AssetDir()))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 50u);
    double worstMean = 0, worstFar = 0;
    std::string worstMeanFile, worstFarFile;
    for (const auto& file : files) {
        const std::string text = ReadText(file);
        const std::string name = std::filesystem::relative(file, AssetDir()).string();
        for (int width : {64, 256}) {
            SCOPED_TRACE(name + " at " + std::to_string(width));
            std::string label = name + "_" + std::to_string(width);
            std::replace(label.begin(), label.end(), '/', '_');
            const Difference d = Compare(text, width, label);
            if (SdlImageIsWrong(name)) continue;
            if (std::getenv("KELVAST_SVG_DUMP")) std::printf("%-40s %4d  mean %.3f far %.4f\n", name.c_str(), width, d.mean, d.farShare);
            ASSERT_TRUE(d.sized) << "SDL_image made " << d.width << " x " << d.height;
            EXPECT_LT(d.mean, 3.0);
            EXPECT_LT(d.farShare, 0.01);
            if (d.mean > worstMean) worstMean = d.mean, worstMeanFile = name + " @" + std::to_string(width);
            if (d.farShare > worstFar) worstFar = d.farShare, worstFarFile = name + " @" + std::to_string(width);
        }
    }
    std::printf("worst mean difference per channel: %.3f (%s)\n", worstMean, worstMeanFile.c_str());
    std::printf("worst share of pixels far off:     %.4f (%s)\n", worstFar, worstFarFile.c_str());
}

}  // namespace
