#include "engine/ui/UISpace.h"

#include "engine/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

bool IsSeenThroughCamera(const GameObject* g) {
    const Canvas* top = nullptr;
    // Canvases are known by their draw role: no typed lookup on every object up the tree.
    for (; g; g = g->parent())
        for (const auto& c : g->components())
            if (c->drawRole() == Component::kDrawCanvas && !c->IsDestroying()) {
                if (c->enabled()) top = static_cast<const Canvas*>(c.get());
                break;  // the first canvas of an object is the one GetComponent finds
            }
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
