#pragma once
// Small static helpers of the framework, and a few self-contained scene components:
//   ActivateOnBuildTarget  shows its object only on the platforms it is meant for (before anything else)
//   AppVersion             writes the app's version into its text
//   FPS                    writes the frame rate into its text every frame
#include <array>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"

namespace engine {
class Camera;
class GameObject;
class Text;
class Transform;
class World;
}  // namespace engine

namespace Orvanta {

class Utility {
public:
    static void DestroyAllChildren(engine::GameObject* parent);
    // What the camera sees, in world units: from the world point of viewport (0, 0) to that of (1, 1).
    static engine::Rect CameraWorldRect(const engine::Camera& camera);
    // A laid-out rectangle in world units: origin at its first world corner, size = local size x scale.
    static engine::Rect ToWorldRect(const engine::Transform& rect);
    // The first child (in child order) whose object is inactive, or null.
    static engine::GameObject* GetFirstInactiveChildren(engine::GameObject* parent);
    // Whether an interface element (anything on a canvas that takes touches) is under a screen point.
    static bool IsOverGUI(engine::World& world, engine::Vec2 screenPoint);

    // Fisher-Yates over the engine's random source: every order equally likely, the same order for the
    // same seed. Reorders in place and returns what it was given.
    template <class T>
    static std::span<T> Shuffle(std::span<T> items) {
        const int n = static_cast<int>(items.size());
        for (int i = 0; i + 1 < n; ++i) {
            const int j = engine::Random::Range(i, n);
            using std::swap;
            swap(items[i], items[j]);
        }
        return items;
    }
    template <class T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        Shuffle(std::span<T>(list));
        return list;
    }
    template <class T, size_t N>
    static std::array<T, N>& Shuffle(std::array<T, N>& array) {
        Shuffle(std::span<T>(array));
        return array;
    }

    // A routine that calls fn after frameCount frames (in its first step when frameCount <= 0).
    static engine::Routine CallAfterFrames(int frameCount, std::function<void()> fn);
};

enum class BuildTarget { Android, IOS, WebGL, Desktop };

class ActivateOnBuildTarget : public engine::Component {
public:
    bool android = false;
    bool iOS = false;
    bool webGL = false;
    // The desktop build shows the object as an Android build would (the platform the game is made for).
    static BuildTarget Current() { return target_; }
    static void SetCurrent(BuildTarget target) { target_ = target; }  // tests

    int ExecutionOrder() const override { return -10000; }

protected:
    void Awake() override;

private:
    static inline BuildTarget target_ = BuildTarget::Desktop;
};

class AppVersion : public engine::Component {
public:
    engine::Ref<engine::Text> _version;

protected:
    void Start() override;
};

class FPS : public engine::Component {
public:
    engine::Ref<engine::Text> _fps;

protected:
    void Update() override;
};

}  // namespace Orvanta
