/*
 * Turns the scene into a flat list of draw items and keeps the text measurer that layout uses. A
 * collector walks each root object and its children, passing a drawing context down by value, so
 * alpha, grey and clipping reach descendants but not siblings. Items go into layer 0, or into the
 * layer opened by the nearest sorting canvas above them. After the walk, layer 0 is sorted item by
 * item, then the layers are sorted as blocks and joined. The collector outlives a call, so a
 * collection must first reset its count and create layer 0.
 */
#include "engine/Render.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

struct Layer {
    bool world;
    int order;
    std::vector<DrawItem> items;
    std::vector<int> sorting;  // per item of the world layer: its graphic's sorting order
};

struct Collector {
    // The layers of this collection; the vectors of layers past `used` are those of earlier frames,
    // kept for their room (a frame's items are moved out of them).
    std::vector<Layer> layers;
    size_t used = 0;

    // Returns an index rather than a reference, since adding a layer may move the whole vector.
    size_t NewLayer(bool world, int order) {
        if (used == layers.size()) layers.emplace_back();
        Layer& l = layers[used];
        l.world = world, l.order = order;
        l.items.clear();
        l.sorting.clear();
        return used++;
    }

    void Visit(GameObject* g, DrawContext ctx, size_t layer) {
        if (!g->activeSelf() || g->IsDestroying()) return;
        unsigned roles = 0;
        bool masked = false, maskSeen = false;
        for (auto& c : g->components()) {
            const unsigned role = c->drawRole();
            if (role == Component::kDrawNone) continue;
            if (role == Component::kDrawMask) {
                // A mask being destroyed is passed over, but a disabled first mask still counts,
                // so a later enabled one does not clip. Hence this test comes before the general
                // check for enabled.
                if (!maskSeen && !c->IsDestroying()) maskSeen = true, masked = c->enabled();  // the first one counts
                continue;
            }
            if (!c->enabled()) continue;
            roles |= role;
            if (role == Component::kDrawVisualGroup) {
                auto* vg = static_cast<VisualGroup*>(c.get());
                // A group at 0.5 under another at 0.5 gives 0.25, or 0.5 when it ignores its
                // parents.
                ctx.alpha = vg->ignoreParentGroups ? vg->alpha : ctx.alpha * vg->alpha;
            } else if (role == Component::kDrawGrey) {
                ctx.grey = ctx.grey || static_cast<GreyEffect*>(c.get())->effectFactor > 0;
            } else if (role == Component::kDrawCanvas) {
                auto* canvas = static_cast<Canvas*>(c.get());
                // A nested canvas without its own sorting keeps adding to the layer it is in.
                if (canvas->isRootCanvas() || canvas->overrideSorting) {
                    bool world = canvas->isRootCanvas() ? canvas->renderMode == CanvasRenderMode::WorldSpace
                                                        : layers[layer].world;
                    layer = NewLayer(world, canvas->EffectiveSortingOrder());
                    ctx.worldSpace = world;
                }
            }
        }
        // Graphics wait for a second pass, so a group, grey effect or canvas later in the
        // component list still affects them.
        if (roles & Component::kDrawGraphic)
            for (auto& c : g->components())
                if (c->drawRole() == Component::kDrawGraphic && c->enabled()) {
                    auto* graphic = static_cast<Graphic*>(c.get());
                    graphic->Populate(layers[layer].items, ctx);
                    // A graphic may add several items or none; only the new entries get its order.
                    if (layer == 0) layers[0].sorting.resize(layers[0].items.size(), graphic->sortingOrder());
                }
        // Set after the object's own graphics, so the mask cuts only its descendants. A rotated
        // mask clips to its upright bounding box.
        if (masked) {
            Vec3 wc[4];
            g->transform().GetWorldCorners(wc);
            Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
            for (auto& w : wc) {
                Vec2 s = ctx.ToScreen(w);
                lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
                hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
            }
            if (ctx.clip) {
                lo = {std::max(lo.x, ctx.clip->x), std::max(lo.y, ctx.clip->y)};
                hi = {std::min(hi.x, ctx.clip->x + ctx.clip->width), std::min(hi.y, ctx.clip->y + ctx.clip->height)};
            }
            // Masks that do not overlap give an empty clip: with x from 0 to 100 inside 200 to
            // 300, lo is 200, hi is 100 and the width becomes 0, not -100.
            ctx.clip = Rect{lo.x, lo.y, std::max(0.f, hi.x - lo.x), std::max(0.f, hi.y - lo.y)};
        }
        for (GameObject* child : g->children()) Visit(child, ctx, layer);
    }
};

}  // namespace

DrawList CollectDrawList(World& world) {
    DrawList out;
    if (Camera* cam = Camera::main()) out.background = cam->backgroundColor;
    // One collector per thread, kept from frame to frame, so that its layers keep their room.
    thread_local Collector col;
    col.used = 0;
    col.NewLayer(true, 0);  // world objects outside canvases
    for (GameObject* root : world.roots()) {
        DrawContext ctx;
        ctx.worldSpace = true;
        col.Visit(root, ctx, 0);
    }
    // World graphics outside canvases are ordered by their sorting order, then by the tree (each
    // item's order looked up once).
    if (std::vector<DrawItem>& world = col.layers[0].items; world.size() > 1) {
        std::vector<std::pair<int, size_t>> order(world.size());
        bool sorted = true;
        const std::vector<int>& sorting = col.layers[0].sorting;
        for (size_t i = 0; i < world.size(); ++i) {
            order[i] = {i < sorting.size() ? sorting[i] : 0, i};
            sorted = sorted && (i == 0 || order[i - 1].first <= order[i].first);
        }
        if (!sorted) {
            // Orders 2, 0, 2 become the pairs (2,0), (0,1), (2,2) and draw items 1, 0, 2: equal
            // orders keep the tree's order.
            std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<DrawItem> ordered;
            ordered.reserve(world.size());
            for (const auto& o : order) ordered.push_back(std::move(world[o.second]));
            world = std::move(ordered);
        }
    }
    // The layers in drawing order (by index: the layers themselves stay where they are).
    std::vector<size_t> order(col.used);
    for (size_t i = 0; i < col.used; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](size_t ia, size_t ib) {
        const Layer &a = col.layers[ia], &b = col.layers[ib];
        // World layers come first whatever their order: overlay 1 is drawn after world 3.
        if (a.world != b.world) return a.world;
        return a.order < b.order;
    });
    size_t total = 0;
    for (size_t i : order) total += col.layers[i].items.size();
    out.items.reserve(total);
    for (size_t i : order)
        for (auto& item : col.layers[i].items) out.items.push_back(std::move(item));
    return out;
}

namespace {

class GuessingMeasurer final : public TextMeasurer {
public:
    Vec2 Measure(const std::vector<TextRun>& runs, float fontSize, float maxWidth, bool wrap, float lineSpacing,
                 const std::string&) override {
        const float charWidth = fontSize * 0.55f, lineHeight = fontSize * 1.2f * lineSpacing;
        float width = 0, line = 0;
        int lines = 1;
        for (auto& run : runs)
            for (char ch : run.text) {
                if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80) continue;  // UTF-8 continuation
                if (ch == '\n') {
                    width = std::max(width, line);
                    line = 0;
                    ++lines;
                    continue;
                }
                if (wrap && maxWidth > 0 && line + charWidth > maxWidth) {
                    width = std::max(width, line);
                    line = 0;
                    ++lines;
                }
                line += charWidth;
            }
        width = std::max(width, line);
        return {width, lines * lineHeight};
    }
};

std::shared_ptr<TextMeasurer>& MeasurerSlot() {
    static std::shared_ptr<TextMeasurer> m = std::make_shared<GuessingMeasurer>();
    return m;
}

}  // namespace

TextMeasurer& TextMeasurer::Current() { return *MeasurerSlot(); }

// The slot is never left empty, which lets Current dereference it unchecked. A replaced measurer
// dies here unless owned elsewhere, so references from Current should not be kept.
void TextMeasurer::Install(std::shared_ptr<TextMeasurer> measurer) {
    MeasurerSlot() = measurer ? std::move(measurer) : std::make_shared<GuessingMeasurer>();
}

}  // namespace engine
