/*
 * Places overlay canvases over the whole logical screen, resolves the sorting order of nested
 * ones, and combines VisualGroup settings up the hierarchy. Sorting and root checks look for a
 * Canvas on the ancestors, while the group queries share AllUp, which starts at the object itself.
 */
#include "engine/ui/Canvas.h"

#include "engine/Render.h"
#include "engine/World.h"

namespace engine {

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

int Canvas::EffectiveSortingOrder() const {
    // Otherwise the nearest ancestor canvas answers by the same rule, so the climb ends at the
    // first one that overrides sorting or is the root.
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) return c->EffectiveSortingOrder();
    return sortingOrder;
}

void Canvas::Awake() {
    // Nested and world-space canvases keep the transform they were given.
    if (renderMode != CanvasRenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
    Transform& t = transform();
    t.SetIsRect(true);
    t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t.SetPivot({0.5f, 0.5f});
    t.SetSizeDelta({kCanvasWidth, kCanvasHeight});
    t.SetLocalScale(1);
    t.SetLocalRotation(0);
    t.SetLocalPosition({kCanvasWidth / 2, kCanvasHeight / 2, 0});
}

Canvas* Canvas::CreateOverlay(World& world, const std::string& name, int sortingOrder) {
    GameObject* g = world.CreateUI(name);
    g->transform().SetSizeDelta({kCanvasWidth, kCanvasHeight});
    g->transform().SetLocalPosition({kCanvasWidth / 2, kCanvasHeight / 2, 0});
    auto* c = g->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
}

namespace {
// Calls f on each enabled group from g upwards and stops with false at the first refusal. A
// disabled group is skipped, its ignoreParentGroups included.
template <class F>
bool AllUp(const GameObject* g, F f) {
    for (; g; g = g->parent()) {
        auto* vg = g->GetComponent<VisualGroup>();
        if (vg && vg->enabled()) {
            if (!f(*vg)) return false;
            // Tested after f, so the group that cuts off its parents still counts itself.
            if (vg->ignoreParentGroups) return true;
        }
    }
    return true;
}
}  // namespace

float VisualGroup::EffectiveAlpha(const GameObject* g) {
    float a = 1;
    AllUp(g, [&](const VisualGroup& vg) {
        // Alpha 0.5 inside a group of 0.5 gives 0.25; with no groups the result stays 1.
        a *= vg.alpha;
        return true;
    });
    return a;
}

bool VisualGroup::EffectiveInteractable(const GameObject* g) {
    return AllUp(g, [](const VisualGroup& vg) { return vg.interactable; });
}

bool VisualGroup::EffectiveBlocksRaycasts(const GameObject* g) {
    return AllUp(g, [](const VisualGroup& vg) { return vg.blocksRaycasts; });
}

}  // namespace engine
