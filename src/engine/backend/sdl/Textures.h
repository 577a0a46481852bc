#pragma once
// Owning handles for SDL textures and surfaces, colour bytes and greying, and the sprite texture cache:
// an SVG is rasterised at the size it is drawn (rounded up to a size bucket, so a small change of size
// reuses the texture), a PNG is loaded once at its own size; each in colour or in grey. Bounded by count
// and by bytes.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Resources.h"
#include "engine/backend/sdl/LruCache.h"

struct SDL_Texture;
struct SDL_Surface;
struct SDL_Renderer;

namespace engine::sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A texture with its size in pixels.
struct CachedTexture {
    TexturePtr texture;
    int width = 0, height = 0;
};

// Makes a texture of a surface (blending on, linear filtering); null on failure.
CachedTexture MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface);
// Replaces every pixel's colour by its luminance in place; the surface must be 32-bit.
void Greyscale(SDL_Surface* surface);
// A colour channel (0..1, clamped) as a byte.
inline uint8_t ToByte(float c) { return static_cast<uint8_t>(std::lround(Clamp01(c) * 255.f)); }
// A colour as its luminance (the weights Greyscale uses), alpha kept.
inline Color Greyed(Color c) {
    float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {l, l, l, c.a};
}

// The raster size for a drawn size: rounded up to steps of an eighth of the power of two below it.
int SizeBucket(float pixels);

class SpriteCache {
public:
    static constexpr size_t kMaxTextures = 512;
    static constexpr size_t kMaxBytes = 96u << 20;
    // Neither side of a rasterised picture exceeds this; a picture that would need a side under one
    // pixel to fit (1 x 10,000,000) is not drawn.
    static constexpr int kMaxRasterSide = 4096;

    explicit SpriteCache(SDL_Renderer* renderer);

    // A texture showing the sprite at (at least) the drawn size in window pixels, or null when the
    // picture cannot be read (logged once per file).
    const CachedTexture* Get(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey);

    // The picture of `texture` (a texture of this cache, made from `key`) stretched to exactly w x h
    // pixels the way the software renderer stretches a copy, so that it can be copied without scaling;
    // null when it cannot be made.
    const CachedTexture* Stretched(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, int w, int h);
    // A stretched copy made before, or null. A copy drawn again stands for the picture at that size:
    // the picture's own texture is let go then (made again should it be needed another way).
    const CachedTexture* FindStretched(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, int w, int h);
    static constexpr size_t kMaxStretchedBytes = 8u << 20;

    size_t size() const { return textures_.size(); }
    size_t bytes() const { return textures_.cost() + stretched_.cost(); }
    void Clear() { textures_.Clear(); }

private:
    SurfacePtr Rasterise(const Sprite& sprite, int width);
    std::string KeyOf(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, int* rasterWidth) const;
    SurfacePtr Load(const Sprite& sprite, int rasterWidth, bool grey);
    SDL_Renderer* renderer_;
    LruCache<std::string, CachedTexture> textures_{kMaxTextures, kMaxBytes};
    std::string StretchedKey(const std::string& key, int w, int h) const;
    LruCache<std::string, CachedTexture> stretched_{kMaxTextures, kMaxStretchedBytes};
    std::unordered_map<std::string, std::vector<char>> svgText_;  // per file, read once
    std::unordered_map<std::string, std::string> svgError_;       // why a file could not be read
    std::unordered_set<std::string> failed_;
};

}  // namespace engine::sdl
