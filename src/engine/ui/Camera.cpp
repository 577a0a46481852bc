/*
 * Maps between world units and logical canvas pixels for a view centred on the camera's position.
 * Enabled cameras share one list that OnEnable and OnDisable maintain and main() reads. Viewport
 * conversions go through the screen ones, and both directions use the scale from PixelsPerUnit.
 */
#include "engine/ui/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Render.h"

namespace engine {

namespace {
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cams;
    return cams;
}
}  // namespace

// The camera enabled longest ago among those still enabled; re-enabling one moves it to the back.
Camera* Camera::main() { return Enabled().empty() ? nullptr : Enabled().front(); }

void Camera::OnEnable() { Enabled().push_back(this); }
void Camera::OnDisable() { std::erase(Enabled(), this); }

float Camera::aspect() const { return kCanvasWidth / kCanvasHeight; }

// At the default size of 5 this gives 1920 / 10 = 192; orthographicSize must not be 0.
float Camera::PixelsPerUnit() const { return kCanvasHeight / (2 * orthographicSize); }

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 c = transform().position();
    float ppu = PixelsPerUnit();
    return {(world.x - c.x) * ppu + kCanvasWidth / 2, (world.y - c.y) * ppu + kCanvasHeight / 2};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec3 c = transform().position();
    float ppu = PixelsPerUnit();
    return {(screen.x - kCanvasWidth / 2) / ppu + c.x, (screen.y - kCanvasHeight / 2) / ppu + c.y, 0};
}

Vec3 Camera::ViewportToWorldPoint(Vec2 v) const { return ScreenToWorldPoint({v.x * kCanvasWidth, v.y * kCanvasHeight}); }

Vec2 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec2 s = WorldToScreenPoint(world);
    return {s.x / kCanvasWidth, s.y / kCanvasHeight};
}

float Camera::TopWorldY() const { return transform().position().y + orthographicSize; }
float Camera::BottomWorldY() const { return transform().position().y - orthographicSize; }

}  // namespace engine
