/*
 * Scene helpers that hold no state of their own, followed by three small components. The rectangle
 * helpers return origin plus size, not two corners.
 */
#include "framework/Utility.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/EventSystem.h"
#include "engine/Transform.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Orvanta {

void Utility::DestroyAllChildren(engine::GameObject* parent) {
    if (parent) parent->DestroyChildren();
}

// Corners (-4, -3) and (4, 3) give {-4, -3, 8, 6}; z is ignored.
engine::Rect Utility::CameraWorldRect(const engine::Camera& camera) {
    const engine::Vec3 a = camera.ViewportToWorldPoint({0, 0});
    const engine::Vec3 b = camera.ViewportToWorldPoint({1, 1});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// Size comes from the local rectangle, not from corner differences: 100 x 50 at scale 0.02 gives 2
// x 1.
engine::Rect Utility::ToWorldRect(const engine::Transform& rect) {
    engine::Vec3 corners[4];
    rect.GetWorldCorners(corners);
    const engine::Vec3 scale = rect.lossyScale();
    const engine::Rect local = rect.rect();
    return {corners[0].x, corners[0].y, local.width * scale.x, local.height * scale.y};
}

engine::GameObject* Utility::GetFirstInactiveChildren(engine::GameObject* parent) {
    if (!parent) return nullptr;
    for (engine::GameObject* child : parent->children())
        if (!child->activeSelf()) return child;
    return nullptr;
}

// Each hit is followed up through its parents, starting with itself, because the canvas may sit on
// an ancestor of the element hit.
bool Utility::IsOverGUI(engine::World& world, engine::Vec2 screenPoint) {
    for (engine::GameObject* g : engine::EventSystem::RaycastAll(world, screenPoint))
        for (engine::GameObject* p = g; p; p = p->parent())
            if (p->GetComponent<engine::Canvas>()) return true;
    return false;
}

// A count of 2 waits twice before the call; an empty fn is skipped.
engine::Routine Utility::CallAfterFrames(int frameCount, std::function<void()> fn) {
    for (int i = 0; i < frameCount; ++i) co_await engine::NextFrame();
    if (fn) fn();
}

void ActivateOnBuildTarget::Awake() {
    bool show = android;
    switch (target_) {
        case BuildTarget::Android:
        case BuildTarget::Desktop: show = android; break;
        case BuildTarget::IOS: show = iOS; break;
        case BuildTarget::WebGL: show = webGL; break;
    }
    gameObject()->SetActive(show);
}

void AppVersion::Start() {
    if (engine::Text* t = _version.Get()) t->SetText(engine::Application::version());
}

// Unscaled time keeps the figure independent of the time scale, and the dt test avoids dividing by
// zero. A frame of 0.02 s shows 50.
void FPS::Update() {
    engine::Text* t = _fps.Get();
    const float dt = engine::Time::unscaledDeltaTime();
    if (t && dt > 0) t->SetText(engine::Format("{0:0}", 1.f / dt));
}

}  // namespace Orvanta
