/*
 * Queues scene loads and switches the world from one scene to the next, with the state held in one
 * SceneState behind S(). LoadScene and LoadSceneAsync append to the pending list; Update works on
 * the front entry until it may activate, so an asynchronous load that is held back also holds up
 * the loads behind it. Activate makes the switch, and LoadSceneNow calls it directly, past the
 * queue.
 */
#include "engine/SceneManager.h"

#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

namespace {

struct Pending {
    std::string name;
    AsyncOperationPtr op;  // null for a direct load
    int framesLeft = 0;
};

struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::string active;
    std::vector<Pending> pending;
    int asyncFrames = 3;
    Event<const std::string&> loaded;
    Event<const std::string&, const std::string&> changed;
};

SceneState& S() {
    static SceneState s;
    return s;
}

void Activate(World& world, const std::string& name) {
    auto& s = S();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) {
        Log::Error("[SceneManager] scene '" + name + "' is not registered");
        return;
    }
    std::string previous = s.active;
    // Old objects go first, while active still holds the old name, so their OnDestroy callbacks
    // see the scene they belonged to.
    world.ClearScene();
    s.active = name;
    {
        // The inner block closes the build scope before the events fire, so listeners normally
        // meet components that have already woken.
        World::BuildScope scope(world);
        it->second(world);
    }
    s.changed.Invoke(previous, name);
    s.loaded.Invoke(name);
}

}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }
bool SceneManager::Exists(const std::string& name) { return S().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) {
    if (!Exists(name)) {
        Log::Error("[SceneManager] scene '" + name + "' is not registered");
        return;
    }
    S().pending.push_back({name, nullptr, 0});
}

void SceneManager::LoadSceneNow(const std::string& name) {
    if (World* w = World::Current()) Activate(*w, name);
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name) {
    if (!Exists(name)) {
        Log::Error("[SceneManager] scene '" + name + "' is not registered");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    S().pending.push_back({name, op, S().asyncFrames});
    return op;
}

const std::string& SceneManager::activeSceneName() { return S().active; }
void SceneManager::SetAsyncLoadFrames(int frames) { S().asyncFrames = frames < 1 ? 1 : frames; }
Event<const std::string&>& SceneManager::sceneLoaded() { return S().loaded; }
Event<const std::string&, const std::string&>& SceneManager::activeSceneChanged() { return S().changed; }

void SceneManager::Update(World& world) {
    auto& s = S();
    if (s.pending.empty()) return;
    // One load at a time, in request order.
    Pending& p = s.pending.front();
    if (p.op) {
        if (p.framesLeft > 0) {
            --p.framesLeft;
            // With 3 frames, progress goes 0.3, 0.6, 0.9 over three updates, and the fourth update
            // activates.
            p.op->progress = 0.9f * (1.f - float(p.framesLeft) / float(s.asyncFrames));
            return;
        }
        if (!p.op->allowSceneActivation) {
            p.op->progress = 0.9f;
            return;
        }
    }
    // Copied and removed before activation, since a builder or listener may queue another load and
    // move the vector's elements.
    Pending done = p;
    s.pending.erase(s.pending.begin());
    Activate(world, done.name);
    if (done.op) {
        done.op->progress = 1;
        done.op->isDone = true;
        done.op->completed.Invoke();
    }
}

void SceneManager::Reset() {
    auto& s = S();
    s.builders.clear();
    s.pending.clear();
    s.active.clear();
    s.loaded.Clear();
    s.changed.Clear();
    s.asyncFrames = 3;
}

}  // namespace engine
