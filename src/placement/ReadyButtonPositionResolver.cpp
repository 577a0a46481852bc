/*
 * Sets the object's position once, in Start, so later changes of the layout do not move it.
 * LowerEdge reduces each rectangle to one world y and Start takes the midpoint: edges at 4 and -2
 * give -2 + 6 * 0.5 = 1.
 */
#include "placement/ReadyButtonPositionResolver.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace Kelvast {

float ReadyButtonPositionResolver::LowerEdge(const engine::GameObject& rect) {
    engine::Vec3 corners[4];
    rect.transform().GetWorldCorners(corners);
    // The mean of the four corners is the centre wherever the pivot lies. A rectangle 2 high at
    // world scale 1.5, centred on y 4, gives 4 - 3 / 2 = 2.5.
    const float centreY = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4.f;
    const float height = rect.transform().rect().height * rect.transform().lossyScale().y;
    return centreY - height / 2.f;
}

void ReadyButtonPositionResolver::Start() {
    const engine::GameObject* top = topReferenceRT.Get();
    const engine::GameObject* bottom = botReferenceRT.Get();
    if (!top || !bottom) {
        engine::Log::Warning("[ReadyButtonPositionResolver] WARNING: a reference rectangle is missing");
        return;
    }
    const float topEdge = LowerEdge(*top);
    const float bottomEdge = LowerEdge(*bottom);
    transform().SetPosition({0.f, bottomEdge + (topEdge - bottomEdge) * 0.5f, 0.f});
}

}  // namespace Kelvast
