#pragma once
// Places the ready button, once when it starts, half way between the lower edges of two reference
// rectangles of the layout (world space): y = bottom + (top - bottom) * 0.5, where top and bottom are
// the lower edges of topReferenceRT and botReferenceRT, at world x 0.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Kelvast {

class ReadyButtonPositionResolver : public engine::Component {
public:
    engine::Ref<engine::GameObject> topReferenceRT;
    engine::Ref<engine::GameObject> botReferenceRT;

    // The lower edge of a rectangle in world space: its centre y minus half its height (the rectangle's
    // height times its world scale).
    static float LowerEdge(const engine::GameObject& rect);

protected:
    void Start() override;
};

}  // namespace Kelvast
