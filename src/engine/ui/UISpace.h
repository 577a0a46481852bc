#pragma once
// Converting between screen points (logical canvas pixels) and the space an object lives in. Objects
// under an overlay canvas live in canvas pixels; objects under a world-space canvas, or under no canvas
// at all, are seen through the main camera.
#include "engine/Math.h"

namespace engine {

class GameObject;
class Transform;

// Whether the object is seen through the camera (decided by its topmost canvas, if any).
bool IsSeenThroughCamera(const GameObject* g);
// A screen point in the world coordinates of the object's space, and back.
Vec3 ScreenToSpace(const GameObject* g, Vec2 screen);
Vec2 SpaceToScreen(const GameObject* g, Vec3 world);
// A screen point in the local space of a transform (relative to its pivot).
Vec2 ScreenToLocal(const Transform& t, Vec2 screen);
// Screen pixels per local unit of a transform, measured along its local y axis.
float ScreenScale(const Transform& t);

}  // namespace engine
