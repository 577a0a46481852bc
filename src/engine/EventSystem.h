#pragma once
// Turns raw pointer input into pointer events on objects. At the start of each frame the queued raw
// events are handled in order: the object under the pointer (the topmost graphic that is a raycast
// target, overlays above the world) is found, and the event goes to the first object up its tree that
// has a component handling it. A press that moves farther than the drag threshold becomes a drag (when
// something handles dragging) and is then no longer a click.
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"

namespace engine {

class World;
class GameObject;

class EventSystem {
public:
    static float dragThreshold;  // logical pixels

    // Handles the queued input; installed as the world's BeginFrame hook by the engine.
    static void Process(World& world);
    // The topmost hit object at a screen point, or null.
    static GameObject* Raycast(World& world, Vec2 screen);
    static std::vector<GameObject*> RaycastAll(World& world, Vec2 screen);
    // Whether the pointer is over a UI graphic (an overlay canvas) right now.
    static bool IsPointerOverUI(World& world);

    // The selected object (a text field being edited).
    static GameObject* selected();
    static void SetSelected(GameObject* g);
    static void Reset();
};

}  // namespace engine
