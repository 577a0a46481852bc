#include "engine/ui/UISpace.h"

#include "engine/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

bool IsSeenThroughCamera(const GameObject* g) {
    const Canvas* top = nullptr;
    for (; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>(); c && c->enabled()) top = c;
    return !top || top->renderMode == CanvasRenderMode::WorldSpace;
}

Vec3 ScreenToSpace(const GameObject* g, Vec2 screen) {
    if (IsSeenThroughCamera(g))
        if (Camera* cam = Camera::main()) return cam->ScreenToWorldPoint(screen);
    return Vec3(screen);
}

Vec2 SpaceToScreen(const GameObject* g, Vec3 world) {
    if (IsSeenThroughCamera(g))
        if (Camera* cam = Camera::main()) return cam->WorldToScreenPoint(world);
    return world.xy();
}

Vec2 ScreenToLocal(const Transform& t, Vec2 screen) {
    return t.InverseTransformPoint(ScreenToSpace(t.gameObject(), screen)).xy();
}

float ScreenScale(const Transform& t) {
    const GameObject* g = t.gameObject();
    Vec2 a = SpaceToScreen(g, t.TransformPoint({0, 0, 0}));
    Vec2 b = SpaceToScreen(g, t.TransformPoint({0, 1, 0}));
    return Vec2::Distance(a, b);
}

}  // namespace engine
