#pragma once
// Helpers for the SDL backend's tests: a backend on SDL's dummy drivers, hand-built draw items, a
// temporary folder, and reading pixels back from PNG files.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace sdltest {

struct RGB {
    int r = 0, g = 0, b = 0;
    bool operator==(const RGB&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RGB& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline RGB ToRGB(engine::Color c) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b)};
}

inline bool Near(RGB a, RGB b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A picture read back as 24-bit RGB.
class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
            SDL_FreeSurface(loaded);
        }
    }
    // Pixels of a surface (copied).
    explicit Picture(SDL_Surface* s) : surface_(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0)) {}
    ~Picture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    // Image pixel (x right, y down).
    RGB At(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 3;
        return {p[0], p[1], p[2]};
    }
    // The pixel under a logical canvas point (y up) of a 1080 x 1920 screenshot.
    RGB AtLogical(float x, float y) const {
        return At(static_cast<int>(x), static_cast<int>(engine::kCanvasHeight - y));
    }
    // How many pixels of a region differ from a colour by more than a tolerance.
    int CountDifferent(int x0, int y0, int x1, int y1, RGB c, int tolerance = 8) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !Near(At(x, y), c, tolerance);
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// A fresh folder under the system's temporary one, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvast-sdl-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }

private:
    std::string path_;
};

// A hidden software window that paces nothing, as the tests draw into it.
inline engine::SdlBackendOptions TestBackendOptions(int width = 540, int height = 960, bool audio = false) {
    engine::SdlBackendOptions o;
    o.windowWidth = width;
    o.windowHeight = height;
    o.software = true;
    o.vsync = false;
    o.audio = audio;
    o.hidden = true;
    return o;
}

inline std::unique_ptr<engine::SdlBackend> MakeBackend(const engine::SdlBackendOptions& o) {
    std::string error;
    auto b = engine::SdlBackend::Create(o, &error);
    EXPECT_TRUE(b) << error;
    return b;
}

inline std::unique_ptr<engine::SdlBackend> MakeBackend(int width = 540, int height = 960, bool audio = false) {
    return MakeBackend(TestBackendOptions(width, height, audio));
}

// An axis-aligned quad by its lower-left corner and size (logical pixels, y up).
inline engine::DrawItem Quad(float x, float y, float w, float h, engine::Color color) {
    engine::DrawItem item;
    item.corners[0] = {x, y};
    item.corners[1] = {x, y + h};
    item.corners[2] = {x + w, y + h};
    item.corners[3] = {x + w, y};
    item.color = color;
    return item;
}

inline engine::DrawItem Text(float x, float y, float w, float h, const std::string& text, float size,
                             engine::TextAlign align = engine::TextAlign::Center, engine::Color color = engine::Color::White()) {
    engine::DrawItem item = Quad(x, y, w, h, engine::Color::White());
    item.kind = engine::DrawItem::Kind::Text;
    item.runs = {engine::TextRun{text, color, false}};
    item.fontSize = size;
    item.align = align;
    return item;
}

// The kelvast executable next to the test programs' folder; empty when it has not been built.
inline std::string Executable() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return {};
    self[n] = 0;
    auto path = std::filesystem::path(self).parent_path().parent_path() / "kelvast";
    return std::filesystem::exists(path) ? path.string() : std::string();
}

// Runs a shell command line; its exit code, or -1 when it did not exit normally.
inline int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The window's pixels as the last frame presented them (ARGB8888, row after row).
inline std::vector<uint8_t> WindowPixels(engine::SdlBackend& b) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(b.renderer(), &w, &h);
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    SDL_RenderReadPixels(b.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    return px;
}

}  // namespace sdltest
