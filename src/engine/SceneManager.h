#pragma once
// Scenes are builders registered by name. Loading a scene destroys every object not kept on load and
// runs the builder inside a build scope. A direct load happens at the end of the current frame; an
// asynchronous load reports progress over a few frames and can hold back its activation.
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"

namespace engine {

class World;

struct AsyncOperation {
    float progress = 0;  // 0..1; stops at 0.9 while activation is held back
    bool isDone = false;
    bool allowSceneActivation = true;
    std::string sceneName;
    Event<> completed;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

class SceneManager {
public:
    using Builder = std::function<void(World&)>;

    static void Register(const std::string& name, Builder builder);
    static bool Exists(const std::string& name);
    static void LoadScene(const std::string& name);  // at the end of this frame
    static void LoadSceneNow(const std::string& name);
    static AsyncOperationPtr LoadSceneAsync(const std::string& name);
    static const std::string& activeSceneName();

    // Frames an asynchronous load takes to reach 0.9 (the builders run at activation).
    static void SetAsyncLoadFrames(int frames);

    static Event<const std::string&>& sceneLoaded();
    // (previous scene name, new scene name)
    static Event<const std::string&, const std::string&>& activeSceneChanged();

    // Driven by the engine once per frame, after deferred destruction.
    static void Update(World& world);
    static void Reset();  // forgets registrations and pending loads (tests)
};

}  // namespace engine
