#pragma once
// Draws a DrawList onto an SDL renderer through a letterbox: bars, the canvas background, then every
// item in order (solid and rounded quads, sprites, fills, texts), each clipped to the canvas and to its
// own clip rectangle. Quads are tinted by the item's colour; texts draw in their runs' colours.
// Upright items take the software renderer's fast paths (rectangle fills and copies; a rounded
// rectangle as three bands and four corner discs; a linear fill as a clip); rotated items and radial
// fills are triangle geometry.
//
// Under the software renderer, what stays the same between frames is not drawn again: when the first items of the list are the
// same as in the frame before, the picture after them (bars and background included) is kept in a
// texture of the window's size, and the next frames that begin with exactly those items copy it and
// draw only the rest. The result is the same pixels as drawing everything. Quads that lie wholly
// outside what they may draw into are skipped.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Render.h"
#include "engine/backend/sdl/Letterbox.h"
#include "engine/backend/sdl/TextLayout.h"
#include "engine/backend/sdl/Textures.h"

namespace engine::sdl {

constexpr Color kBarColor = Color::Hex(0x03070D);

class Painter {
public:
    static constexpr size_t kMaxTextTextures = 384;
    static constexpr size_t kMaxTextBytes = 32u << 20;

    Painter(SDL_Renderer* renderer, std::shared_ptr<TextLayouter> text);

    // Draws the whole frame into the renderer's current target (no present).
    void Draw(const DrawList& list, const Letterbox& box);

    SpriteCache& sprites() { return sprites_; }
    // Items the last frame took from the kept picture instead of drawing them.
    size_t keptItems() const { return keptUsed_; }
    size_t textTextures() const { return textTextures_.size(); }
    size_t textBytes() const { return textTextures_.cost(); }

private:
    void DrawOne(const DrawItem& item, const Letterbox& box);
    void DrawText(const DrawItem& item, const Vec2 window[4], const Letterbox& box);
    void DrawShape(SDL_Texture* texture, const Vec2 window[4], const DrawItem& item, float radiusPixels, SDL_Color color);
    void FillUpright(const SDL_Rect& rect, float radiusPixels, SDL_Color color);
    void SetBlend(bool blend);
    void DrawTriangles(SDL_Texture* texture);
    bool ApplyClip(const DrawItem& item, const Letterbox& box);
    void DrawBackground(const DrawList& list, const Letterbox& box);
    void DrawItems(const DrawList& list, size_t from, size_t to, const Letterbox& box);
    // How many leading items the kept picture shows for this frame (0: it cannot serve).
    size_t KeptPrefix(const DrawList& list, const Letterbox& box) const;
    bool Keep(const DrawList& list, size_t count, const Letterbox& box);

    // The kept picture: the window after the background and the first keptItems_.size() items.
    TexturePtr kept_;
    int keptWidth_ = 0, keptHeight_ = 0;
    Uint32 keptFormat_ = 0;
    Letterbox keptBox_;
    Color keptBackground_;
    std::vector<DrawItem> keptItems_;
    size_t keptUsed_ = 0;
    std::vector<uint64_t> lastHashes_;  // of the items of the frame before, to see what stayed
    std::vector<uint64_t> hashes_;

    SDL_Renderer* renderer_;
    std::shared_ptr<TextLayouter> text_;
    SpriteCache sprites_;
    LruCache<std::string, CachedTexture> textTextures_{kMaxTextTextures, kMaxTextBytes};
    SDL_Rect canvasClip_{};
    SDL_Rect currentClip_{};
    bool blending_ = false;
    bool software_ = false;  // the software renderer: the kept picture and stretched copies pay there
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<TextRun> scratchRuns_;
};

}  // namespace engine::sdl
