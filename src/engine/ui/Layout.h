#pragma once
// Layout containers. A layout group places its active children in sibling (creation) order; a content
// size fitter sizes its own rectangle to what its content prefers. Positions and sizes are valid after the
// next layout pass (LayoutSystem, run before every render). A group lays its children out again only
// when the result changes (a child added, activated or resized, the group resized, a setting changed), so
// an animation that moves a child is not undone by the next pass.
//
// Placed children are anchored to the group's top-left corner; "pos" below runs from the top-left
// corner inwards (right, and down).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace engine {

class LayoutPass;
class World;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// The sizes an element asks of a layout, on one axis.
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

// Overrides the sizes a child asks for (a negative value leaves that size to the child's content), or
// takes the child out of layout altogether.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class LayoutGroup : public Component {
public:
    Padding padding;
    TextAlign childAlignment = TextAlign::TopLeft;

    // Lays the children out at the next pass even if the result looks unchanged.
    void SetDirty() { last_[0].clear(), last_[1].clear(); }

    // Layout-pass side: the group's own sizes on an axis (0 horizontal, 1 vertical), and where its
    // children go on that axis.
    virtual LayoutSizes CalculateAlongAxis(int axis, LayoutPass& pass) = 0;
    struct Placement {
        Ref<GameObject> child;
        float pos = 0, size = 0;
        bool setSize = false;
        bool operator==(const Placement& o) const {
            return child == o.child && pos == o.pos && size == o.size && setSize == o.setSize;
        }
    };
    virtual void PlaceAlongAxis(int axis, LayoutPass& pass, std::vector<Placement>& out) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    float AlignmentOnAxis(int axis) const;
    // Where content of the given size (without padding) starts on an axis, by the child alignment.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;

private:
    friend class LayoutPass;
    std::vector<Placement> last_[2];
    // Per-pass caches, valid while their stamps match the running pass.
    uint64_t childrenStamp_ = 0, totalsStamp_[2] = {0, 0};
    std::vector<GameObject*> children_;
    LayoutSizes totals_[2];
};

// A row or a column, with control flags: a group that controls a child's size gives it its
// preferred size (or between its minimum and preferred when space is short, plus a share of the extra
// space by flexible size); force-expand gives every child a flexible size of at least 1.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    LayoutSizes CalculateAlongAxis(int axis, LayoutPass& pass) override;
    void PlaceAlongAxis(int axis, LayoutPass& pass, std::vector<Placement>& out) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    LayoutSizes ChildSizes(GameObject* child, int axis, LayoutPass& pass) const;
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size in rows and columns. Children are placed from the start corner along the start
// axis; every child is given the cell size.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    LayoutSizes CalculateAlongAxis(int axis, LayoutPass& pass) override;
    void PlaceAlongAxis(int axis, LayoutPass& pass, std::vector<Placement>& out) override;
};

// Sizes its own rectangle, per axis, to the minimum or preferred size of its content (a layout group
// or a text on the same object).
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// One pass of layout over a world, one axis at a time (widths first: heights of wrapped text and of
// flexible grids depend on them). Only objects with an enabled group or fitter are visited, parents
// before children; sizes asked of each object are worked out once per axis.
class LayoutPass {
public:
    LayoutPass(World& world, bool force);
    void Run();
    // What an object asks of a layout on the pass's axis (its group, text, picture, layout element).
    LayoutSizes SizesOf(GameObject* g);
    // A group's own totals on the axis, and its children taking part (active, not ignoring layout).
    LayoutSizes TotalsOf(LayoutGroup* group);
    const std::vector<GameObject*>& ChildrenOf(const LayoutGroup* group);
    int axis() const { return axis_; }

private:
    void Fit(ContentSizeFitter* fitter);
    void Place(LayoutGroup* group);
    World& world_;
    bool force_;
    int axis_ = 0;
    uint64_t stamp_;  // this pass, and this pass's axis (stamp_ + axis)
    std::unordered_map<const GameObject*, LayoutSizes> memo_;
    std::vector<LayoutGroup::Placement> scratch_;
};

}  // namespace engine
