#include "engine/backend/sdl/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/GameObject.h"
#include "engine/backend/sdl/Blend.h"
#include "engine/backend/sdl/Geometry.h"

namespace engine::sdl {

namespace {

SDL_Color ToSdl(Color c, bool grey) {
    if (grey) c = Greyed(c);
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Corners in window pixels form an upright, unmirrored rectangle.
bool AxisAligned(const Vec2 w[4]) {
    constexpr float eps = 0.01f;
    return std::fabs(w[0].x - w[1].x) < eps && std::fabs(w[2].x - w[3].x) < eps && std::fabs(w[1].y - w[2].y) < eps &&
           std::fabs(w[0].y - w[3].y) < eps && w[2].x > w[1].x && w[0].y > w[1].y;
}

// Corners in window pixels (bottom-left, top-left, top-right, bottom-right of the picture) that form a
// rectangle with sides of at least a pixel, turned and perhaps mirrored.
bool TurnedRectangle(const Vec2 w[4], Turned* out) {
    const Vec2 right = w[3] - w[0], down = w[0] - w[1];
    const float width = right.Length(), height = down.Length();
    if (!(width >= 1 && height >= 1) || !std::isfinite(width) || !std::isfinite(height)) return false;
    const Vec2 far = w[1] + right;  // where the top-right corner lies on a parallelogram
    if (std::fabs(far.x - w[2].x) > 0.05f || std::fabs(far.y - w[2].y) > 0.05f) return false;
    if (std::fabs(right.x * down.x + right.y * down.y) > 1e-3f * width * height) return false;  // sheared
    out->right = right;
    out->down = down;
    out->mirrored = right.x * down.y - right.y * down.x < 0;
    // Mirrored: the picture is flipped left to right first, and its own right then points the other way.
    const Vec2 along = out->mirrored ? Vec2{-right.x, -right.y} : right;
    double degrees = std::atan2(static_cast<double>(along.y), static_cast<double>(along.x)) * 180.0 / 3.14159265358979323846;
    // A quarter turn is exact: the renderer then moves pixels instead of sampling them.
    const double quarter = std::round(degrees / 90.0) * 90.0;
    if (std::fabs(degrees - quarter) < 0.01) degrees = quarter;
    if (degrees < 0) degrees += 360;
    if (degrees >= 360) degrees -= 360;
    out->degrees = degrees;
    return true;
}

SDL_FRect BoundsOf(const Vec2 w[4]) { return {w[1].x, w[1].y, w[2].x - w[1].x, w[0].y - w[1].y}; }

// Whole pixels whose centres the rectangle covers; never thinner than one pixel, so hairlines show.
SDL_Rect EdgesOf(const SDL_FRect& r) {
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

SDL_Rect PixelRect(const Rect& r) {
    int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// What decides the pixels of an item that the painter draws from whole window pixels (an upright
// picture copied at whole pixels, an upright fill): its rectangle, colour bytes, raster width and clip
// in window pixels. An item that moves or fades by less than changes these keeps its pixels.
struct PixelForm {
    SDL_Rect at{}, clip{};
    SDL_Color color{};
    int raster = 0, radius = 0;
};

// A fingerprint of everything of an item that shows in the picture (not who drew it), to find what
// stayed from one frame to the next; with `form`, the item's place, colour and clip are those.
uint64_t LookHash(const DrawItem& d, const PixelForm* form = nullptr) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto word = [&h](uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    };
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return static_cast<uint64_t>(u);
    };
    auto pair = [&](float a, float b) { word(bits(a) | bits(b) << 32); };
    auto text = [&word](const std::string& t) {
        word(t.size());
        size_t i = 0;
        for (; i + 8 <= t.size(); i += 8) {
            uint64_t v;
            std::memcpy(&v, t.data() + i, 8);
            word(v);
        }
        uint64_t rest = 0;
        std::memcpy(&rest, t.data() + i, t.size() - i);
        word(rest);
    };
    word(static_cast<uint64_t>(d.kind) | static_cast<uint64_t>(d.fill) << 8 | static_cast<uint64_t>(d.align) << 16 |
         static_cast<uint64_t>(d.fillClockwise) << 24 | static_cast<uint64_t>(d.grey) << 25 | static_cast<uint64_t>(d.wrap) << 26 |
         static_cast<uint64_t>(static_cast<uint32_t>(d.fillOrigin)) << 32);
    word(reinterpret_cast<uintptr_t>(d.sprite.get()));
    if (d.sprite) text(d.sprite->path), pair(d.sprite->size.x, d.sprite->size.y);
    if (form) {
        auto rect = [&word](const SDL_Rect& r) {
            word(static_cast<uint64_t>(static_cast<uint32_t>(r.x)) | static_cast<uint64_t>(static_cast<uint32_t>(r.y)) << 32);
            word(static_cast<uint64_t>(static_cast<uint32_t>(r.w)) | static_cast<uint64_t>(static_cast<uint32_t>(r.h)) << 32);
        };
        rect(form->at), rect(form->clip);
        word(static_cast<uint64_t>(form->color.r) | static_cast<uint64_t>(form->color.g) << 8 |
             static_cast<uint64_t>(form->color.b) << 16 | static_cast<uint64_t>(form->color.a) << 24 |
             static_cast<uint64_t>(static_cast<uint32_t>(form->raster)) << 32);
        word(static_cast<uint64_t>(static_cast<uint32_t>(form->radius)) | 1ull << 40);
    } else {
        for (const Vec2& c : d.corners) pair(c.x, c.y);
        pair(d.color.r, d.color.g), pair(d.color.b, d.color.a);
        word(d.clip.has_value());
        if (d.clip) pair(d.clip->x, d.clip->y), pair(d.clip->width, d.clip->height);
    }
    pair(d.fillAmount, d.cornerRadius), pair(d.fontSize, d.lineSpacing);
    text(d.font);
    for (const TextRun& r : d.runs) {
        text(r.text);
        pair(r.color.r, r.color.g), pair(r.color.b, r.color.a);
        word(r.bold);
    }
    return h ^ (h >> 31);
}

bool SameBox(const Letterbox& a, const Letterbox& b) {
    return a.windowWidth == b.windowWidth && a.windowHeight == b.windowHeight && a.scale == b.scale &&
           a.offsetX == b.offsetX && a.offsetY == b.offsetY;
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

// A copy that reaches past the target's edges: the software renderer stretches it whole into a
// picture of its own and copies that unscaled, cut by the clip exactly as a stretched copy is.
bool Beyond(const SDL_Rect& r, const Letterbox& box) {
    return r.x < 0 || r.y < 0 || r.x + r.w > box.windowWidth || r.y + r.h > box.windowHeight;
}

// Changes are gathered on a grid of tiles of this size.
constexpr int kTile = 8;
// Two damage rectangles are joined when their union adds at most this many pixels: drawing a piece of
// damage costs about as much as that many pixels besides its area.
constexpr long long kCheapWaste = 1024;
// At most this many damage rectangles; more are joined, the pair that wastes least first.
constexpr size_t kMaxDamageRects = 24;
// Pixels around an item's corners that its drawing may touch (rounding, filtering).
constexpr int kBoundsPad = 2;
// A frame whose damage covers more of the window than this draws everything instead.
constexpr double kMostDamage = 0.6;

}  // namespace

Painter::Painter(SDL_Renderer* renderer, std::shared_ptr<TextLayouter> text)
    : renderer_(renderer), text_(std::move(text)), sprites_(renderer) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    sprites_.SetKept([this]() -> const std::vector<uint64_t>& { return Kept(); });
}

const std::vector<uint64_t>& Painter::Kept() {
    static const std::vector<uint64_t> none;
    if (!keepsWindow_) return none;
    if (keptFrame_ != frame_) {
        keptFrame_ = frame_;
        kept_.clear();
        // Drawing the window, what this frame has again of the last one stays on it (what it dropped
        // is drawn over); a frame drawn elsewhere leaves the whole window as it was.
        const bool matched = !keptAll_ && oldMatched_.size() == last_.size();
        for (size_t j = 0; j < last_.size(); ++j)
            if (last_[j].texture && (!matched || oldMatched_[j])) kept_.push_back(last_[j].texture);
        std::sort(kept_.begin(), kept_.end());
    }
    return kept_;
}

void Painter::SetBlend(bool blend) {
    if (blend == blending_) return;
    blending_ = blend;
    SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void Painter::Draw(const DrawList& list, const Letterbox& box) {
    ++frame_;
    // Only the software renderer's window keeps what it showed (a screenshot draws into a target of its
    // own; a graphics card draws a whole frame faster than damage is found).
    const bool toWindow = software_ && SDL_GetRenderTarget(renderer_) == nullptr;
    const bool sweep = SpriteCache::SweepFrame(frame_);
    const std::vector<uint64_t>& shown = sweep && toWindow && windowValid_ ? Shown() : shown_;
    sprites_.BeginFrame(frame_, shown);
    // The texture budgets follow the window: a larger one shows more picture pixels.
    const size_t windowBytes = static_cast<size_t>(std::max(box.windowWidth, 1)) * static_cast<size_t>(std::max(box.windowHeight, 1)) * 4;
    sprites_.SetBudget(pictureBudget_.value_or(std::max(kMinPictureBudget, windowBytes / 2 * 3)));
    textBudget_ = std::max(kMinTextBudget, windowBytes / 4);
    // Until the frame is known to draw the whole window, what the last frame drew is still shown.
    keepsWindow_ = !toWindow || windowValid_;
    keptAll_ = !toWindow;
    if (sweep) {
        // Quarter turns not drawn for a while are let go.
        std::erase_if(quarterTurns_, [this](const QuarterTurn& q) { return frame_ - q.used > SpriteCache::kStretchedIdleFrames; });
        KeepShown(textTextures_, shown, frame_);
        textTextures_.EvictWhere([this](const CachedTexture& t) { return frame_ - t.used > kTextIdleFrames; });
    }
    noting_ = false;
    window_ = turnOnto_ = nullptr;
    if (toWindow) {
        // The window's own pixels, which the software renderer draws into.
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
        if (surface && surface->pixels && !SDL_MUSTLOCK(surface) && surface->w == box.windowWidth &&
            surface->h == box.windowHeight) {
            if (surface->format->format != ownBlitFormat_) {
                ownBlitFormat_ = surface->format->format;
                ownBlitKinds_ = SameAsSdl(ownBlitFormat_);
            }
            if (ownBlitKinds_) {
                turnOnto_ = surface;
                if (ownBlits_) window_ = surface;
            }
        }
    }
    if (!toWindow || box.windowWidth <= 0 || box.windowHeight <= 0) {
        if (toWindow) windowValid_ = keepsWindow_ = false;
        matched_.assign(list.items.size(), -1);
        DrawAll(list, box);
        window_ = turnOnto_ = nullptr;
        NotePeak();
        return;
    }
    noting_ = true;
    const size_t n = list.items.size();
    now_.resize(n);
    matched_.assign(n, -1);
    oldMatched_.assign(last_.size(), 0);
    canvasClip_ = PixelRect(box.CanvasInWindow());
    for (size_t i = 0; i < n; ++i) now_[i].hash = LookHash(list.items[i]), now_[i].form = 0;
    // The window pixels an item lands on, for an item that changed (0: none, or not looked at).
    auto formOf = [&](size_t i) {
        PixelForm form;
        return FormOf(list.items[i], box, &form) ? LookHash(list.items[i], &form) | 1 : uint64_t{0};
    };
    const bool same = windowValid_ && SameBox(box, lastBox_) && SameColor(list.background, lastBackground_);
    if (same) {
        // Items of the last frame that this one has again, in the same relative order: each item takes
        // the first unclaimed item of the same look after the last one claimed.
        // (Most items are the one right after the last claimed: the hashes are sorted for the others
        // only, once some item needs them.)
        bool sorted = false;
        int after = -1;
        for (size_t i = 0; i < n; ++i) {
            const size_t following = static_cast<size_t>(after + 1);
            if (following < last_.size() && last_[following].hash == now_[i].hash) {
                matched_[i] = after = static_cast<int>(following);
                oldMatched_[following] = 1;
                continue;
            }
            if (!sorted) {
                lookup_.resize(last_.size());
                for (size_t j = 0; j < last_.size(); ++j) lookup_[j] = {last_[j].hash, static_cast<int>(j)};
                std::sort(lookup_.begin(), lookup_.end());
                sorted = true;
            }
            auto it = std::lower_bound(lookup_.begin(), lookup_.end(), std::make_pair(now_[i].hash, after + 1));
            if (it == lookup_.end() || it->first != now_[i].hash) continue;
            matched_[i] = after = it->second;
            oldMatched_[static_cast<size_t>(after)] = 1;
        }
        // An item that changed but lands on the same window pixels as the unclaimed item in its place
        // (the items of the two frames taken side by side between those claimed) is that item, kept
        // as it is: a move or fade by less than a pixel step. The order stays that of the last frame.
        size_t next = 0;  // the last frame's item in the place of the next one of this frame
        for (size_t i = 0; i < n; ++i) {
            if (matched_[i] >= 0) {
                next = static_cast<size_t>(matched_[i]) + 1;
                continue;
            }
            const size_t j = next;
            if (j >= last_.size() || oldMatched_[j]) continue;  // claimed by a later item: not passed
            next = j + 1;
            if (!last_[j].form) continue;
            now_[i].form = formOf(i);
            if (now_[i].form != last_[j].form) continue;
            matched_[i] = static_cast<int>(j);
            oldMatched_[j] = 1;
        }
    }
    canvasClip_ = PixelRect(box.CanvasInWindow());
    for (size_t i = 0; i < n; ++i) {
        if (matched_[i] >= 0) {
            const Seen& old = last_[static_cast<size_t>(matched_[i])];
            now_[i].bounds = old.bounds;
            now_[i].whole = old.whole;
            now_[i].texture = old.texture;
            now_[i].opaque = old.opaque;
            if (!now_[i].form) now_[i].form = old.form;
        } else {
            const uint64_t hash = now_[i].hash, form = now_[i].form ? now_[i].form : formOf(i);
            now_[i] = Measure(list.items[i], box);
            now_[i].hash = hash;
            now_[i].form = form;
        }
    }
    damage_.clear();
    if (same) FindDamage(list, box);
    if (watchDamage_) {
        nowNames_.resize(n);
        for (size_t i = 0; i < n; ++i) nowNames_[i] = list.items[i].source ? list.items[i].source->name() : "?";
        if (same) {
            for (size_t j = 0; j < last_.size() && j < lastNames_.size(); ++j)
                if (!oldMatched_[j] && !Empty(last_[j].bounds)) damageBySource_[lastNames_[j] + " (was)"] += double(Area(last_[j].bounds));
            std::unordered_map<const GameObject*, SDL_Rect> gone;
            for (size_t j = 0; j < last_.size() && j < lastSources_.size(); ++j)
                if (!oldMatched_[j]) gone[lastSources_[j]] = last_[j].bounds;
            for (size_t i = 0; i < n; ++i)
                if (matched_[i] < 0 && !Empty(now_[i].bounds)) {
                    auto g = gone.find(list.items[i].source);
                    const bool still = g != gone.end() && SameRect(g->second, now_[i].bounds);
                    damageBySource_[nowNames_[i] + (still ? " (same place)" : "")] += double(Area(now_[i].bounds));
                }
        }
        std::swap(lastNames_, nowNames_);
        lastSources_.resize(n);
        for (size_t i = 0; i < n; ++i) lastSources_[i] = list.items[i].source;
    }
    const double windowArea = static_cast<double>(box.windowWidth) * box.windowHeight;
    double damaged = 0;
    for (const SDL_Rect& r : damage_) damaged += static_cast<double>(Area(r));
    damagePixels_ = static_cast<size_t>(damaged);
    if (!same || damaged > kMostDamage * windowArea) {
        keepsWindow_ = false;  // every pixel is drawn again
        damage_.clear();
        DrawAll(list, box);
        keptUsed_ = 0;
    } else {
        DrawDamaged(list, box);
    }
    windowValid_ = true;
    lastBox_ = box;
    lastBackground_ = list.background;
    std::swap(last_, now_);
    window_ = turnOnto_ = nullptr;
    NotePeak();
}

void Painter::DrawAll(const DrawList& list, const Letterbox& box) {
    keptUsed_ = 0;
    damaging_ = false;
    DrawBackground(list, box);
    const bool remember = now_.size() == list.items.size();
    if (box.windowWidth > 0 && box.windowHeight > 0)
        for (size_t i = 0; i < list.items.size(); ++i) {
            drawing_ = remember ? &now_[i] : nullptr;
            DrawNoted(list, i, box);
        }
    drawing_ = nullptr;
    RendererClip(nullptr);
}

void Painter::DrawNoted(const DrawList& list, size_t i, const Letterbox& box) {
    if (!noting_ || i >= now_.size()) {
        DrawOne(list.items[i], box, matched_[i] >= 0);
        return;
    }
    sprites_.ClearServed();
    textServed_ = 0;
    DrawOne(list.items[i], box, matched_[i] >= 0);
    now_[i].texture = textServed_ ? textServed_ : sprites_.lastServed();
}

const std::vector<uint64_t>& Painter::Shown() {
    shown_.clear();
    for (const Seen& s : last_)
        if (s.texture) shown_.push_back(s.texture);
    std::sort(shown_.begin(), shown_.end());
    return shown_;
}

void Painter::DrawDamaged(const DrawList& list, const Letterbox& box) {
    std::vector<char> drawn(list.items.size(), 0);
    for (const SDL_Rect& d : damage_) {
        damageNow_ = d;
        damaging_ = true;
        // What an item that stayed paints opaque over the whole piece hides the background and
        // everything under it.
        size_t first = 0;
        for (size_t i = list.items.size(); i-- > 0;)
            if (matched_[i] >= 0 && !Empty(now_[i].opaque) && Contains(now_[i].opaque, d)) {
                first = i;
                break;
            }
        DrawBackground(list, box, first == 0);
        for (size_t i = first; i < list.items.size(); ++i) {
            if (Empty(now_[i].bounds) || !Overlap(now_[i].bounds, d)) continue;
            drawn[i] = 1;
            drawing_ = &now_[i];
            DrawNoted(list, i, box);
        }
    }
    drawing_ = nullptr;
    damaging_ = false;
    RendererClip(nullptr);
    keptUsed_ = static_cast<size_t>(std::count(drawn.begin(), drawn.end(), 0));
}

void Painter::FindDamage(const DrawList&, const Letterbox& box) {
    // What changed is gathered on a grid of small tiles, so that scattered small changes (a coin burst)
    // do not draw again everything between them; the tiles then become a few rectangles, each as wide
    // and then as tall as the marked tiles allow, and rectangles that waste little when joined are.
    const SDL_Rect window{0, 0, box.windowWidth, box.windowHeight};
    const int cols = (box.windowWidth + kTile - 1) / kTile, rows = (box.windowHeight + kTile - 1) / kTile;
    tiles_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    auto span = [&](const SDL_Rect& r, int* x0, int* y0, int* x1, int* y1) {
        SDL_Rect cut;
        if (Empty(r) || !SDL_IntersectRect(&r, &window, &cut)) return false;
        *x0 = cut.x / kTile, *y0 = cut.y / kTile;
        *x1 = std::min(cols - 1, (cut.x + cut.w - 1) / kTile), *y1 = std::min(rows - 1, (cut.y + cut.h - 1) / kTile);
        return true;
    };
    auto tile = [&](int tx, int ty) -> char& { return tiles_[static_cast<size_t>(ty) * static_cast<size_t>(cols) + static_cast<size_t>(tx)]; };
    int left = cols, top = rows, right = -1, bottom = -1;  // the tiles marked lie in these
    auto mark = [&](const SDL_Rect& r) {
        int x0, y0, x1, y1;
        if (!span(r, &x0, &y0, &x1, &y1)) return;
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
        for (int ty = y0; ty <= y1; ++ty) std::memset(&tile(x0, ty), 1, static_cast<size_t>(x1 - x0 + 1));
    };
    for (size_t j = 0; j < last_.size(); ++j)
        if (!oldMatched_[j]) mark(last_[j].bounds);
    for (size_t i = 0; i < now_.size(); ++i)
        if (matched_[i] < 0) mark(now_[i].bounds);
    if (right < 0) return;
    // An item whose pixels a clip could change is either untouched or drawn whole.
    wholeItems_.clear();
    for (size_t i = 0; i < now_.size(); ++i)
        if (now_[i].whole && !Empty(now_[i].bounds)) wholeItems_.push_back(i);
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i : wholeItems_) {
            int x0, y0, x1, y1;
            if (!span(now_[i].bounds, &x0, &y0, &x1, &y1)) continue;
            bool touched = false, all = true;
            for (int ty = y0; ty <= y1; ++ty)
                for (int tx = x0; tx <= x1; ++tx) {
                    if (tile(tx, ty)) touched = true;
                    else all = false;
                }
            if (touched && !all) mark(now_[i].bounds), grew = true;
        }
    }
    damage_.clear();
    for (int ty = top; ty <= bottom; ++ty)
        for (int tx = left; tx <= right; ++tx) {
            if (tile(tx, ty) != 1) continue;
            int end = tx;
            while (end <= right && tile(end, ty) == 1) ++end;
            int below = ty + 1;
            for (; below <= bottom; ++below) {
                bool full = true;
                for (int x = tx; x < end && full; ++x) full = tile(x, below) == 1;
                if (!full) break;
            }
            for (int y = ty; y < below; ++y) std::memset(&tile(tx, y), 2, static_cast<size_t>(end - tx));
            SDL_Rect r{tx * kTile, ty * kTile, (end - tx) * kTile, (below - ty) * kTile};
            SDL_IntersectRect(&r, &window, &r);
            damage_.push_back(r);
            tx = end - 1;
        }
    // Join what wastes little (two rectangles that overlap are not joined for that alone: drawing a
    // piece again gives the same pixels, and costs less than a large union), then the cheapest pairs
    // down to a bounded count; and an item drawn whole must lie wholly inside one rectangle.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t a = 0; a < damage_.size(); ++a)
            for (size_t b = a + 1; b < damage_.size(); ++b)
                if (Area(Union(damage_[a], damage_[b])) - Area(damage_[a]) - Area(damage_[b]) <= kCheapWaste) {
                    damage_[a] = Union(damage_[a], damage_[b]);
                    damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(b));
                    changed = true;
                    b = a;  // a grew: look at every other one again
                }
        while (damage_.size() > kMaxDamageRects) {
            size_t ba = 0, bb = 1;
            long long best = -1;
            for (size_t a = 0; a < damage_.size(); ++a)
                for (size_t b = a + 1; b < damage_.size(); ++b) {
                    long long waste = Area(Union(damage_[a], damage_[b])) - Area(damage_[a]) - Area(damage_[b]);
                    if (best < 0 || waste < best) best = waste, ba = a, bb = b;
                }
            damage_[ba] = Union(damage_[ba], damage_[bb]);
            damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(bb));
            changed = true;
        }
        for (size_t i : wholeItems_) {
            const SDL_Rect& bounds = now_[i].bounds;
            for (SDL_Rect& d : damage_)
                if (Overlap(d, bounds) && !Contains(d, bounds)) {
                    d = Union(d, bounds);
                    changed = true;
                }
        }
    }
}

bool Painter::FormOf(const DrawItem& item, const Letterbox& box, void* into) const {
    // Upright quads, whole (no partial fill), in the software window: copied or filled at whole pixels.
    if (!software_ || item.kind != DrawItem::Kind::Quad || item.fill != FillMethod::None) return false;
    if (item.sprite && !item.sprite->isSvg) return false;
    Vec2 w[4];
    for (int i = 0; i < 4; ++i) w[i] = box.ToWindow(item.corners[i]);
    if (!AxisAligned(w)) return false;
    auto* form = static_cast<PixelForm*>(into);
    const SDL_FRect dst = BoundsOf(w);
    if (!std::isfinite(dst.x) || !std::isfinite(dst.y) || !std::isfinite(dst.w) || !std::isfinite(dst.h) ||
        std::fabs(dst.x) > 1e6f || std::fabs(dst.y) > 1e6f || dst.w > 1e6f || dst.h > 1e6f)
        return false;
    form->color = ToSdl(item.color, item.grey);
    if (!ItemClip(item, box, &form->clip)) form->clip = {};
    if (item.sprite) {
        // The copy lands where the renderer puts a copy: the rectangle's corners cut to whole pixels.
        form->at = {static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
        form->raster = SpriteCache::RasterWidthFor(*item.sprite, Vec2::Distance(w[0], w[3]), Vec2::Distance(w[0], w[1]));
        if (form->raster <= 0) return false;
    } else {
        form->at = EdgesOf(dst);
        const int rad = std::min({static_cast<int>(std::lround(item.cornerRadius * box.scale)), form->at.w / 2, form->at.h / 2});
        form->radius = std::max(0, rad);
    }
    return true;
}

bool Painter::ItemClip(const DrawItem& item, const Letterbox& box, SDL_Rect* clip) const {
    *clip = canvasClip_;
    if (!item.clip) return !Empty(*clip);
    SDL_Rect own = PixelRect(box.ToWindow(*item.clip));
    return SDL_IntersectRect(&canvasClip_, &own, clip) == SDL_TRUE;
}

Painter::Seen Painter::Measure(const DrawItem& item, const Letterbox& box) {
    Seen s;
    const bool partial = item.fill != FillMethod::None && item.fillAmount < 1;
    if (item.kind == DrawItem::Kind::Quad && (item.color.a <= 0 || (partial && item.fillAmount <= 0))) return s;
    SDL_Rect clip;
    if (!ItemClip(item, box, &clip)) return s;
    Vec2 w[4];
    for (int i = 0; i < 4; ++i) w[i] = box.ToWindow(item.corners[i]);
    Vec2 pts[4] = {w[0], w[1], w[2], w[3]};
    bool upright = AxisAligned(w);
    if (item.kind == DrawItem::Kind::Text) {
        TextPlace place;
        if (!TextPlacement(item, w, box, &place)) return s;
        const float tw = static_cast<float>(place.texture->width), th = static_cast<float>(place.texture->height);
        pts[0] = place.origin + place.uy * th;
        pts[1] = place.origin;
        pts[2] = place.origin + place.ux * tw;
        pts[3] = place.origin + place.ux * tw + place.uy * th;
        if (place.upright) {
            const Vec2 o{std::round(place.origin.x), std::round(place.origin.y)};
            pts[0] = {o.x, o.y + th}, pts[1] = o, pts[2] = {o.x + tw, o.y}, pts[3] = {o.x + tw, o.y + th};
        }
        upright = place.upright;
    }
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const Vec2& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
        s.bounds = clip;  // cannot be placed: all it may touch
        s.whole = true;
        return s;
    }
    const float lim = 1e7f;
    SDL_Rect r{static_cast<int>(std::floor(std::max(x0, -lim))) - kBoundsPad, static_cast<int>(std::floor(std::max(y0, -lim))) - kBoundsPad, 0, 0};
    r.w = static_cast<int>(std::ceil(std::min(x1, lim))) + kBoundsPad - r.x;
    r.h = static_cast<int>(std::ceil(std::min(y1, lim))) + kBoundsPad - r.y;
    if (!SDL_IntersectRect(&r, &clip, &s.bounds)) {
        s.bounds = {};
        return s;
    }
    // Drawn as triangles: a smaller clip could change its pixels. Rectangle fills and unscaled upright
    // copies (stretched copies, texts) clip exactly. A turned copy would too, but the renderer turns
    // the whole picture for each piece of damage it is drawn in: it is drawn whole, once.
    const bool linear = item.fill == FillMethod::Horizontal || item.fill == FillMethod::Vertical;
    // (A picture cut by a clip is copied from a copy made for that cut, which clips exactly; one cut by
    // the damage is copied from a stretched copy made for it.)
    if (!upright || (partial && !linear)) {
        s.whole = true;
    } else if (item.kind == DrawItem::Kind::Quad && item.cornerRadius * box.scale >= 0.5f) {
        s.whole = true;  // the corners are triangles
    }
    return s;
}

bool Painter::SetClip(const SDL_Rect& r) {
    SDL_Rect cut = r;
    if (damaging_ && !SDL_IntersectRect(&r, &damageNow_, &cut)) return false;
    if (Empty(cut)) return false;
    RendererClip(&cut);
    return true;
}

void Painter::NotePeak() {
    const size_t pictures = sprites_.pictureBytes(), stretched = sprites_.stretchedBytes(), text = textTextures_.cost();
    const size_t total = pictures + stretched + text;
    if (total > peak_.total) peak_ = {total, pictures, stretched, text};
}

void Painter::DrawBackground(const DrawList& list, const Letterbox& box, bool fill) {
    blending_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Color bars = ToSdl(kBarColor, false);
    bars.a = 255;
    SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
    if (box.windowWidth <= 0 || box.windowHeight <= 0) {
        RendererClip(nullptr);
        SDL_RenderClear(renderer_);
        canvasClip_ = currentClip_ = SDL_Rect{0, 0, 0, 0};
        return;
    }
    if (damaging_) RendererClip(&damageNow_);
    else RendererClip(nullptr);
    // Every pixel is written once: the bars (when the window's shape needs them), then the canvas.
    canvasClip_ = PixelRect(box.CanvasInWindow());
    const SDL_Rect& c = canvasClip_;
    SDL_Rect bands[4] = {{0, 0, box.windowWidth, c.y},
                         {0, c.y + c.h, box.windowWidth, box.windowHeight - c.y - c.h},
                         {0, c.y, c.x, c.h},
                         {c.x + c.w, c.y, box.windowWidth - c.x - c.w, c.h}};
    for (const SDL_Rect& band : bands)
        if (fill && band.w > 0 && band.h > 0 && (!damaging_ || Overlap(band, damageNow_))) FillOpaque(band, bars);
    SDL_Color bg = ToSdl(list.background, false);
    bg.a = 255;
    if (fill && (!damaging_ || Overlap(canvasClip_, damageNow_))) FillOpaque(canvasClip_, bg);

    // Nothing drawn may spill into the bars.
    currentClip_ = canvasClip_;
    clipSet_ = SetClip(currentClip_);
}

bool Painter::ApplyClip(const DrawItem& item, const Letterbox& box) {
    SDL_Rect clip;
    if (!ItemClip(item, box, &clip)) return false;  // nothing of it can show
    if (!SameRect(clip, currentClip_) || !clipSet_) {
        currentClip_ = clip;
        clipSet_ = SetClip(currentClip_);
    }
    return clipSet_;
}

void Painter::DrawOne(const DrawItem& item, const Letterbox& box, bool stayed) {
    // A text's colours are its runs' (they carry the text's colour and the fading of groups above).
    if (item.kind == DrawItem::Kind::Quad && item.color.a <= 0) return;
    const bool partial = item.fill != FillMethod::None && item.fillAmount < 1;
    if (item.kind == DrawItem::Kind::Quad && partial && item.fillAmount <= 0) return;
    if (!ApplyClip(item, box)) return;
    Vec2 w[4];
    for (int i = 0; i < 4; ++i) w[i] = box.ToWindow(item.corners[i]);
    if (item.kind == DrawItem::Kind::Quad) {
        // Wholly outside the clip (with a pixel to spare for rounding): nothing of it can show.
        float x0 = w[0].x, x1 = w[0].x, y0 = w[0].y, y1 = w[0].y;
        for (const Vec2& p : w) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        const SDL_Rect& c = currentClip_;
        if (x1 < static_cast<float>(c.x) - 1 || y1 < static_cast<float>(c.y) - 1 ||
            x0 > static_cast<float>(c.x + c.w) + 1 || y0 > static_cast<float>(c.y + c.h) + 1)
            return;
    }
    SDL_Color color = ToSdl(item.color, item.grey);

    if (item.kind == DrawItem::Kind::Text) {
        DrawText(item, w, box);
        return;
    }
    const CachedTexture* tex = nullptr;
    // A changed picture that the damage cuts is copied from a stretched copy made now: a scaled copy
    // cut by a clip samples the picture differently from a whole one.
    auto lasting = [&](const SDL_Rect& whole) { return stayed || (damaging_ && !Contains(damageNow_, whole)); };
    if (item.sprite && software_ && !partial && AxisAligned(w)) {
        // Drawn before at this size, wholly inside the clip or past the target's edges: the stretched
        // copy, without the picture.
        const SDL_FRect dst = BoundsOf(w);
        const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
        const SDL_Rect& c = currentClip_;
        if (Contains(c, whole) || Beyond(whole, box)) {
            if (const CachedTexture* s = sprites_.FindStretched(*item.sprite, Vec2::Distance(w[0], w[3]),
                                                                Vec2::Distance(w[0], w[1]), item.grey, whole.w, whole.h)) {
                CopyStretched(*s, whole, color);
                return;
            }
        }
    }
    const bool linear = item.fill == FillMethod::Horizontal || item.fill == FillMethod::Vertical;
    // A turned picture comes from its stretched copy alone: the picture is not fetched (and so not
    // kept beside the copy) once the copy is made.
    if (item.sprite && software_ && !AxisAligned(w) && (!partial || linear)) {
        Turned turned;
        if (TurnedRectangle(w, &turned) && DrawTurned(item, turned, w, color)) return;
    }
    if (item.sprite) {
        tex = sprites_.Get(*item.sprite, Vec2::Distance(w[0], w[3]), Vec2::Distance(w[0], w[1]), item.grey);
        if (!tex) return;
    }
    const float radius = tex ? 0.f : item.cornerRadius * box.scale;
    if (!AxisAligned(w) || (partial && !linear)) {
        DrawShape(tex ? tex->texture.get() : nullptr, w, item, radius, color);
        return;
    }
    // Upright: rectangle fills and copies, the software renderer's fast paths. A linear fill is the
    // part of the rectangle its amount leaves, cut by the clip rectangle.
    SDL_Rect bounds = EdgesOf(BoundsOf(w));
    SDL_Rect partialClip{};
    if (partial) {
        SDL_Rect part = bounds;
        const float a = Clamp01(item.fillAmount);
        if (item.fill == FillMethod::Horizontal) {
            part.w = static_cast<int>(std::lround(static_cast<float>(bounds.w) * a));
            if (item.fillOrigin == 1) part.x = bounds.x + bounds.w - part.w;
        } else {
            part.h = static_cast<int>(std::lround(static_cast<float>(bounds.h) * a));
            if (item.fillOrigin != 1) part.y = bounds.y + bounds.h - part.h;  // from the bottom
        }
        SDL_Rect cut;
        if (!SDL_IntersectRect(&part, &currentClip_, &cut)) return;
        partialClip = cut;
        if (!SetClip(cut)) {
            clipSet_ = SetClip(currentClip_);
            return;
        }
    }
    if (tex) {
        SDL_SetTextureColorMod(tex->texture.get(), color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex->texture.get(), color.a);
        SDL_FRect dst = BoundsOf(w);
        // The software renderer stretches a copy of another size on every draw; a copy of the picture
        // stretched once the same way, wholly inside the clip (or reaching past the target's edges),
        // gives the same pixels without that. It
        // is made for what stays from one frame to the next, or a size asked for twice
        // (what changes size each frame would pay for a copy it never uses again).
        const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
        const SDL_Rect& clip = partial ? partialClip : currentClip_;
        if (software_ && (whole.w != tex->width || whole.h != tex->height) && whole.w > 0 && whole.h > 0 &&
            (Contains(clip, whole) || Beyond(whole, box))) {
            if (const CachedTexture* s = sprites_.Stretched(*item.sprite, Vec2::Distance(w[0], w[3]), Vec2::Distance(w[0], w[1]),
                                                            item.grey, whole.w, whole.h, lasting(whole))) {
                if (partial) {
                    Copy(*s, nullptr, whole, color);
                } else {
                    CopyStretched(*s, whole, color);
                }
                if (partial) clipSet_ = SetClip(currentClip_);
                return;
            }
        }
        // Cut by a clip: the renderer samples the picture for the part left, and so does a copy made
        // for that cut; copied unscaled, a smaller clip (damage) cuts it exactly.
        SDL_Rect cut;
        if (software_ && (whole.w != tex->width || whole.h != tex->height) && whole.w > 0 && whole.h > 0 &&
            SDL_IntersectRect(&whole, &clip, &cut)) {
            cut.x -= whole.x;
            cut.y -= whole.y;
            if (const CachedTexture* s = sprites_.Stretched(*item.sprite, Vec2::Distance(w[0], w[3]), Vec2::Distance(w[0], w[1]),
                                                            item.grey, whole.w, whole.h, lasting(whole), &cut)) {
                Copy(*s, nullptr, whole, color);
                if (partial) clipSet_ = SetClip(currentClip_);
                return;
            }
        }
        if (whole.w == tex->width && whole.h == tex->height) Copy(*tex, nullptr, whole, color);  // where the renderer puts it
        else SDL_RenderCopyF(renderer_, tex->texture.get(), nullptr, &dst);
    } else {
        FillUpright(bounds, radius, color);
    }
    if (partial) clipSet_ = SetClip(currentClip_);
}

void Painter::CopyStretched(const CachedTexture& copy, const SDL_Rect& to, SDL_Color color) {
    // Tinted or translucent, every pixel blends.
    const bool plain = (color.r & color.g & color.b & color.a) == 255;
    const SDL_Rect core = plain ? OpaqueMiddle(copy) : SDL_Rect{};
    if (Empty(core) || Area(core) < 64) {
        Copy(copy, nullptr, to, color);
        return;
    }
    // A blended pixel of full alpha is the picture's own: the middle is copied, the rim around it blended.
    SDL_Rect at{to.x + core.x, to.y + core.y, core.w, core.h};
    Copy(copy, &core, at, color, false);
    const SDL_Rect rim[4] = {{0, 0, copy.width, core.y},
                             {0, core.y + core.h, copy.width, copy.height - core.y - core.h},
                             {0, core.y, core.x, core.h},
                             {core.x + core.w, core.y, copy.width - core.x - core.w, core.h}};
    for (const SDL_Rect& r : rim) {
        if (Empty(r)) continue;
        SDL_Rect dst{to.x + r.x, to.y + r.y, r.w, r.h};
        Copy(copy, &r, dst, color);
    }
    if (drawing_) {
        // Remembered for the next frames, cut by the item's clip.
        SDL_Rect shown;
        if (SDL_IntersectRect(&at, &currentClip_, &shown)) drawing_->opaque = shown;
    }
}

void Painter::Copy(const CachedTexture& t, const SDL_Rect* from, const SDL_Rect& to, SDL_Color color, bool blend) {
    const SDL_Rect part = from ? *from : SDL_Rect{0, 0, t.width, t.height};
    const BlitColor c{color.r, color.g, color.b, color.a};
    const unsigned kind = BlitKindOf(c, blend);
    if (window_ && t.pixels && (ownBlitKinds_ & kind) && part.w == to.w && part.h == to.h && part.x >= 0 && part.y >= 0 &&
        part.x + part.w <= t.width && part.y + part.h <= t.height) {
        // Cut as SDL cuts a copy: by the clip rectangle and the window's edges.
        SDL_Rect bounds{0, 0, window_->w, window_->h}, cut;
        if (rendererClipped_ && !SDL_IntersectRect(&rendererClip_, &bounds, &bounds)) return;
        if (!SDL_IntersectRect(&to, &bounds, &cut)) return;
        SDL_RenderFlush(renderer_);  // what the renderer still holds lies under this copy
        const auto* src = reinterpret_cast<const uint8_t*>(t.pixels) + static_cast<ptrdiff_t>(part.y + cut.y - to.y) * t.pitch +
                          static_cast<ptrdiff_t>(part.x + cut.x - to.x) * 4;
        auto* dst = static_cast<uint8_t*>(window_->pixels) + static_cast<ptrdiff_t>(cut.y) * window_->pitch +
                    static_cast<ptrdiff_t>(cut.x) * 4;
        Blit(reinterpret_cast<const uint32_t*>(src), t.pitch, reinterpret_cast<uint32_t*>(dst), window_->pitch, cut.w, cut.h, c, blend);
        return;
    }
    SDL_Texture* texture = t.texture.get();
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (!blend) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, texture, from, &to);
    if (!blend) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

void Painter::FillOpaque(const SDL_Rect& r, SDL_Color color) {
    if (!window_) {  // (the renderer's blend mode is none)
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(renderer_, &r);
        return;
    }
    SDL_Rect bounds{0, 0, window_->w, window_->h}, cut;
    if (rendererClipped_ && !SDL_IntersectRect(&rendererClip_, &bounds, &bounds)) return;
    if (!SDL_IntersectRect(&r, &bounds, &cut)) return;
    SDL_RenderFlush(renderer_);
    Fill(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window_->pixels) + static_cast<ptrdiff_t>(cut.y) * window_->pitch) + cut.x,
         window_->pitch, cut.w, cut.h, SDL_MapRGBA(window_->format, color.r, color.g, color.b, color.a));
}

void Painter::RendererClip(const SDL_Rect* clip) {
    SDL_RenderSetClipRect(renderer_, clip);
    rendererClipped_ = clip != nullptr;
    if (clip) rendererClip_ = *clip;
}

// The largest rectangle of fully opaque pixels found about the middle of a stretched copy, read back
// once: rows are taken outwards from the middle row while each keeps an opaque run across the middle
// column, and the band of rows whose common run is largest wins.
SDL_Rect Painter::OpaqueMiddle(const CachedTexture& copy) {
    int* o = copy.opaque;
    auto found = [o] { return SDL_Rect{o[0], o[1], o[2], o[3]}; };
    if (o[2] >= 0) return found();
    o[0] = o[1] = o[2] = o[3] = 0;
    const int w = copy.width, h = copy.height;
    if (w <= 0 || h <= 0) return found();
    // The copy's rows are read back one at a time, as the search reaches them: no second picture of it
    // is held, whatever its size.
    // (A copy whose pixels the painter can read is read where it lies.)
    const bool readable = copy.pixels != nullptr;
    readBack_.resize(static_cast<size_t>(w));
    SDL_Texture* before = readable ? nullptr : SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = !readable && SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    bool ok = readable || SDL_SetRenderTarget(renderer_, copy.texture.get()) == 0;
    int rowRead = -1;
    auto row = [&](int y) {
        if (ok && y != rowRead) {
            const SDL_Rect r{0, y, w, 1};
            ok = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, readBack_.data(), w * 4) == 0;
            rowRead = y;
        }
        return ok;
    };
    auto opaque = [&](int x, int y) {
        if (readable)
            return (reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(copy.pixels) +
                                                      static_cast<ptrdiff_t>(y) * copy.pitch)[x] >> 24) == 255;
        return row(y) && (readBack_[static_cast<size_t>(x)] >> 24) == 255;
    };
    auto restore = [&] {
        if (readable) return;
        SDL_SetRenderTarget(renderer_, before);
        SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    };
    const int cx = w / 2, cy = h / 2;
    if (!opaque(cx, cy)) {
        restore();
        return found();
    }
    auto run = [&](int y, int* left, int* right) {
        if (!opaque(cx, y)) return false;
        int l = cx, r = cx + 1;
        while (l > 0 && opaque(l - 1, y)) --l;
        while (r < w && opaque(r, y)) ++r;
        *left = l, *right = r;
        return true;
    };
    int left = 0, right = w, top = cy, bottom = cy;  // rows [top, bottom]
    run(cy, &left, &right);
    long long best = 0;
    for (bool upOpen = true, downOpen = true;;) {
        const long long area = static_cast<long long>(right - left) * (bottom - top + 1);
        if (area > best) best = area, o[0] = left, o[1] = top, o[2] = right - left, o[3] = bottom - top + 1;
        int l = 0, r = 0;
        if (upOpen && (upOpen = top > 0 && run(top - 1, &l, &r))) --top, left = std::max(left, l), right = std::min(right, r);
        if (downOpen && (downOpen = bottom + 1 < h && run(bottom + 1, &l, &r))) ++bottom, left = std::max(left, l), right = std::min(right, r);
        if (!upOpen && !downOpen) break;
    }
    restore();
    if (!ok) {
        o[0] = o[1] = o[2] = o[3] = 0;  // a row that could not be read: nothing is known opaque
        return found();
    }
    const long long area = static_cast<long long>(right - left) * (bottom - top + 1);
    if (area > best) o[0] = left, o[1] = top, o[2] = right - left, o[3] = bottom - top + 1;
    return found();
}

void Painter::FillUpright(const SDL_Rect& r, float radius, SDL_Color color) {
    SetBlend(color.a < 255);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    int rad = std::min({static_cast<int>(std::lround(radius)), r.w / 2, r.h / 2});
    if (rad < 1) {
        if (color.a == 255) FillOpaque(r, color);
        else SDL_RenderFillRect(renderer_, &r);
        return;
    }
    // A rounded rectangle: three bands that do not overlap (so translucent colours blend once) and a
    // quarter disc in each corner.
    const SDL_Rect bands[3] = {{r.x + rad, r.y, r.w - 2 * rad, r.h},
                               {r.x, r.y + rad, rad, r.h - 2 * rad},
                               {r.x + r.w - rad, r.y + rad, rad, r.h - 2 * rad}};
    for (const SDL_Rect& b : bands)
        if (b.w > 0 && b.h > 0) {
            if (color.a == 255) FillOpaque(b, color);
            else SDL_RenderFillRect(renderer_, &b);
        }
    const int segments = std::clamp(rad / 3, 2, 16);
    const float fr = static_cast<float>(rad);
    const struct {
        float cx, cy, start;  // window coordinates (y down), angle of the arc's first point
    } corners[] = {{static_cast<float>(r.x + rad), static_cast<float>(r.y + rad), 180},
                   {static_cast<float>(r.x + r.w - rad), static_cast<float>(r.y + rad), 270},
                   {static_cast<float>(r.x + r.w - rad), static_cast<float>(r.y + r.h - rad), 0},
                   {static_cast<float>(r.x + rad), static_cast<float>(r.y + r.h - rad), 90}};
    vertices_.clear();
    for (const auto& c : corners) {
        SDL_Vertex centre{{c.cx, c.cy}, color, {0, 0}};
        SDL_Vertex last = centre;
        for (int i = 0; i <= segments; ++i) {
            float a = (c.start + 90.f * static_cast<float>(i) / static_cast<float>(segments)) * DEG2RAD;
            SDL_Vertex v{{c.cx + fr * std::cos(a), c.cy + fr * std::sin(a)}, color, {0, 0}};
            if (i > 0) vertices_.insert(vertices_.end(), {centre, last, v});
            last = v;
        }
    }
    SetBlend(true);
    DrawTriangles(nullptr);
}

// vertices_ as a list of triangles. No two triangles share an index: SDL's software renderer takes
// two triangles that share two indices and look like the halves of a rectangle for that rectangle,
// and some fan triangles fool its test.
void Painter::DrawTriangles(SDL_Texture* texture) {
    indices_.resize(vertices_.size());
    for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<int>(i);
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

// The software renderer turns a picture as triangles many times slower than it turns a copy of it
// (a quarter turn only moves pixels): the picture stretched to its drawn size (or the part a linear
// fill leaves) is turned about its centre and copied unscaled.
bool Painter::DrawTurned(const DrawItem& item, const Turned& t, const Vec2 w[4], SDL_Color color) {
    const int iw = static_cast<int>(std::lround(t.right.Length())), ih = static_cast<int>(std::lround(t.down.Length()));
    if (iw <= 0 || ih <= 0) return false;
    const CachedTexture* s = sprites_.Stretched(*item.sprite, t.right.Length(), t.down.Length(), item.grey, iw, ih);
    if (!s) return false;
    SDL_Rect part{0, 0, iw, ih};
    if (item.fill != FillMethod::None && item.fillAmount < 1) {
        const float a = Clamp01(item.fillAmount);
        if (item.fill == FillMethod::Horizontal) {
            part.w = static_cast<int>(std::lround(static_cast<float>(iw) * a));
            if (item.fillOrigin == 1) part.x = iw - part.w;
        } else {
            part.h = static_cast<int>(std::lround(static_cast<float>(ih) * a));
            if (item.fillOrigin != 1) part.y = ih - part.h;  // from the bottom
        }
        if (part.w <= 0 || part.h <= 0) return true;
    }
    // The part's centre along the picture's own axes, from its top-left corner.
    const float u = (static_cast<float>(part.x) + static_cast<float>(part.w) / 2) / static_cast<float>(iw);
    const float v = (static_cast<float>(part.y) + static_cast<float>(part.h) / 2) / static_cast<float>(ih);
    const Vec2 centre = w[1] + t.right * u + t.down * v;
    const SDL_FRect dst{centre.x - static_cast<float>(part.w) / 2, centre.y - static_cast<float>(part.h) / 2,
                        static_cast<float>(part.w), static_cast<float>(part.h)};
    // Turned by quarters onto the window: the pixels the renderer turns, moved once and kept, copied
    // where the renderer puts them (the unturned copy's corner cut to whole pixels, and the turned
    // pixel centres' corner about the copy's centre, rounded down as the renderer works it out). Only
    // right of and below the window's corner, where cutting and rounding down agree.
    const int quarter = t.degrees == 90 ? 1 : t.degrees == 180 ? 2 : t.degrees == 270 ? 3 : 0;
    if (quarter && window_ && s->pixels && dst.x >= 0 && dst.y >= 0) {
        if (const QuarterTurn* q = QuarterTurned(*s, part, quarter, t.mirrored)) {
            const double rad = t.degrees * (3.14159265358979323846 / 180.0), sn = std::sin(rad), cs = std::cos(rad);
            const double cx = part.w / 2.0, cy = part.h / 2.0;
            double left = 1e30, top = 1e30;
            for (const double x : {0.5 - cx, part.w - 0.5 - cx})
                for (const double y : {0.5 - cy, part.h - 0.5 - cy}) {
                    const double ax = x * cs, by = y * sn, ay = x * sn, bx = y * cs;
                    left = std::min(left, ax - by), top = std::min(top, ay + bx);
                }
            const SDL_Rect to{static_cast<int>(dst.x) + static_cast<int>(std::floor(cx + left)),
                              static_cast<int>(dst.y) + static_cast<int>(std::floor(cy + top)), q->copy.width, q->copy.height};
            Copy(q->copy, nullptr, to, color);
            return true;
        }
    }
    const BlitColor c{color.r, color.g, color.b, color.a};
    if (!quarter && turnOnto_ && s->pixels && (ownBlitKinds_ & BlitKindOf(c, true))) {
        // Any other turn straight onto the window, within the clip, whether or not the other copies are
        // our own (so that a window drawn by SDL's copies shows the same turned pixels): the software
        // renderer would make a turned copy of the whole picture (window-sized for a large one) for
        // every copy, then blend it.
        SDL_Surface* window = turnOnto_;
        SDL_Rect bounds{0, 0, window->w, window->h};
        if (rendererClipped_ && !SDL_IntersectRect(&rendererClip_, &bounds, &bounds)) return true;
        SDL_RenderFlush(renderer_);  // what the renderer still holds lies under this copy
        const auto* from = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(s->pixels) +
                                                             static_cast<ptrdiff_t>(part.y) * s->pitch) + part.x;
        BlitTurned(from, s->pitch, part.w, part.h, static_cast<uint32_t*>(window->pixels), window->pitch,
                   {bounds.x, bounds.y, bounds.w, bounds.h}, centre.x, centre.y, t.degrees, t.mirrored, c, true);
        return true;
    }
    SDL_SetTextureColorMod(s->texture.get(), color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(s->texture.get(), color.a);
    // Turned with filtering, the software renderer is as slow as with triangles. The copy is never
    // drawn scaled, so its scale mode matters only here (the renderer reads it when it draws).
    SDL_SetTextureScaleMode(s->texture.get(), SDL_ScaleModeNearest);
    SDL_RenderCopyExF(renderer_, s->texture.get(), &part, &dst, t.degrees, nullptr,
                      t.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    return true;
}

const Painter::QuarterTurn* Painter::QuarterTurned(const CachedTexture& copy, const SDL_Rect& part, int quarter, bool mirrored) {
    for (QuarterTurn& q : quarterTurns_)
        if (q.serial == copy.serial && SameRect(q.part, part) && q.quarter == quarter && q.mirrored == mirrored) {
            q.used = frame_;
            return &q;
        }
    if (part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 || part.x + part.w > copy.width || part.y + part.h > copy.height)
        return nullptr;
    // The part's pixels moved as the renderer moves them: mirrored left to right first, then turned
    // clockwise by the quarters.
    const int w = part.w, h = part.h, tw = quarter % 2 ? h : w, th = quarter % 2 ? w : h;
    SurfacePtr turned(SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!turned || SDL_MUSTLOCK(turned.get())) return nullptr;
    for (int y = 0; y < th; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(turned->pixels) + static_cast<ptrdiff_t>(y) * turned->pitch);
        for (int x = 0; x < tw; ++x) {
            int sx = x, sy = y;
            if (quarter == 1) sx = y, sy = h - 1 - x;
            else if (quarter == 2) sx = w - 1 - x, sy = h - 1 - y;
            else sx = w - 1 - y, sy = x;
            if (mirrored) sx = w - 1 - sx;
            row[x] = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(copy.pixels) +
                                                       static_cast<ptrdiff_t>(part.y + sy) * copy.pitch)[part.x + sx];
        }
    }
    CachedTexture made = MakeTexture(renderer_, turned.get());
    if (!made.texture || !made.pixels) return nullptr;
    made.serial = NewTextureSerial();
    quarterTurns_.push_back({copy.serial, part, quarter, mirrored, frame_, std::move(made)});
    return &quarterTurns_.back();
}

void Painter::DrawShape(SDL_Texture* texture, const Vec2 w[4], const DrawItem& item, float radius, SDL_Color color) {
    float width = Vec2::Distance(w[0], w[3]), height = Vec2::Distance(w[0], w[1]);
    if (width <= 0 || height <= 0) return;
    ShapeRequest req;
    req.fill = item.fill;
    req.fillAmount = item.fillAmount;
    req.fillOrigin = item.fillOrigin;
    req.fillClockwise = item.fillClockwise;
    if (radius >= 0.5f) {
        req.radiusU = radius / width;
        req.radiusV = radius / height;
        req.cornerSegments = std::clamp(static_cast<int>(std::ceil(radius / 3.f)), 2, 16);
    }
    std::vector<UV> fan = BuildShape(req);
    if (fan.size() < 3) return;
    vertices_.clear();
    auto vertex = [&](const UV& p) {
        Vec2 pos = MapToQuad(w, p);
        return SDL_Vertex{{pos.x, pos.y}, color, {p.u, 1 - p.v}};
    };
    const SDL_Vertex centre = vertex(fan[0]);
    for (size_t i = 1; i + 1 < fan.size(); ++i) vertices_.insert(vertices_.end(), {centre, vertex(fan[i]), vertex(fan[i + 1])});
    SetBlend(true);
    if (texture) {
        // Geometry carries the colour in its vertices.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    DrawTriangles(texture);
}

bool Painter::TextPlacement(const DrawItem& item, const Vec2 w[4], const Letterbox& box, TextPlace* out) {
    if (!text_ || item.runs.empty() || item.fontSize <= 0) return false;
    // The common alpha of the runs is applied when the texture is drawn, so a label that fades keeps
    // its cached texture instead of being rendered again every frame.
    float alpha = 0;
    for (const TextRun& run : item.runs) alpha = std::max(alpha, Clamp01(run.color.a));
    if (alpha <= 0) return false;
    const std::vector<TextRun>* runs = &item.runs;
    if (alpha < 1) {
        scratchRuns_ = item.runs;
        for (TextRun& run : scratchRuns_) run.color.a = Clamp01(run.color.a) / alpha;
        runs = &scratchRuns_;
    }
    out->tint = SDL_Color{255, 255, 255, ToByte(alpha)};
    TextParams params{item.fontSize, Vec2::Distance(item.corners[0], item.corners[3]), item.wrap, item.lineSpacing,
                      item.font};
    const int pixelSize = std::max(1, static_cast<int>(std::lround(item.fontSize * box.scale)));
    const HAlign h = HorizontalOf(item.align);
    const VAlign v = VerticalOf(item.align);

    std::string key = TextLayouter::Key(*runs, params);
    key += '|';
    key += std::to_string(pixelSize);
    key += static_cast<char>('0' + static_cast<int>(h));
    key += item.grey ? 'g' : 'c';
    CachedTexture* tex = textTextures_.Find(key);
    if (!tex) {
        const TextLayout& layout = text_->Layout(*runs, params);
        SurfacePtr surface(text_->Render(layout, *runs, params, pixelSize, h, item.grey));
        CachedTexture made = MakeTexture(renderer_, surface.get());
        if (!made.texture) return false;
        // Pixel-exact copies: no filtering needed for text drawn at its own size.
        SDL_SetTextureScaleMode(made.texture.get(), SDL_ScaleModeNearest);
        size_t bytes = static_cast<size_t>(made.width) * static_cast<size_t>(made.height) * 4;
        made.serial = NewTextureSerial();
        tex = &textTextures_.Insert(key, std::move(made), bytes);
        tex->used = frame_;
        TrimToBudget(textTextures_, textBudget_, frame_, Kept());
    }
    tex->used = frame_;
    textServed_ = tex->serial;

    // Place the text block inside the item's rectangle along the rectangle's own axes.
    float rw = Vec2::Distance(w[0], w[3]), rh = Vec2::Distance(w[0], w[1]);
    if (rw <= 0 || rh <= 0) return false;
    out->ux = (w[3] - w[0]) / rw;  // to the right
    out->uy = (w[0] - w[1]) / rh;  // downwards on screen
    float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
    float ox = h == HAlign::Left ? 0 : h == HAlign::Right ? rw - tw : (rw - tw) / 2;
    float oy = v == VAlign::Top ? 0 : v == VAlign::Bottom ? rh - th : (rh - th) / 2;
    out->origin = w[1] + out->ux * ox + out->uy * oy;
    out->upright = AxisAligned(w);
    out->texture = tex;
    return true;
}

void Painter::DrawText(const DrawItem& item, const Vec2 w[4], const Letterbox& box) {
    TextPlace place;
    if (!TextPlacement(item, w, box, &place)) return;
    CachedTexture* tex = place.texture;
    const SDL_Color tint = place.tint;
    const float tw = static_cast<float>(tex->width), th = static_cast<float>(tex->height);
    const Vec2 origin = place.origin, ux = place.ux, uy = place.uy;
    if (place.upright) {
        // Whole pixels keep the glyphs as sharp as the font engine drew them.
        const float x = std::round(origin.x), y = std::round(origin.y);
        if (std::fabs(x) < 1e6f && std::fabs(y) < 1e6f) {
            Copy(*tex, nullptr, SDL_Rect{static_cast<int>(x), static_cast<int>(y), tex->width, tex->height}, tint);
            return;
        }
        SDL_SetTextureColorMod(tex->texture.get(), tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex->texture.get(), tint.a);
        SDL_FRect dst{x, y, tw, th};
        SDL_RenderCopyF(renderer_, tex->texture.get(), nullptr, &dst);
        return;
    }
    Vec2 q[4] = {origin + uy * th, origin, origin + ux * tw, origin + ux * tw + uy * th};
    if (Turned t; software_ && TurnedRectangle(q, &t)) {
        // Turned by the software renderer as a copy, many times faster than as triangles.
        SDL_SetTextureColorMod(tex->texture.get(), tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex->texture.get(), tint.a);
        const Vec2 centre = origin + ux * (tw / 2) + uy * (th / 2);
        const SDL_FRect dst{centre.x - tw / 2, centre.y - th / 2, tw, th};
        SDL_RenderCopyExF(renderer_, tex->texture.get(), nullptr, &dst, t.degrees, nullptr,
                          t.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        return;
    }
    const UV uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    SDL_SetTextureColorMod(tex->texture.get(), 255, 255, 255);  // the vertices carry the tint
    SDL_SetTextureAlphaMod(tex->texture.get(), 255);
    SDL_Vertex corner[4];
    for (int i = 0; i < 4; ++i) corner[i] = SDL_Vertex{{q[i].x, q[i].y}, tint, {uv[i].u, 1 - uv[i].v}};
    vertices_.assign({corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]});
    SetBlend(true);
    DrawTriangles(tex->texture.get());
}

}  // namespace engine::sdl
