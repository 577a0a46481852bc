#pragma once
// Places the squares of a board container in creation order, row by row with x running fastest: child
// i goes to column i % 10, row i / 10, with row 0 at the bottom so that +y on the board is up on the
// screen (the direction a ship's drawing extends at rest). Children being destroyed do not count.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Kelvast {

class BoardLayout : public engine::Component {
public:
    float cellSize = 0.5f;     // world units between square centres
    engine::Vec2 origin{-2.25f, -2.25f};  // local position of square (0, 0)

    void Arrange();

protected:
    void LateUpdate() override;

private:
    int arrangedCount_ = -1;
    engine::Ref<engine::GameObject> first_;  // the first square placed, to notice a new set
};

}  // namespace Kelvast
