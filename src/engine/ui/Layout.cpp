#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutSystem.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

float Get(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Set(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

bool Usable(const Component* c) { return c && c->enabled() && !c->IsDestroying(); }

void ApplyPlacement(const LayoutGroup::Placement& p, int axis) {
    GameObject* child = p.child.Get();
    if (!child) return;
    Transform& t = child->transform();
    float size = p.setSize ? p.size : Get(t.size(), axis);
    // Anchored to the group's top-left corner on this axis.
    Vec2 amin = t.anchorMin(), amax = t.anchorMax(), delta = t.sizeDelta(), pos = t.anchoredPosition();
    Set(amin, axis, axis == 0 ? 0.f : 1.f);
    Set(amax, axis, axis == 0 ? 0.f : 1.f);
    Set(delta, axis, size);
    float pivot = Get(t.pivot(), axis);
    Set(pos, axis, axis == 0 ? p.pos + size * pivot : -p.pos - size * (1 - pivot));
    t.SetAnchors(amin, amax);
    t.SetSizeDelta(delta);
    t.SetAnchoredPosition(pos);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// LayoutGroup

std::vector<GameObject*> LayoutGroup::LayoutChildren() const {
    std::vector<GameObject*> out;
    for (GameObject* c : gameObject()->children()) {
        if (!c->activeSelf() || c->IsDestroying() || !c->transform().isRect()) continue;
        if (auto* le = c->GetComponent<LayoutElement>(); Usable(le) && le->ignoreLayout) continue;
        out.push_back(c);
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    int index = static_cast<int>(childAlignment);
    return axis == 0 ? (index % 3) * 0.5f : (index / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Get(transform().size(), axis);
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// ---------------------------------------------------------------------------------------------------
// Rows and columns

LayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(GameObject* child, int axis, LayoutPass& pass) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    LayoutSizes s;
    if (control) {
        s = pass.SizesOf(child);
    } else {
        s.min = s.preferred = Get(child->transform().size(), axis);
        s.flexible = 0;
    }
    if (expand) s.flexible = std::max(s.flexible, 1.f);
    return s;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateAlongAxis(int axis, LayoutPass& pass) {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    bool across = vertical_ != (axis == 1);  // the axis across the row or column
    LayoutSizes total{pad, pad, 0};
    auto children = LayoutChildren();
    for (GameObject* c : children) {
        LayoutSizes s = ChildSizes(c, axis, pass);
        if (across) {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    if (!across && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalOrVerticalLayoutGroup::PlaceAlongAxis(int axis, LayoutPass& pass, std::vector<Placement>& out) {
    float size = Get(transform().size(), axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool across = vertical_ != (axis == 1);
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    auto children = LayoutChildren();
    if (across) {
        float inner = size - pad;
        for (GameObject* c : children) {
            LayoutSizes s = ChildSizes(c, axis, pass);
            float required = std::clamp(inner, s.min, s.flexible > 0 ? std::max(s.min, size) : s.preferred);
            float start = StartOffset(axis, required);
            if (control) {
                out.push_back({c, start, required, true});
            } else {
                float offset = (required - Get(c->transform().size(), axis)) * AlignmentOnAxis(axis);
                out.push_back({c, start + offset, 0, false});
            }
        }
        return;
    }
    LayoutSizes total = CalculateAlongAxis(axis, pass);
    float pos = axis == 0 ? padding.left : padding.top;
    float perFlexible = 0;
    float surplus = size - total.preferred;
    if (surplus > 0) {
        if (total.flexible == 0) {
            pos = StartOffset(axis, total.preferred - pad);
        } else {
            perFlexible = surplus / total.flexible;
        }
    }
    float minToPreferred = 0;
    if (total.min != total.preferred) minToPreferred = Clamp01((size - total.min) / (total.preferred - total.min));
    for (GameObject* c : children) {
        LayoutSizes s = ChildSizes(c, axis, pass);
        float childSize = Lerp(s.min, s.preferred, minToPreferred) + s.flexible * perFlexible;
        if (control) {
            out.push_back({c, pos, childSize, true});
        } else {
            float offset = (childSize - Get(c->transform().size(), axis)) * AlignmentOnAxis(axis);
            out.push_back({c, pos + offset, 0, false});
        }
        pos += childSize + spacing;
    }
}

// ---------------------------------------------------------------------------------------------------
// Grid

namespace {
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }
int CellsThatFit(float available, float cell, float spacing) {
    if (cell + spacing <= 0) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((available + spacing + 0.001f) / (cell + spacing))));
}
}  // namespace

LayoutSizes GridLayoutGroup::CalculateAlongAxis(int axis, LayoutPass&) {
    int n = static_cast<int>(LayoutChildren().size());
    int count = std::max(1, constraintCount);
    int minCells, preferredCells;
    if (axis == 0) {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = preferredCells = count;
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = preferredCells = CeilDiv(n, count);
        } else {
            minCells = 1;
            preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
    } else {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = CeilDiv(n, count);
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = count;
        } else {
            int columns = CellsThatFit(transform().size().x - padding.horizontal(), cellSize.x, spacing.x);
            minCells = CeilDiv(n, columns);
        }
        preferredCells = minCells;
    }
    float cell = Get(cellSize, axis), space = Get(spacing, axis);
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    auto extent = [&](int cells) { return pad + std::max(0.f, (cell + space) * cells - space); };
    return {extent(minCells), extent(preferredCells), 0};
}

void GridLayoutGroup::PlaceAlongAxis(int axis, LayoutPass&, std::vector<Placement>& out) {
    auto children = LayoutChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    Vec2 size = transform().size();
    int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        cellsX = CeilDiv(n, cellsY);
    } else {
        cellsX = CellsThatFit(size.x - padding.horizontal(), cellSize.x, spacing.x);
        cellsY = CellsThatFit(size.y - padding.vertical(), cellSize.y, spacing.y);
    }
    int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
    // Rows (or columns) as many as the children need, even when the rectangle is too small for them:
    // the grid then overflows from its start corner instead of folding cells onto each other.
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = std::clamp(cellsX, 1, n);
        actualX = perMainAxis;
        actualY = CeilDiv(n, perMainAxis);
    } else {
        perMainAxis = std::clamp(cellsY, 1, n);
        actualY = perMainAxis;
        actualX = CeilDiv(n, perMainAxis);
    }
    float cell = Get(cellSize, axis), space = Get(spacing, axis);
    int actual = axis == 0 ? actualX : actualY;
    float start = StartOffset(axis, actual * cell + (actual - 1) * space);
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        int index = axis == 0 ? x : y;
        out.push_back({children[i], start + (cell + space) * index, cell, true});
    }
}

// ---------------------------------------------------------------------------------------------------
// The pass

LayoutSizes LayoutPass::SizesOf(GameObject* g) {
    if (auto it = memo_.find(g); it != memo_.end()) return it->second;
    LayoutSizes s;
    if (auto* group = g->GetComponent<LayoutGroup>(); Usable(group)) {
        LayoutSizes gs = group->CalculateAlongAxis(axis_, *this);
        s.min = std::max(s.min, gs.min);
        s.preferred = std::max(s.preferred, gs.preferred);
        s.flexible = std::max(s.flexible, gs.flexible);
    }
    if (auto* text = g->GetComponent<Text>(); Usable(text))
        s.preferred = std::max(s.preferred, axis_ == 0 ? text->preferredWidth() : text->preferredHeight());
    if (auto* image = g->GetComponent<Image>(); Usable(image) && image->sprite())
        s.preferred = std::max(s.preferred, Get(image->NativeSize(), axis_));
    if (auto* le = g->GetComponent<LayoutElement>(); Usable(le)) {
        float min = axis_ == 0 ? le->minWidth : le->minHeight;
        float preferred = axis_ == 0 ? le->preferredWidth : le->preferredHeight;
        float flexible = axis_ == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (min >= 0) s.min = min;
        if (preferred >= 0) s.preferred = preferred;
        if (flexible >= 0) s.flexible = flexible;
    }
    s.preferred = std::max(s.preferred, s.min);
    memo_[g] = s;
    return s;
}

void LayoutPass::Visit(GameObject* g) {
    if (!g->activeSelf() || g->IsDestroying()) return;
    Transform& t = g->transform();
    if (t.isRect()) {
        if (auto* fitter = g->GetComponent<ContentSizeFitter>(); Usable(fitter)) {
            auto mode = axis_ == 0 ? fitter->horizontalFit : fitter->verticalFit;
            if (mode != ContentSizeFitter::FitMode::Unconstrained) {
                LayoutSizes s = SizesOf(g);
                float want = mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.preferred;
                Vec2 delta = t.sizeDelta();
                // sizeDelta is what the anchors do not give.
                Set(delta, axis_, want - (Get(t.size(), axis_) - Get(delta, axis_)));
                t.SetSizeDelta(delta);
            }
        }
        if (auto* group = g->GetComponent<LayoutGroup>(); Usable(group)) {
            std::vector<LayoutGroup::Placement> placements;
            group->PlaceAlongAxis(axis_, *this, placements);
            auto& last = group->last_[axis_];
            if (force_ || placements != last) {
                for (auto& p : placements) ApplyPlacement(p, axis_);
                last = std::move(placements);
            }
        }
    }
    for (GameObject* child : g->children()) Visit(child);
}

void LayoutPass::Run() {
    for (axis_ = 0; axis_ < 2; ++axis_) {
        memo_.clear();
        std::vector<GameObject*> roots = world_.roots();
        for (GameObject* r : roots) Visit(r);
    }
}

// ---------------------------------------------------------------------------------------------------

int LayoutSystem::Install(World& world) {
    World* w = &world;
    return world.AddFrameHook(FramePhase::BeforeRender, [w] { Update(*w); });
}

void LayoutSystem::ForceLayout(World& world) { LayoutPass(world, true).Run(); }

void LayoutSystem::Update(World& world) { LayoutPass(world, false).Run(); }

}  // namespace engine
