/*
 * Measures and places UI rectangles in passes over one world. Components register themselves when
 * enabled; a pass collects the fitters and groups of its world, sorts them parents first, and
 * handles all widths before all heights. Measuring recurses upwards from the content: SizesOf asks
 * a group for its totals, and the group asks SizesOf for each child whose size it controls.
 * Placement goes the other way, each group writing its children's rectangles before deeper groups
 * read theirs. Results are cached per pass and axis, and a group's last placements are kept to
 * tell whether anything changed.
 */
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

// Enabled layout components, so that a pass need not search the whole tree for them.
struct Registry {
    std::vector<LayoutGroup*> groups;
    std::vector<ContentSizeFitter*> fitters;
    // Holds one entry per object: enabling a second component on the same object replaces the
    // first. OnDisable therefore erases an entry only if it still points to the component being
    // disabled.
    std::unordered_map<const GameObject*, LayoutElement*> elements;
    std::unordered_map<const GameObject*, LayoutGroup*> groupOf;
};
Registry& Reg() {
    static Registry r;
    return r;
}

LayoutElement* ElementOf(const GameObject* g) {
    auto& m = Reg().elements;
    auto it = m.find(g);
    return it == m.end() || it->second->IsDestroying() ? nullptr : it->second;
}

LayoutGroup* GroupOf(const GameObject* g) {
    auto& m = Reg().groupOf;
    auto it = m.find(g);
    return it == m.end() || it->second->IsDestroying() ? nullptr : it->second;
}

// Counts the object itself, so a root has depth 1 and a child is always deeper than its parent,
// which is what the sort in Run needs.
int Depth(const GameObject* g) {
    int d = 0;
    for (; g; g = g->parent()) ++d;
    return d;
}

void ApplyPlacement(const LayoutGroup::Placement& p, int axis) {
    GameObject* child = p.child.Get();
    if (!child) return;
    Transform& t = child->transform();
    // A child that keeps its size has it read here, before the anchors change. Once both anchors
    // meet in one point, sizeDelta is the whole size, so this value must be written back as the
    // delta.
    float size = p.setSize ? p.size : Get(t.size(), axis);
    // Anchored to the group's top-left corner on this axis.
    Vec2 amin = t.anchorMin(), amax = t.anchorMax(), delta = t.sizeDelta(), pos = t.anchoredPosition();
    Set(amin, axis, axis == 0 ? 0.f : 1.f);
    Set(amax, axis, axis == 0 ? 0.f : 1.f);
    Set(delta, axis, size);
    // The anchored position is that of the pivot, and y grows upwards while pos runs down. With
    // pos 10 and pivot 0.5, a width of 100 gives x = 60 and a height of 40 gives y = -30.
    float pivot = Get(t.pivot(), axis);
    Set(pos, axis, axis == 0 ? p.pos + size * pivot : -p.pos - size * (1 - pivot));
    t.SetAnchors(amin, amax);
    t.SetSizeDelta(delta);
    t.SetAnchoredPosition(pos);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Registration

void LayoutElement::OnEnable() { Reg().elements[gameObject()] = this; }
void LayoutElement::OnDisable() {
    if (auto it = Reg().elements.find(gameObject()); it != Reg().elements.end() && it->second == this)
        Reg().elements.erase(it);
}

void LayoutGroup::OnEnable() {
    Reg().groups.push_back(this);
    Reg().groupOf[gameObject()] = this;
    // Forgets the placements of an earlier enabled period, so the next pass writes them again even
    // if they come out the same.
    SetDirty();
}
void LayoutGroup::OnDisable() {
    std::erase(Reg().groups, this);
    if (auto it = Reg().groupOf.find(gameObject()); it != Reg().groupOf.end() && it->second == this)
        Reg().groupOf.erase(it);
}

void ContentSizeFitter::OnEnable() { Reg().fitters.push_back(this); }
void ContentSizeFitter::OnDisable() { std::erase(Reg().fitters, this); }

// ---------------------------------------------------------------------------------------------------
// LayoutGroup

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // Relies on the alignments being numbered in rows of three, left to right and top to bottom.
    // Index 5 gives 5 % 3 = 2, so 1.0 across, and 5 / 3 = 1, so 0.5 down.
    int index = static_cast<int>(childAlignment);
    return axis == 0 ? (index % 3) * 0.5f : (index / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Get(transform().size(), axis);
    // A size of 300 with padding 10 and 10 and content of 180 leaves 100; centred, the content
    // starts at 10 + 50 = 60. When the content is too large the surplus is negative, and any
    // alignment other than left or top moves the start back so that the overflow is shared or
    // falls on the near side.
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
        // A child whose size is not controlled can neither shrink nor grow, so its current size is
        // both its minimum and its preference, whatever its content asks for.
        s.min = s.preferred = Get(child->transform().size(), axis);
        s.flexible = 0;
    }
    // Applies to uncontrolled children too: their slot grows with the spare space, and the child
    // is then aligned inside it at its own size.
    if (expand) s.flexible = std::max(s.flexible, 1.f);
    return s;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateAlongAxis(int axis, LayoutPass& pass) {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    // A column is crossed by axis 0 and a row by axis 1. Across, the largest child decides the
    // size; along, the children add up.
    bool across = vertical_ != (axis == 1);  // the axis across the row or column
    LayoutSizes total{pad, pad, 0};
    const auto& children = pass.ChildrenOf(this);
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
        // The loop adds spacing after every child, including the last, so one is taken off. Three
        // children of 50 with spacing 10 and total padding 20 give 20 + 180 - 10 = 190.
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
    const auto& children = pass.ChildrenOf(this);
    if (across) {
        float inner = size - pad;
        for (GameObject* c : children) {
            LayoutSizes s = ChildSizes(c, axis, pass);
            // With size 200 and padding 20, a child preferring 100 gets 100 if it is not flexible
            // and 180 if it is; a minimum of 250 wins over both. The inner max keeps the upper
            // bound from dropping below the minimum, which std::clamp requires.
            float required = std::clamp(inner, s.min, s.flexible > 0 ? std::max(s.min, size) : s.preferred);
            float start = StartOffset(axis, required);
            if (control) {
                out.push_back({c, start, required, true});
            } else {
                float offset = (required - Get(c->transform().size(), axis)) * AlignmentOnAxis(axis);
                // The size is left at 0 because setSize is false and ApplyPlacement then uses the
                // child's own size.
                out.push_back({c, start + offset, 0, false});
            }
        }
        return;
    }
    LayoutSizes total = pass.TotalsOf(this);
    float pos = axis == 0 ? padding.left : padding.top;
    float perFlexible = 0;
    float surplus = size - total.preferred;
    if (surplus > 0) {
        // With nothing flexible to absorb the spare space, the children move as one block by the
        // alignment. The padding is taken out of the total because StartOffset adds it again.
        if (total.flexible == 0) {
            pos = StartOffset(axis, total.preferred - pad);
        } else {
            // Spare space is shared by weight: size 400 against a preferred total of 300, with
            // flexible sizes 1 and 3, gives 25 per unit, so the children gain 25 and 75.
            perFlexible = surplus / total.flexible;
        }
    }
    float minToPreferred = 0;
    // Short space shrinks all children by the same fraction of their range. Size 250 between a
    // minimum of 200 and a preference of 300 gives 0.5, so a child with 40 and 80 gets 60. Equal
    // totals skip the division by zero, and the factor 0 is then right because each child's
    // minimum equals its preference.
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
        // Advances by the slot, not by the child's own size, so an uncontrolled child doesn't
        // shift the ones after it.
        pos += childSize + spacing;
    }
}

// ---------------------------------------------------------------------------------------------------
// Grid

namespace {
// Rounds up, so a partly filled row still counts: 7 children in columns of 3 give 9 / 3 = 3 rows.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }
int CellsThatFit(float available, float cell, float spacing) {
    if (cell + spacing <= 0) return INT_MAX;
    // The last cell needs no spacing after it, so one spacing is added to the available length:
    // 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small tolerance keeps an exact
    // fit from losing a cell to float rounding. At least one cell is reported even when none fits.
    return std::max(1, static_cast<int>(std::floor((available + spacing + 0.001f) / (cell + spacing))));
}
}  // namespace

LayoutSizes GridLayoutGroup::CalculateAlongAxis(int axis, LayoutPass& pass) {
    int n = static_cast<int>(pass.ChildrenOf(this).size());
    int count = std::max(1, constraintCount);
    int minCells, preferredCells;
    if (axis == 0) {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = preferredCells = count;
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = preferredCells = CeilDiv(n, count);
        } else {
            minCells = 1;
            // Without a constraint the preferred width aims at a roughly square grid: 10 children
            // ask for 4 columns, while the minimum is a single column.
            preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
    } else {
        if (constraint == Constraint::FixedColumnCount) {
            minCells = CeilDiv(n, count);
        } else if (constraint == Constraint::FixedRowCount) {
            minCells = count;
        } else {
            // Reads the width already settled in the horizontal half of the pass. If 3 columns
            // fit, 7 children need 3 rows.
            int columns = CellsThatFit(transform().size().x - padding.horizontal(), cellSize.x, spacing.x);
            minCells = CeilDiv(n, columns);
        }
        preferredCells = minCells;
    }
    float cell = Get(cellSize, axis), space = Get(spacing, axis);
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    // Three cells of 100 with spacing 10 take 320 plus padding. With no cells the expression would
    // be minus one spacing, so it is held at 0 and just the padding remains.
    auto extent = [&](int cells) { return pad + std::max(0.f, (cell + space) * cells - space); };
    return {extent(minCells), extent(preferredCells), 0};
}

void GridLayoutGroup::PlaceAlongAxis(int axis, LayoutPass& pass, std::vector<Placement>& out) {
    const auto& children = pass.ChildrenOf(this);
    int n = static_cast<int>(children.size());
    // Also guards the clamps below, whose upper bound n must not be less than 1.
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
    // Uses the order of the Corner values: odd ones are on the right, and the last two at the
    // bottom.
    int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
    // Rows (or columns) as many as the children need, even when the rectangle is too small for them:
    // the grid then overflows from its start corner instead of folding cells onto each other.
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        // Capped at the number of children, so that alignment works on the cells in use: 2
        // children in a grid of 5 fixed columns are centred as a block 2 wide.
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
            // With 3 cells per row, child 4 lands in column 1 of row 1. A vertical start axis
            // swaps the two formulas.
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors the index for a right or bottom start corner, so an incomplete line stays next
        // to that corner. With 5 children in 3 columns from the upper right, the second row fills
        // columns 2 and 1 and leaves 0 empty.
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
    // Group, text and picture each raise the sizes to the largest request. Text and pictures raise
    // only the preferred size, so without a group or a layout element the minimum stays 0 and a
    // controlling group may shrink the object to nothing.
    if (auto* group = GroupOf(g)) {
        LayoutSizes gs = TotalsOf(group);
        s.min = std::max(s.min, gs.min);
        s.preferred = std::max(s.preferred, gs.preferred);
        s.flexible = std::max(s.flexible, gs.flexible);
    }
    for (auto& c : g->components()) {
        if (!Usable(c.get())) continue;
        if (auto* text = dynamic_cast<Text*>(c.get())) {
            s.preferred = std::max(s.preferred, axis_ == 0 ? text->preferredWidth() : text->preferredHeight());
        } else if (auto* image = dynamic_cast<Image*>(c.get()); image && image->sprite()) {
            s.preferred = std::max(s.preferred, Get(image->NativeSize(), axis_));
        }
    }
    // Must come after the content, because a layout element replaces the sizes found so far and
    // can also make them smaller.
    if (auto* le = ElementOf(g)) {
        float min = axis_ == 0 ? le->minWidth : le->minHeight;
        float preferred = axis_ == 0 ? le->preferredWidth : le->preferredHeight;
        float flexible = axis_ == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (min >= 0) s.min = min;
        if (preferred >= 0) s.preferred = preferred;
        if (flexible >= 0) s.flexible = flexible;
    }
    // Keeps preferred at or above the minimum, which the clamp and interpolation in PlaceAlongAxis
    // depend on. A minWidth of 120 on a text preferring 80 yields a preferred width of 120.
    s.preferred = std::max(s.preferred, s.min);
    memo_[g] = s;
    return s;
}

namespace {
// Starts at 1 because the stamps in a new group are 0 and must not match any pass.
uint64_t nextStamp = 1;
}  // namespace

// Each pass takes two numbers, one per axis, so its vertical stamp cannot equal the next pass's
// horizontal one.
LayoutPass::LayoutPass(World& world, bool force) : world_(world), force_(force), stamp_(nextStamp) { nextStamp += 2; }

LayoutSizes LayoutPass::TotalsOf(LayoutGroup* group) {
    uint64_t stamp = stamp_ + static_cast<uint64_t>(axis_);
    // Totals are kept on the group under a stamp for pass and axis, so a parent measuring this
    // group and the group placing its own children share one calculation.
    if (group->totalsStamp_[axis_] != stamp) {
        group->totals_[axis_] = group->CalculateAlongAxis(axis_, *this);
        group->totalsStamp_[axis_] = stamp;
    }
    return group->totals_[axis_];
}

const std::vector<GameObject*>& LayoutPass::ChildrenOf(const LayoutGroup* group) {
    auto* g = const_cast<LayoutGroup*>(group);
    // The list is stamped for the whole pass, not per axis: both axes place the same children, and
    // the returned reference stays usable while measuring recurses. A child activated after this
    // point is picked up by the next pass.
    if (g->childrenStamp_ != stamp_) {
        g->children_.clear();
        for (GameObject* c : g->gameObject()->children()) {
            if (!c->activeSelf() || c->IsDestroying() || !c->transform().isRect()) continue;
            if (auto* le = ElementOf(c); le && le->ignoreLayout) continue;
            g->children_.push_back(c);
        }
        g->childrenStamp_ = stamp_;
    }
    return g->children_;
}

void LayoutPass::Fit(ContentSizeFitter* fitter) {
    auto mode = axis_ == 0 ? fitter->horizontalFit : fitter->verticalFit;
    Transform& t = fitter->transform();
    if (mode == ContentSizeFitter::FitMode::Unconstrained || !t.isRect()) return;
    LayoutSizes s = SizesOf(fitter->gameObject());
    // For a stretched rectangle with size 280 and delta -20, the anchors give 300; wanting 150
    // sets the delta to -150. The minimum size is 0 for an object with just a text.
    float want = mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.preferred;
    Vec2 delta = t.sizeDelta();
    // sizeDelta is what the anchors do not give.
    Set(delta, axis_, want - (Get(t.size(), axis_) - Get(delta, axis_)));
    t.SetSizeDelta(delta);
}

void LayoutPass::Place(LayoutGroup* group) {
    if (!group->transform().isRect()) return;
    scratch_.clear();
    group->PlaceAlongAxis(axis_, *this, scratch_);
    auto& last = group->last_[axis_];
    // Compares the computed placements, not where the children are now. One differing entry makes
    // the group write all of its children again on this axis.
    if (force_ || scratch_ != last) {
        for (auto& p : scratch_) ApplyPlacement(p, axis_);
        // Swapping keeps both buffers' storage; the old list left in scratch_ is cleared by the
        // next call.
        last.swap(scratch_);
    }
}

void LayoutPass::Run() {
    // Parents first: a group sizes its children before their own fitters and groups run; on one
    // object the fitter runs before the group, which lays out within the fitted size.
    struct Work {
        int depth;
        int kind;  // 0 fitter, 1 group
        Component* c;
    };
    std::vector<Work> work;
    auto take = [&](Component* c, int kind) {
        // The registry is shared by all worlds, so components of other worlds are filtered out
        // here.
        if (&c->world() == &world_ && c->isActiveAndEnabled()) work.push_back({Depth(c->gameObject()), kind, c});
    };
    for (auto* f : Reg().fitters) take(f, 0);
    for (auto* g : Reg().groups) take(g, 1);
    std::stable_sort(work.begin(), work.end(), [](const Work& a, const Work& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.kind < b.kind;
    });
    // Work holds raw pointers, so each entry's Ref is checked just before use and an entry whose
    // Ref has become empty is skipped.
    std::vector<Ref<Component>> refs;
    refs.reserve(work.size());
    for (auto& w : work) refs.emplace_back(w.c);
    for (axis_ = 0; axis_ < 2; ++axis_) {
        // The memo is keyed by object alone; without clearing it, the vertical round would read
        // widths as heights.
        memo_.clear();
        for (size_t i = 0; i < work.size(); ++i) {
            if (!refs[i]) continue;
            if (work[i].kind == 0) {
                Fit(static_cast<ContentSizeFitter*>(work[i].c));
            } else {
                Place(static_cast<LayoutGroup*>(work[i].c));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------

int LayoutSystem::Install(World& world) {
    World* w = &world;
    return world.AddFrameHook(FramePhase::BeforeRender, [w] { Update(*w); });
}

// Runs at once instead of waiting for the next render, and writes every placement again even if
// unchanged, so children moved since the last pass return to their slots.
void LayoutSystem::ForceLayout(World& world) { LayoutPass(world, true).Run(); }

void LayoutSystem::Update(World& world) { LayoutPass(world, false).Run(); }

}  // namespace engine
