/*
 * Turns SVG pictures and ready surfaces into SDL textures, and caches the pictures for the
 * painter. One cache holds rasters by file, bucketed width and greyness; a second holds copies
 * stretched to an exact size, which are drawn from those rasters through the renderer. BeginFrame
 * has to open each frame, because its number is stamped on whatever is served and tells Trim and
 * the idle sweeps what is in use. A picture that cannot be drawn is marked failed by file and then
 * refused quietly. With the software renderer, textures are made so that their pixels stay
 * readable by the painter.
 */
#include "engine/backend/sdl/Textures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/raster/Svg.h"

namespace engine::sdl {

// SDL_DestroyRenderer frees the renderer's textures too, so whoever holds one must let go of it
// before the renderer goes.
void TextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

namespace {

// A renderer that cannot be queried counts as not software, which leads to the general texture
// path.
bool Software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The software renderer hands out a streaming texture's own pixels when it is locked, and they stay
// where they are while the texture lives: the address is noted once.
bool NotePixels(CachedTexture& t, void* pixels, int pitch) {
    // The pitch is in bytes although pixels points to 32-bit words. On false the fields are left
    // as they were.
    if (!pixels || pitch <= 0) return false;
    t.pixels = static_cast<const uint32_t*>(pixels);
    t.pitch = pitch;
    return true;
}

}  // namespace

// The surface stays the caller's. A null surface or a failure gives a CachedTexture without a
// texture; used and serial are left for the caller to set.
CachedTexture MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    CachedTexture out;
    if (!surface) return out;
    // In the layout of the software renderer's window (XRGB): blended copies of other layouts (SVG
    // rasters are RGBA bytes) take the renderer's slow per-pixel path, several times slower.
    SurfacePtr argb;
    // Surfaces without an alpha mask are left as they are. If the conversion fails, the original
    // goes on to the general path below.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 && surface->format->Amask) {
        argb.reset(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
        if (argb) surface = argb.get();
    }
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && Software(renderer)) {
        // Streaming, so that the painter can read the pixels it copies.
        out.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h));
        void* pixels = nullptr;
        int pitch = 0;
        if (out.texture && SDL_LockTexture(out.texture.get(), nullptr, &pixels, &pitch) == 0) {
            // SDL requires a lock only for some surfaces, such as run-length encoded ones.
            const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
            const size_t row = static_cast<size_t>(surface->w) * 4;
            // Copied row by row, because the texture's pitch may differ from the surface's.
            for (int y = 0; y < surface->h; ++y)
                std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                            static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch, row);
            if (locked) SDL_UnlockSurface(surface);
            SDL_UnlockTexture(out.texture.get());
            NotePixels(out, pixels, pitch);
        } else {
            out.texture.reset();
        }
    }
    // Reached for other renderers and formats, and also when the streaming texture could not be
    // made or locked.
    if (!out.texture) out.texture.reset(SDL_CreateTextureFromSurface(renderer, surface));
    if (!out.texture) return out;
    SDL_SetTextureBlendMode(out.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture.get(), SDL_ScaleModeLinear);
    out.width = surface->w;
    out.height = surface->h;
    return out;
}

// The weights add up to 1000 and the 500 rounds: pure red gives (76245 + 500) / 1000 = 76, and
// white stays 255. Alpha is kept. The pitch is in bytes.
void GreyscalePixels(uint32_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const uint32_t l = (299 * r + 587 * g + 114 * b + 500) / 1000;
            row[x] = (p & 0xFF000000u) | l << 16 | l << 8 | l;
        }
    }
}

// Reads whatever target is bound at the moment, so it must be called before the caller puts the
// previous target back, and w x h must be that target's size. The result is empty for other
// renderers and on failure.
CachedTexture ReadableCopyOfTarget(SDL_Renderer* renderer, int w, int h) {
    CachedTexture out;
    if (w <= 0 || h <= 0 || !Software(renderer)) return out;
    out.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
    void* pixels = nullptr;
    int pitch = 0;
    if (!out.texture || SDL_LockTexture(out.texture.get(), nullptr, &pixels, &pitch) != 0) {
        out.texture.reset();
        return out;
    }
    const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    SDL_UnlockTexture(out.texture.get());
    if (!read || !NotePixels(out, pixels, pitch)) {
        // A texture that was not filled must not be served, so everything is dropped.
        out = CachedTexture{};
        return out;
    }
    SDL_SetTextureBlendMode(out.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture.get(), SDL_ScaleModeLinear);
    out.width = w;
    out.height = h;
    return out;
}

// Works in place on 32-bit surfaces and leaves null or other depths alone. ARGB8888 takes the
// direct path; other layouts go through SDL's slower per-pixel mapping.
void Greyscale(SDL_Surface* s) {
    if (!s || s->format->BytesPerPixel != 4) return;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) {
        SDL_LockSurface(s);
        GreyscalePixels(static_cast<uint32_t*>(s->pixels), s->w, s->h, s->pitch);
        SDL_UnlockSurface(s);
        return;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            uint8_t r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            auto l = static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
            row[x] = SDL_MapRGBA(s->format, l, l, l, a);
        }
    }
    SDL_UnlockSurface(s);
}

// Rounds up to a step of an eighth of the power of two below: 100 has p = 64 and step 8 and gives
// 104; 600 has step 64 and gives 640. A picture that grows slightly keeps its raster, at a cost of
// at most an eighth more width.
int SizeBucket(float pixels) {
    int n = static_cast<int>(std::ceil(std::max(1.f, pixels)));
    if (n <= 8) return 8;
    int p = 1;
    while (p * 2 <= n) p *= 2;
    int step = std::max(1, p / 8);
    return (n + step - 1) / step * step;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer), software_(renderer && Software(renderer)) {}

// Spares what this frame has used and what kept_ names, so the caches may stay above the budget
// when all of it is needed.
void SpriteCache::Trim() {
    if (bytes() <= budget_) return;
    static const std::vector<uint64_t> none;
    const std::vector<uint64_t>& kept = kept_ ? kept_() : none;
    // The binary search needs the list from kept_ sorted in ascending order.
    auto drop = [&](const CachedTexture& t) {
        return t.used != frame_ && !std::binary_search(kept.begin(), kept.end(), t.serial);
    };
    // Evaluated against the current total, so a pass can end as soon as enough has gone.
    auto over = [this] { return bytes() > budget_; };
    // Large ones first: a small picture that shows now and then (a coin, a shot) is cheap to keep and
    // would be rasterised again each time it comes back.
    auto dropLarge = [&](const CachedTexture& t) { return BytesOf(t) >= kSmallPictureBytes && drop(t); };
    textures_.EvictOldestWhile(over, dropLarge);
    stretched_.EvictOldestWhile(over, dropLarge);
    textures_.EvictOldestWhile(over, drop);
    stretched_.EvictOldestWhile(over, drop);
}

// Numbers start at 1 and are not handed out twice, so 0 can mean that nothing was served. The
// counter is not synchronised; call it from one thread.
uint64_t NewTextureSerial() {
    static uint64_t next = 0;
    return ++next;
}

// Must run before the frame's first request, since the stamps, the eviction rules and the
// two-frame memory of Stretched all rest on it.
void SpriteCache::BeginFrame(uint64_t frame, const std::vector<uint64_t>& shown) {
    frame_ = frame;
    lastServed_ = 0;
    // Last frame's requests become wantedBefore_, and the older set is emptied for this frame.
    std::swap(wanted_, wantedBefore_);
    wanted_.clear();
    if (!SweepFrame(frame)) return;
    // Handled before the sweeps, which look at nothing but age.
    KeepShown(textures_, shown, frame);
    KeepShown(stretched_, shown, frame);
    // The difference is unsigned, so frame numbers must not go backwards: an entry stamped later
    // than frame would look immensely old and be dropped.
    stretched_.EvictWhere([frame](const CachedTexture& t) { return frame - t.used > kStretchedIdleFrames; });
    textures_.EvictWhere([frame](const CachedTexture& t) {
        return frame - t.used > (BytesOf(t) < kSmallPictureBytes ? kSmallPictureIdleFrames : kPictureIdleFrames);
    });
}

// Gives each path a small number that keys and failure marks use instead of the string. files_ is
// not emptied here, so a number keeps its meaning when sprites_ is cleared.
uint32_t SpriteCache::FileOf(const Sprite& sprite) {
    auto seen = sprites_.find(&sprite);
    // The path is compared as well, because another sprite may later live at the same address.
    if (seen != sprites_.end() && seen->second.path == sprite.path) return seen->second.file;
    // Sprites come and go with the screens that hold them; what is remembered of them stays small.
    if (seen == sprites_.end() && sprites_.size() >= 4096) sprites_.clear();
    // For a known path emplace changes nothing and yields the old number; new ones count from 1.
    const uint32_t file = files_.emplace(sprite.path, static_cast<uint32_t>(files_.size() + 1)).first->second;
    SeenSprite& s = sprites_[&sprite];
    s.path = sprite.path;
    s.file = file;
    return file;
}

// Example: a 100 x 50 picture drawn at 150 x 100 needs a scale of max(1.5, 2) = 2, so 200 pixels,
// which SizeBucket raises to 208. Zero means either not an SVG or no raster that fits. The
// absolute values let negative sizes count like positive ones.
int SpriteCache::RasterWidthFor(const Sprite& sprite, float drawnWidth, float drawnHeight) {
    if (!sprite.isSvg) return 0;
    // Wide enough that neither side is drawn larger than rasterised (the picture keeps its aspect).
    float natW = sprite.size.x > 0 ? sprite.size.x : 1, natH = sprite.size.y > 0 ? sprite.size.y : 1;
    float s = std::max(std::fabs(drawnWidth) / natW, std::fabs(drawnHeight) / natH);
    // A scale that is not finite falls back to the natural size.
    if (!std::isfinite(s)) s = 1;
    // The height follows from the width and the aspect: both sides stay within the raster limit.
    const double widest = std::min<double>(kMaxRasterSide, std::floor(kMaxRasterSide * double(natW) / natH));
    // The picture is more than kMaxRasterSide times as tall as wide, so its raster would be less
    // than a pixel wide.
    if (widest < 1) return 0;
    // The inner limit keeps the value in range before it is made an int; the outer one cuts off
    // what rounding up to a bucket may have added.
    return static_cast<int>(std::min<double>(SizeBucket(std::min(natW * s, float(kMaxRasterSide))), widest));
}

// The file number is set even when the answer is false, so callers can still look up or record a
// failure. Size and cut keep their defaults, which marks the key of a whole raster.
bool SpriteCache::KeyOf(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, Key* key) {
    *key = Key{};
    key->file = FileOf(sprite);
    key->grey = grey;
    if (sprite.isSvg) {
        key->rasterWidth = RasterWidthFor(sprite, drawnWidth, drawnHeight);
        if (key->rasterWidth <= 0) return false;  // no raster of this aspect fits: the caller refuses the picture
    }
    return true;
}

// Counts the attempt even if it fails. The reason for a null surface is left in SDL's error text,
// which Get logs.
SurfacePtr SpriteCache::Load(const Sprite& sprite, int rasterWidth, bool grey) {
    ++loads_;
    SurfacePtr surface;
    if (sprite.isSvg) {
        surface = Rasterise(sprite, rasterWidth);
    } else {
        // Every picture of the game is an SVG; no decoder of other formats is built in.
        SDL_SetError("only SVG pictures are drawn, and this one is not an SVG");
    }
    if (surface && grey) {
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {  // rasterised pictures already are
            SurfacePtr argb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            surface = std::move(argb);
        }
        // A failed conversion has left surface null here, which Greyscale accepts.
        Greyscale(surface.get());
    }
    return surface;
}

// The texture belongs to the cache. Trim spares it during the frame it was served in, but
// Stretched may erase a large raster as soon as it has a copy, so do not keep the pointer across
// such a call.
const CachedTexture* SpriteCache::Get(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey) {
    Key key;
    const bool fits = KeyOf(sprite, drawnWidth, drawnHeight, grey, &key);
    // Checked before the aspect, so a bad file is logged once and not on each frame. The mark
    // covers all sizes and the grey variant.
    if (Failed(key.file)) return nullptr;
    const int rasterWidth = key.rasterWidth;
    if (!fits) {
        Fail(key.file);
        Log::Error("[SdlBackend] cannot draw picture '" + sprite.name + "' (" + sprite.path + "): its aspect (" +
                   std::to_string(sprite.size.x) + " x " + std::to_string(sprite.size.y) + ") does not fit a " +
                   std::to_string(kMaxRasterSide) + "-pixel raster");
        return nullptr;
    }
    if (CachedTexture* hit = textures_.Find(key)) {
        hit->used = frame_;
        lastServed_ = hit->serial;
        return hit;
    }

    CachedTexture made = Make(sprite, rasterWidth, grey);
    if (!made.texture) {
        Fail(key.file);
        Log::Error("[SdlBackend] cannot draw picture '" + sprite.name + "' (" + sprite.path + "): " + SDL_GetError());
        return nullptr;
    }
    // Taken before the move, which empties made.
    const size_t bytes = BytesOf(made);
    made.used = frame_;
    made.serial = lastServed_ = NewTextureSerial();
    CachedTexture& stored = textures_.Insert(key, std::move(made), bytes);
    // The new entry already carries this frame's stamp, so Trim passes over it and the reference
    // stays good.
    Trim();
    return &stored;
}

// Other renderers get a surface that is uploaded; the software renderer has the picture drawn
// straight into the texture, which saves a second buffer and a copy. Load counts its own attempt,
// so only the direct path counts here.
CachedTexture SpriteCache::Make(const Sprite& sprite, int rasterWidth, bool grey) {
    if (!software_ || !sprite.isSvg) return MakeTexture(renderer_, Load(sprite, rasterWidth, grey).get());
    ++loads_;
    CachedTexture out;
    const auto picture = Parsed(sprite);
    if (!picture) return out;
    const int height = picture->HeightFor(rasterWidth);
    if (height <= 0) {
        SDL_SetError("no raster %d pixels wide fits the picture's aspect", rasterWidth);
        return out;
    }
    // The software renderer's texture is a surface of its own whose pixels a lock hands out: the
    // picture is drawn there, in the layout of the window's copies (ARGB), and nowhere else.
    out.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, rasterWidth, height));
    if (!out.texture) return out;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(out.texture.get(), nullptr, &pixels, &pitch) != 0) {
        out.texture.reset();
        return out;
    }
    // Unlike a new surface, a locked texture has no promised contents, so it is cleared before the
    // picture is drawn.
    for (int y = 0; y < height; ++y)
        std::memset(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, 0, static_cast<size_t>(rasterWidth) * 4);
    std::string why;
    const bool ok = picture->Render(static_cast<uint32_t*>(pixels), rasterWidth, height, pitch, &why);
    if (ok && grey) GreyscalePixels(static_cast<uint32_t*>(pixels), rasterWidth, height, pitch);
    // Unlocked before the result is looked at, so the failure path too destroys an unlocked
    // texture.
    SDL_UnlockTexture(out.texture.get());
    if (!ok) {
        // The text goes through "%s" because it may itself contain percent signs.
        SDL_SetError("%s", why.c_str());
        out.texture.reset();
        return out;
    }
    NotePixels(out, pixels, pitch);  // the painter reads the pixels it blends itself
    SDL_SetTextureBlendMode(out.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture.get(), SDL_ScaleModeLinear);
    out.width = rasterWidth;
    out.height = height;
    return out;
}

// Serves a copy of exactly w x h, so that the painter need not scale. Null means there is no copy
// to use now. Unless lasting is set, the first request only notes the key; a second one in this
// frame or the next makes the copy, so a picture whose size changes on every frame does not leave
// a copy for each size.
const CachedTexture* SpriteCache::Stretched(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey, int w,
                                            int h, bool lasting, const SDL_Rect* cut) {
    if (w <= 0 || h <= 0) return nullptr;
    Key whole;
    const bool fits = KeyOf(sprite, drawnWidth, drawnHeight, grey, &whole);
    if (Failed(whole.file)) return nullptr;
    if (!fits) return Get(sprite, drawnWidth, drawnHeight, grey);  // refused there, with its message
    // The raster's own key stays in whole, which is needed to erase the raster later on.
    Key key = whole;
    key.w = w, key.h = h;
    // The cut is part of the key, so copies of the same size with different cuts do not stand in
    // for each other.
    if (cut) key.cut[0] = cut->x, key.cut[1] = cut->y, key.cut[2] = cut->w, key.cut[3] = cut->h;
    if (CachedTexture* hit = stretched_.Find(key)) {
        hit->used = frame_;
        lastServed_ = hit->serial;
        return hit;
    }
    // Asked for once only, this frame and the one before: drawn scaled this time.
    if (!lasting && !wantedBefore_.count(key) && wanted_.insert(key).second)
        return nullptr;
    // The renderer stretches the picture into a target of the picture's own format, without blending
    // or tint: the same pixels it stretches into before blending a scaled copy.
    const CachedTexture* picture = Get(sprite, drawnWidth, drawnHeight, grey);
    Uint32 format = 0;
    if (!picture || SDL_QueryTexture(picture->texture.get(), &format, nullptr, nullptr, nullptr) != 0 ||
        SDL_BYTESPERPIXEL(format) != 4 || !SDL_RenderTargetSupported(renderer_))
        return nullptr;
    // Worked out while the raster still exists. A copy with a cut holds only part of the picture
    // and therefore never replaces it.
    const bool covers = !cut && BytesOf(*picture) >= kCoveredPictureBytes;
    CachedTexture made;
    made.texture.reset(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!made.texture) return nullptr;
    // The target, the clip and the blend mode are noted because this can happen while a frame is
    // being drawn; they are put back below, whether the copy worked or not.
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &drawBlend);
    bool ok = SDL_SetRenderTarget(renderer_, made.texture.get()) == 0;
    CachedTexture readable;
    if (ok) {
        SDL_Texture* src = picture->texture.get();
        // Tint and alpha belong to a single draw. They are neutral while copying, or they would be
        // baked into the copy, and the texture gets its former values back afterwards.
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureColorMod(src, &r, &g, &b);
        SDL_GetTextureAlphaMod(src, &a);
        SDL_SetTextureColorMod(src, 255, 255, 255);
        SDL_SetTextureAlphaMod(src, 255);
        SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
        // With a cut, the copy leaves pixels outside it untouched, so the target is made
        // transparent first. Without one, the copy overwrites every pixel and no clearing is
        // needed.
        if (cut) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_RenderSetClipRect(renderer_, cut);
        }
        ok = SDL_RenderCopy(renderer_, src, nullptr, nullptr) == 0;
        SDL_SetTextureBlendMode(src, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(src, r, g, b);
        SDL_SetTextureAlphaMod(src, a);
        // The copy stands for a large picture from now on: the two are not kept side by side, and the
        // picture goes before the readable copy is made, so that no more than two of them live at once.
        if (ok && covers) {
            // The renderer may still hold the copy in its queue, and that command reads the
            // raster; it has to run before the raster is destroyed.
            SDL_RenderFlush(renderer_);
            textures_.Erase(whole);
            // The raster is gone, so the pointer must not be used any more.
            picture = nullptr;
        }
        // Kept as a texture whose pixels the painter can read (the software renderer's).
        if (ok && format == SDL_PIXELFORMAT_ARGB8888) readable = ReadableCopyOfTarget(renderer_, w, h);
    }
    SDL_SetRenderTarget(renderer_, before);
    // A null rectangle switches clipping off again.
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, drawBlend);
    if (!ok) return nullptr;
    // The readable texture takes the place of the render target, which is destroyed here.
    // Otherwise the target itself is kept and has no noted pixels.
    if (readable.texture) {
        made.texture = std::move(readable.texture);
        made.pixels = readable.pixels;
        made.pitch = readable.pitch;
    }
    SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made.texture.get(), SDL_ScaleModeLinear);
    made.width = w;
    made.height = h;
    made.used = frame_;
    made.serial = lastServed_ = NewTextureSerial();
    const size_t bytes = BytesOf(made);
    CachedTexture& stored = stretched_.Insert(key, std::move(made), bytes);
    // As in Get, this frame's stamp protects the entry just stored.
    Trim();
    return &stored;
}

// Only looks: nothing is loaded, made or noted as wanted. A hit counts as use in this frame. The
// key has no cut, so copies made with one are not found.
const CachedTexture* SpriteCache::FindStretched(const Sprite& sprite, float drawnWidth, float drawnHeight, bool grey,
                                                int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    Key key;
    if (!KeyOf(sprite, drawnWidth, drawnHeight, grey, &key)) return nullptr;
    key.w = w, key.h = h;
    CachedTexture* hit = stretched_.Find(key);
    if (!hit) return nullptr;
    hit->used = frame_;
    lastServed_ = hit->serial;
    return hit;
}

// Keeps each file's text but parses it anew on each call, so a new size costs no disk read. A
// failed read is stored as an empty text with its reason beside it, and the file is not tried
// again. Reasons for failure go into SDL's error text.
std::optional<raster::SvgPicture> SpriteCache::Parsed(const Sprite& sprite) {
    auto it = svgText_.find(sprite.path);
    if (it == svgText_.end()) {
        FileReadError error;
        auto read = ReadRegularFile(sprite.path, MAX_SVG_FILE_BYTES, &error);
        std::vector<char> text;
        if (read) text.assign(read->begin(), read->end());
        else svgError_[sprite.path] = error.message;
        it = svgText_.emplace(sprite.path, std::move(text)).first;
    }
    if (it->second.empty()) {
        auto why = svgError_.find(sprite.path);
        SDL_SetError("%s", why != svgError_.end() ? why->second.c_str() : "empty file");
        return std::nullopt;
    }
    std::string why;
    auto picture = raster::SvgPicture::Parse(std::string_view(it->second.data(), it->second.size()), &why);
    if (!picture) {
        SDL_SetError("not a picture: %s", why.c_str());
        return std::nullopt;
    }
    // The insert succeeds once per path, so the warning is not repeated when the picture is parsed
    // for another size or in grey.
    if (!picture->unsupported().empty() && svgNoted_.insert(sprite.path).second) {
        std::string list;
        for (const std::string& u : picture->unsupported()) list += (list.empty() ? "" : ", ") + u;
        Log::Warning("[Pictures] '" + sprite.name + "' (" + sprite.path + ") holds what the picture renderer does not draw, skipped: " + list);
    }
    return picture;
}

// The surface route, used by Load; the result is already ARGB8888, so turning it grey needs no
// conversion. Null leaves the reason in SDL's error text.
SurfacePtr SpriteCache::Rasterise(const Sprite& sprite, int width) {
    const auto picture = Parsed(sprite);
    if (!picture) return nullptr;
    std::string why;
    const int height = picture->HeightFor(width);
    // The height follows from the width and the picture's aspect, and a result of zero or less
    // means that no raster of this width is possible.
    if (height <= 0) {
        SDL_SetError("no raster %d pixels wide fits the picture's aspect", width);
        return nullptr;
    }
    // Drawn straight into the surface's pixels, which SDL hands out cleared.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return nullptr;
    SDL_LockSurface(surface.get());
    const bool ok = picture->Render(static_cast<uint32_t*>(surface->pixels), width, height, surface->pitch, &why);
    SDL_UnlockSurface(surface.get());
    if (!ok) {
        SDL_SetError("%s", why.c_str());
        return nullptr;
    }
    return surface;
}

}  // namespace engine::sdl
