#pragma once
// Owning handles for SDL textures and surfaces, colour bytes and greying, and the sprite texture cache:
// an SVG is rasterised at the size it is drawn (rounded up to a size bucket, so a small change of size
// reuses the texture), a PNG is loaded once at its own size; each in colour or in grey. Bounded by count
// and by bytes; what no frame has drawn or shown for a few frames is let go (the pictures of screens no
// longer shown, the sizes an animation passed through), so that a screen holds only what it shows. A
// byte budget is kept as textures are made: beyond it, what this frame has not drawn and the window
// does not show goes first, least recently used first, so that a new screen does not hold the old
// one's pictures beside its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Resources.h"
#include "engine/backend/sdl/LruCache.h"
#include "engine/raster/Svg.h"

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

// A texture with its size in pixels, the frame it was last drawn (or last shown) in, and a number of
// its own that no other texture has, by which the painter names what the window still shows.
struct CachedTexture {
    TexturePtr texture;
    int width = 0, height = 0;
    uint64_t used = 0;
    uint64_t serial = 0;
    // The painter's note of the opaque middle of a stretched copy (x, y, w, h; w < 0: not looked at).
    mutable int opaque[4] = {0, 0, -1, 0};
    // Under the software renderer, the texture's own ARGB pixels (pitch in bytes), which the painter
    // reads to copy it itself; null elsewhere.
    const uint32_t* pixels = nullptr;
    int pitch = 0;
};

// The bytes of a texture's pixels.
inline size_t BytesOf(const CachedTexture& t) { return static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4; }
// A number no texture had before (never 0).
uint64_t NewTextureSerial();
// Marks the textures of a cache that the window still shows (serials sorted), as frame `frame` begins,
// as used in the frame before (the last one that showed them): what a frame keeps on screen without
// drawing it again (the damage did not touch it) stays cached, and the frame itself may still draw
// over all of it (then the budget may let it go).
template <class Cache>
void KeepShown(Cache& cache, const std::vector<uint64_t>& shown, uint64_t frame) {
    if (shown.empty()) return;
    const uint64_t before = frame > 0 ? frame - 1 : 0;
    cache.TouchWhere([&](CachedTexture& t) {
        if (t.used >= before || !std::binary_search(shown.begin(), shown.end(), t.serial)) return false;
        t.used = before;
        return true;
    });
}

// Lets go of the least recently used textures of a cache, while it holds more than `budget` bytes,
// that frame `frame` has not drawn and that `kept` (sorted serials of what the window keeps showing)
// does not name; what this frame drew stays, whatever the budget.
template <class Cache>
void TrimToBudget(Cache& cache, size_t budget, uint64_t frame, const std::vector<uint64_t>& kept) {
    if (cache.cost() <= budget) return;
    cache.EvictOldestWhile([&] { return cache.cost() > budget; },
                           [&](const CachedTexture& t) {
                               return t.used != frame && !std::binary_search(kept.begin(), kept.end(), t.serial);
                           });
}

// Makes a texture of a surface (blending on, linear filtering); null on failure. Under the software
// renderer it is a streaming texture whose pixels stay readable (CachedTexture::pixels).
CachedTexture MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface);
// Under the software renderer, a streaming ARGB copy of the renderer's current target (w x h, ARGB),
// whose pixels stay readable; an empty one elsewhere or on failure.
CachedTexture ReadableCopyOfTarget(SDL_Renderer* renderer, int w, int h);
// Replaces every pixel's colour by its luminance in place; the surface must be 32-bit.
void Greyscale(SDL_Surface* surface);
// The same for rows of ARGB8888 pixels (`pitch` bytes apart).
void GreyscalePixels(uint32_t* pixels, int width, int height, int pitch);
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

    // Frames after which what no frame drew or showed is let go: the pictures of screens no longer
    // shown, the sizes an animation passed through, stretched copies of sizes left behind. A small
    // picture is kept longer: rasterising it again each time it shows at another size (coins, shots)
    // would cost more frame time than it holds.
    static constexpr uint64_t kStretchedIdleFrames = 12;
    static constexpr uint64_t kPictureIdleFrames = 12;
    static constexpr uint64_t kSmallPictureIdleFrames = 600;
    static constexpr size_t kSmallPictureBytes = 64u << 10;
    // A picture this large is let go as soon as a stretched copy of it (not cut by a clip) is made: the
    // copy is what is drawn from then on, and the picture is rasterised again should another size be
    // needed.
    static constexpr size_t kCoveredPictureBytes = 256u << 10;
    // How often (in frames) the caches look for what to let go.
    static constexpr uint64_t kSweepFrames = 6;

    explicit SpriteCache(SDL_Renderer* renderer);

    // The bytes the pictures and their stretched copies may hold together before a texture made lets
    // go of others (what this frame drew and what the window keeps showing always stay).
    void SetBudget(size_t bytes) { budget_ = bytes; }
    size_t budget() const { return budget_; }
    // Sorted serials of the textures the window keeps showing this frame (asked for only when a
    // texture made goes beyond the budget); none when not set.
    void SetKept(std::function<const std::vector<uint64_t>&()> kept) { kept_ = std::move(kept); }

    // Called once per frame, before drawing. On a sweep frame (kSweepFrames) the textures named in
    // `shown` (sorted serials of what the window still shows) count as used, and what was neither
    // drawn nor shown for the idle frames is let go.
    void BeginFrame(uint64_t frame, const std::vector<uint64_t>& shown = {});
    static bool SweepFrame(uint64_t frame) { return frame % kSweepFrames == 0; }
    // The serial of the texture the cache last handed out (what the item being drawn copies from).
    uint64_t lastServed() const { return lastServed_; }
    void ClearServed() { lastServed_ = 0; }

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
    // A stretched copy made before, or null.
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

public:
    // The raster width of an SVG picture drawn at that size (0: another format, or no raster of the
    // picture's aspect fits the raster limit).
    static int RasterWidthFor(const Sprite& sprite, float drawnWidth, float drawnHeight);
    // A picture at a raster size: the file (as a number of this cache's own), grey or in colour, and
    // the raster width (0: the file's own size). A stretched copy adds its size and, for a copy made
    // for a cut, the cut (w < 0: none). Numbers, so that finding a texture builds no text per draw.
    struct Key {
        uint32_t file = 0;
        int32_t rasterWidth = 0;
        bool grey = false;
        int32_t w = 0, h = 0;
        int32_t cut[4] = {0, 0, -1, 0};
        bool operator==(const Key& o) const {
            return file == o.file && rasterWidth == o.rasterWidth && grey == o.grey && w == o.w && h == o.h &&
                   cut[0] == o.cut[0] && cut[1] == o.cut[1] && cut[2] == o.cut[2] && cut[3] == o.cut[3];
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = 0x9E3779B97F4A7C15ull;
            auto mix = [&h](uint64_t v) {
                h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
                h *= 0xBF58476D1CE4E5B9ull;
            };
            mix(uint64_t(k.file) | uint64_t(uint32_t(k.rasterWidth)) << 32);
            mix(uint64_t(uint32_t(k.w)) | uint64_t(uint32_t(k.h)) << 32 | uint64_t(k.grey) << 63);
            mix(uint64_t(uint32_t(k.cut[0])) | uint64_t(uint32_t(k.cut[1])) << 32);
            mix(uint64_t(uint32_t(k.cut[2])) | uint64_t(uint32_t(k.cut[3])) << 32);
            return static_cast<size_t>(h ^ (h >> 31));
        }
    };

private:
    SurfacePtr Rasterise(const Sprite& sprite, int width);
    // The parsed picture of a sprite's SVG (its text read once); nullopt, with SDL's error set, when
    // it cannot be read.
    std::optional<raster::SvgPicture> Parsed(const Sprite& sprite);
    // The picture's key at the drawn size; false when no raster of its aspect fits the raster limit.
    bool KeyOf(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, Key* key);
    // The number of a sprite's file, the same for every sprite of that file.
    uint32_t FileOf(const Sprite& sprite);
    bool Failed(uint32_t file) const { return file < failed_.size() && failed_[file]; }
    void Fail(uint32_t file) {
        if (file >= failed_.size()) failed_.resize(file + 1, 0);
        failed_[file] = 1;
    }
    SurfacePtr Load(const Sprite& sprite, int rasterWidth, bool grey);
    // The picture as a texture: under the software renderer rasterised straight into the texture's
    // own pixels (no surface held beside it while it is made), else through a surface.
    CachedTexture Make(const Sprite& sprite, int rasterWidth, bool grey);
    // Keeps the budget after a texture was made: pictures go before stretched copies.
    void Trim();
    SDL_Renderer* renderer_;
    bool software_ = false;
    size_t budget_ = kMaxBytes;
    std::function<const std::vector<uint64_t>&()> kept_;
    LruCache<Key, CachedTexture, KeyHash> textures_{kMaxTextures, kMaxBytes};
    LruCache<Key, CachedTexture, KeyHash> stretched_{kMaxTextures, kMaxStretchedBytes};
    // Files by path, and the last sprite seen for each address with the path it had then (a sprite let
    // go and another made at its address is told apart by its path).
    std::unordered_map<std::string, uint32_t> files_;
    struct SeenSprite {
        std::string path;
        uint32_t file = 0;
    };
    std::unordered_map<const Sprite*, SeenSprite> sprites_;
    std::vector<char> failed_;  // per file
    std::unordered_map<std::string, std::vector<char>> svgText_;  // per file, read once
    std::unordered_map<std::string, std::string> svgError_;       // why a file could not be read
    std::unordered_set<std::string> svgNoted_;                    // files whose skipped parts were logged
    uint64_t frame_ = 0;
    uint64_t lastServed_ = 0;
    size_t loads_ = 0;
    std::unordered_set<Key, KeyHash> wanted_, wantedBefore_;  // stretched copies missed this frame and the one before
};

}  // namespace engine::sdl
