/*
 * Arrange sets the squares on the grid and remembers their count and first square; LateUpdate
 * compares these each frame and arranges again only on a change.
 */
#include "match/BoardLayout.h"

#include "engine/GameObject.h"

namespace Kelvast {

void BoardLayout::Arrange() {
    int i = 0;
    first_.Reset();
    for (engine::GameObject* child : gameObject()->children()) {
        if (child->IsDestroying()) continue;
        if (i == 0) first_ = child;
        // With the defaults, child 23 goes to column 3, row 2, at (-0.75, -1.25).
        const float x = origin.x + cellSize * static_cast<float>(i % 10);
        const float y = origin.y + cellSize * static_cast<float>(i / 10);
        engine::Vec3 p = child->transform().localPosition();
        child->transform().SetLocalPosition({x, y, p.z});
        ++i;
    }
    arrangedCount_ = i;
}

void BoardLayout::LateUpdate() {
    int live = 0;
    engine::GameObject* first = nullptr;
    for (engine::GameObject* child : gameObject()->children()) {
        if (child->IsDestroying()) continue;
        if (!first) first = child;
        ++live;
    }
    // The count alone would miss a set replaced by another of equal size.
    if (live != arrangedCount_ || first_.Get() != first) Arrange();
}

}  // namespace Kelvast
