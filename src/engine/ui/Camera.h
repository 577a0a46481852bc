#pragma once
// The orthographic camera through which the world is seen. World units, y up; the camera's position is
// the centre of the view and orthographicSize is half the view's height. Screen positions are logical
// canvas pixels (1080 x 1920, origin bottom-left).
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor = Color::Hex(0x0B2545);

    static Camera* main();

    float aspect() const;
    float HalfWidth() const { return orthographicSize * aspect(); }
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // Viewport: (0,0) bottom-left to (1,1) top-right.
    Vec3 ViewportToWorldPoint(Vec2 viewport) const;
    Vec2 WorldToViewportPoint(Vec3 world) const;
    float TopWorldY() const;
    float BottomWorldY() const;
    // Pixels per world unit on the logical canvas.
    float PixelsPerUnit() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
