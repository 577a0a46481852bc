#pragma once
// Owning handles for SDL textures and surfaces, colour bytes and greying, and the sprite texture cache:
// an SVG is rasterised at the size it is drawn (rounded up to a size bucket, so a small change of size
// reuses the texture), a PNG is loaded once at its own size; each in colour or in grey. Bounded by count
// and by bytes; what no frame has drawn for a while is let go (the pictures of screens no longer shown).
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
struct SDL_Rect;

namespace engine::sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A texture with its size in pixels and the frame it was last drawn in.
struct CachedTexture {
    TexturePtr texture;
    int width = 0, height = 0;
    uint64_t used = 0;
    // The painter's note of the opaque middle of a stretched copy (x, y, w, h; w < 0: not looked at).
    mutable int opaque[4] = {0, 0, -1, 0};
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

    // Frames after which what was not drawn is let go: stretched copies (made again cheaply from their
    // picture), and pictures (rasterised again).
    static constexpr uint64_t kStretchedIdleFrames = 120;
    static constexpr uint64_t kPictureIdleFrames = 600;
    // A large picture whose stretched copy stands for it is let go when it was not drawn itself for
    // this long (a small one is kept: rasterising it again whenever it shows at another size costs more
    // than it holds).
    static constexpr uint64_t kPictureCoveredFrames = 60;
    static constexpr size_t kPictureCoveredBytes = 256u << 10;

    explicit SpriteCache(SDL_Renderer* renderer);

    // Called once per frame, before drawing.
    void BeginFrame(uint64_t frame);

    // A texture showing the sprite at (at least) the drawn size in window pixels, or null when the
    // picture cannot be read (logged once per file).
    const CachedTexture* Get(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey);

    // The sprite's picture stretched to exactly w x h pixels by the renderer itself (the way it stretches
    // a copy), so that it can be copied without scaling; null when it cannot be made. A copy is made
    // when `lasting` (the item stays from the frame before) or when the same one is asked for again in
    // this frame or the one before (coins of one size, a panel that moves); otherwise null, and the
    // caller copies scaled.
    // With `clip` (a rectangle of the w x h copy), the copy holds what the renderer would stretch into
    // that rectangle when the w x h copy is cut by a clip there (a clipped scaled copy samples the
    // picture differently from a whole one) and nothing elsewhere.
    const CachedTexture* Stretched(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, int w, int h,
                                   bool lasting = true, const SDL_Rect* clip = nullptr);
    // A stretched copy made before, or null. A copy drawn again stands for the picture at that size:
    // a large picture's own texture is let go once nothing drew it for a while (made again should it
    // be needed another way).
    const CachedTexture* FindStretched(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, int w, int h);
    static constexpr size_t kMaxStretchedBytes = 8u << 20;

    size_t size() const { return textures_.size(); }
    size_t bytes() const { return textures_.cost() + stretched_.cost(); }
    size_t pictureBytes() const { return textures_.cost(); }
    size_t stretchedBytes() const { return stretched_.cost(); }
    // Pictures read or rasterised since the cache was made.
    size_t loads() const { return loads_; }
    void Clear() {
        textures_.Clear();
        stretched_.Clear();
    }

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
    uint64_t frame_ = 0;
    size_t loads_ = 0;
    std::unordered_set<size_t> wanted_, wantedBefore_;  // stretched copies missed this frame and the one before
};

}  // namespace engine::sdl
