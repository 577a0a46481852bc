#pragma once
// Draws a DrawList onto an SDL renderer through a letterbox: bars, the canvas background, then every
// item in order (solid and rounded quads, sprites, fills, texts), each clipped to the canvas and to its
// own clip rectangle. Quads are tinted by the item's colour; texts draw in their runs' colours.
// Upright items take the software renderer's fast paths (rectangle fills and copies; a rounded
// rectangle as three bands and four corner discs; a linear fill as a clip); rotated items and radial
// fills are triangle geometry. Onto the software window, unscaled copies of pictures and texts are
// made by the painter's own blits (Blend.h) straight into the window's pixels, with the bytes SDL's
// copies give; SDL makes every other one.
//
// Under the software renderer, the window keeps the last frame's pixels, and a frame draws again only
// what changed: the items of the new list are matched with those of the frame before (by what they
// look like, in the same relative order), the bounds of every item that vanished, appeared or changed
// make a few damage rectangles, and in each of them the background and every item that touches it are
// drawn again, clipped to it. The result is the same pixels as drawing everything. Where a clip could
// change how a picture is sampled (a stretched copy cut by its clip or a partial fill, triangles), and
// for a turned copy (turned whole for each piece it is drawn in), the damage grows to cover the whole
// item. Quads that lie wholly outside what they may draw into are
// skipped.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Render.h"
#include "engine/backend/sdl/Letterbox.h"
#include "engine/backend/sdl/TextLayout.h"
#include "engine/backend/sdl/Textures.h"

namespace engine::sdl {

constexpr Color kBarColor = Color::Hex(0x03070D);

// A rectangle turned by any angle, perhaps mirrored, in window pixels: the picture's own axes (x to the
// right, y down, as its pixels lie), the turn clockwise on the screen, and whether it is mirrored.
struct Turned {
    Vec2 right, down;
    double degrees = 0;
    bool mirrored = false;
};

class Painter {
public:
    static constexpr size_t kMaxTextTextures = 384;
    static constexpr size_t kMaxTextBytes = 32u << 20;
    // Text textures neither drawn nor shown for this many frames are let go (a text that changed, or
    // left the screen).
    static constexpr uint64_t kTextIdleFrames = SpriteCache::kPictureIdleFrames;
    // The texture budgets: pictures (with their stretched copies) and texts may hold one and a half
    // and a quarter of the window's bytes, and at least these, before a texture made lets go of what
    // this frame did not draw and the window does not show. Much less for pictures, and a match
    // rasterises again, time after time, the pictures it shows now and then.
    static constexpr size_t kMinPictureBudget = 2u << 20;
    static constexpr size_t kMinTextBudget = 256u << 10;

    Painter(SDL_Renderer* renderer, std::shared_ptr<TextLayouter> text);

    // A picture budget of its own instead of the one that follows the window (nullopt: that one).
    void SetPictureBudget(std::optional<size_t> bytes) { pictureBudget_ = bytes; }

    // Draws the whole frame into the renderer's current target (no present).
    void Draw(const DrawList& list, const Letterbox& box);

    SpriteCache& sprites() { return sprites_; }
    // The window's pixels are no longer the last frame's (a resize, an expose): the next frame draws all.
    void Invalidate() { windowValid_ = false; }
    // Items of the last frame that the window kept from the frame before instead of drawing them again,
    // and the damage rectangles drawn again.
    size_t keptItems() const { return keptUsed_; }
    size_t damageRects() const { return damage_.size(); }
    size_t damagePixels() const { return damagePixels_; }
    // The largest total of the texture caches seen after a frame, with its parts at that moment.
    struct Peak {
        size_t total = 0, pictures = 0, stretched = 0, text = 0;
    };
    const Peak& peak() const { return peak_; }
    size_t textTextures() const { return textTextures_.size(); }
    // Where the damage comes from, for finding what changes without need: when on, every frame adds
    // the area of each item that appeared, vanished or changed to the name of the object that drew it.
    void WatchDamage(bool on) {
        watchDamage_ = on;
        damageBySource_.clear();
    }
    const std::unordered_map<std::string, double>& damageBySource() const { return damageBySource_; }
    size_t textBytes() const { return textTextures_.cost(); }
    // Whether unscaled copies onto the software window may be made by the painter's own blits (on by
    // default; they are used only where they give SDL's own bytes). Off, SDL makes every copy.
    void SetOwnBlits(bool on) { ownBlits_ = on; }
    // The kinds of copy (bits of BlitKind) the painter makes itself onto the window.
    unsigned ownBlitKinds() const { return ownBlitKinds_; }

private:
    // What the painter remembers of an item of the last frame.
    struct Seen {
        uint64_t hash = 0;
        uint64_t form = 0;  // the window pixels it lands on, when they decide its pixels (0: not so)
        SDL_Rect bounds{};  // window pixels it may touch (empty: nothing)
        bool whole = false;  // clipping it could change its pixels: damage that touches it covers it
        uint64_t texture = 0;  // the serial of the texture it was last drawn from (0: none)
        SDL_Rect opaque{};   // window pixels it paints opaque, as far as known (empty: none known)
    };
    struct TextPlace {
        CachedTexture* texture = nullptr;
        SDL_Color tint{};
        Vec2 origin, ux, uy;  // top-left in window pixels and the rectangle's axes
        bool upright = false;
    };
    void DrawAll(const DrawList& list, const Letterbox& box);
    void DrawDamaged(const DrawList& list, const Letterbox& box);
    Seen Measure(const DrawItem& item, const Letterbox& box);
    bool ItemClip(const DrawItem& item, const Letterbox& box, SDL_Rect* clip) const;
    // Fills `form` (a PixelForm) for an item whose pixels follow from whole window pixels; false for
    // any other.
    bool FormOf(const DrawItem& item, const Letterbox& box, void* form) const;
    void FindDamage(const DrawList& list, const Letterbox& box);
    // Sets the renderer's clip to r cut by the damage rectangle being drawn; false (nothing set) when
    // nothing of r is left.
    bool SetClip(const SDL_Rect& r);
    bool TextPlacement(const DrawItem& item, const Vec2 window[4], const Letterbox& box, TextPlace* out);
    void NotePeak();
    void DrawOne(const DrawItem& item, const Letterbox& box, bool stayed);
    // DrawOne, noting the texture it drew from in the item's Seen of this frame.
    void DrawNoted(const DrawList& list, size_t i, const Letterbox& box);
    // On a sweep frame: the textures the window still shows (the last frame's items), sorted.
    const std::vector<uint64_t>& Shown();
    // The textures the window keeps showing while this frame is drawn, sorted: those of the last
    // frame's items that this frame has again, none when it draws every pixel again. Asked for only
    // once the items are matched.
    const std::vector<uint64_t>& Kept();
    void DrawText(const DrawItem& item, const Vec2 window[4], const Letterbox& box);
    bool DrawTurned(const DrawItem& item, const Turned& turned, const Vec2 window[4], SDL_Color color);
    void DrawShape(SDL_Texture* texture, const Vec2 window[4], const DrawItem& item, float radiusPixels, SDL_Color color);
    void FillUpright(const SDL_Rect& rect, float radiusPixels, SDL_Color color);
    void SetBlend(bool blend);
    // Copies `from` of a texture (null: all of it) unscaled to `to`, of the same size, in a colour,
    // blended or not: by the painter's own blits onto the window where they give SDL's bytes, or by
    // the renderer.
    void Copy(const CachedTexture& texture, const SDL_Rect* from, const SDL_Rect& to, SDL_Color color, bool blend = true);
    // An unblended fill of r in a colour, cut by the renderer's clip (SDL's fill, or the same pixel
    // value written by the painter into the window).
    void FillOpaque(const SDL_Rect& r, SDL_Color color);
    // SDL_RenderSetClipRect, remembered for the painter's own blits.
    void RendererClip(const SDL_Rect* clip);
    void DrawTriangles(SDL_Texture* texture);
    bool ApplyClip(const DrawItem& item, const Letterbox& box);
    void DrawBackground(const DrawList& list, const Letterbox& box, bool fill = true);
    // Copies a stretched copy unscaled at `to` in a colour; its opaque middle without blending.
    void CopyStretched(const CachedTexture& copy, const SDL_Rect& to, SDL_Color color);
    SDL_Rect OpaqueMiddle(const CachedTexture& copy);

    // The window's pixels are those of the last frame drawn to it: its box, background and items.
    bool windowValid_ = false;
    Letterbox lastBox_;
    Color lastBackground_;
    std::vector<Seen> last_, now_;
    std::vector<int> matched_;      // per item of this frame: the item of the last frame it is, or -1
    std::vector<char> oldMatched_;  // per item of the last frame: whether this frame has it
    std::vector<std::pair<uint64_t, int>> lookup_;  // the last frame's hashes, sorted
    std::vector<SDL_Rect> damage_;
    std::vector<char> tiles_;
    std::vector<size_t> wholeItems_;
    SDL_Rect damageNow_{};
    bool damaging_ = false;  // drawing clipped to damageNow_
    Seen* drawing_ = nullptr;  // what is remembered of the item being drawn
    std::vector<uint32_t> readBack_;
    size_t keptUsed_ = 0;
    size_t damagePixels_ = 0;
    uint64_t frame_ = 0;
    Peak peak_;

    SDL_Renderer* renderer_;
    std::shared_ptr<TextLayouter> text_;
    SpriteCache sprites_;
    LruCache<std::string, CachedTexture> textTextures_{kMaxTextTextures, kMaxTextBytes};
    SDL_Rect canvasClip_{};
    SDL_Rect currentClip_{};  // the clip the item would have when drawing everything
    bool blending_ = false;
    bool clipSet_ = false;  // currentClip_ (cut by the damage) is what the renderer clips to
    bool software_ = false;  // the software renderer: damage and stretched copies pay there
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<TextRun> scratchRuns_;
    uint64_t textServed_ = 0;  // the text texture TextPlacement last handed out
    bool noting_ = false;      // drawing the window's frame: DrawNoted keeps what each item drew from
    std::vector<uint64_t> shown_;
    bool keepsWindow_ = false;
    bool keptAll_ = false;  // the frame is not drawn into the window: all the window shows stays
    uint64_t keptFrame_ = 0;
    std::vector<uint64_t> kept_;
    size_t textBudget_ = kMaxTextBytes;
    std::optional<size_t> pictureBudget_;
    bool watchDamage_ = false;
    std::vector<std::string> lastNames_, nowNames_;  // who drew each item, while watching
    std::vector<const GameObject*> lastSources_;      // (never followed: only told apart)
    std::unordered_map<std::string, double> damageBySource_;
    // Parts of stretched copies turned by quarters, for the window (a handful: the pictures shown
    // turned by quarters).
    struct QuarterTurn {
        uint64_t serial = 0;  // of the copy turned
        SDL_Rect part{};
        int quarter = 0;
        bool mirrored = false;
        uint64_t used = 0;
        CachedTexture copy;
    };
    std::vector<QuarterTurn> quarterTurns_;
    // The part of a readable copy turned clockwise by quarters (1 ... 3), mirrored first when asked,
    // as a readable copy of its own; null when it cannot be made.
    const QuarterTurn* QuarterTurned(const CachedTexture& copy, const SDL_Rect& part, int quarter, bool mirrored);
    // The window's pixels while a frame is drawn into them, for the own blits (null: SDL copies).
    SDL_Surface* window_ = nullptr;
    // The same surface for turned copies, which are ours even when the other copies are SDL's.
    SDL_Surface* turnOnto_ = nullptr;
    SDL_Rect rendererClip_{};
    bool rendererClipped_ = false;
    bool ownBlits_ = true;
    unsigned ownBlitKinds_ = 0;
    uint32_t ownBlitFormat_ = 0;  // the window format ownBlitKinds_ was found for
};

}  // namespace engine::sdl
