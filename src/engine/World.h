#pragma once
// The world owns every game object of the running application and drives the component life cycle,
// the per-frame updates, routines and deferred destruction. One world is current at a time
// (World::Current()); tests make their own.
//
// Build scopes: while a BuildScope is open, new components are not awoken. When the outermost scope
// closes, every queued component is awoken and enabled in execution order (then creation order), so a
// scene builder or a template can create objects, add components and set their fields first.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace engine {

// Builds an object tree under the given parent and returns its root. Instantiating a template puts a
// fresh copy under a parent.
using Template = std::function<GameObject*(GameObject* parent)>;

// Where systems hook into a frame, in frame order:
//   BeginFrame (input) -> Start/Update -> AfterUpdate -> routines -> AfterRoutines (tweens) -> LateUpdate
//   -> AfterLateUpdate -> BeforeRender (layout) -> render -> end-of-frame routines -> EndOfFrame
//   -> deferred destruction -> AfterFlush (scene changes)
enum class FramePhase { BeginFrame, AfterUpdate, AfterRoutines, AfterLateUpdate, BeforeRender, EndOfFrame, AfterFlush };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    static World& Get();  // Current(), which must exist

    // Objects.
    GameObject* Create(std::string name, GameObject* parent = nullptr);
    // A UI object: its transform is a rectangle.
    GameObject* CreateUI(std::string name, GameObject* parent = nullptr);
    GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
    GameObject* Instantiate(const Template& tmpl, GameObject* parent, Vec3 worldPosition);
    // Deferred to the end of the frame: OnDisable, OnDestroy, then the object is deleted.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyAfter(GameObject* object, float seconds);  // game time
    // Immediately, for teardown (scene changes).
    void DestroyImmediate(GameObject* object);
    const std::vector<GameObject*>& roots() const { return roots_; }

    // Finding.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    GameObject* FindByName(std::string_view name) const;  // first active object with that name

    // Build scopes.
    class BuildScope {
    public:
        explicit BuildScope(World& w) : world_(w) { ++world_.buildDepth_; }
        ~BuildScope() { world_.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& world_;
    };

    // Routines.
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RoutineCount() const;

    // One whole frame; render (if given) draws between BeforeRender and the end-of-frame routines.
    void Frame(float unscaledDelta, const std::function<void()>& render = {});
    void RunStarts();
    void RunUpdates();
    void RunRoutines(bool endOfFrame);
    void RunLateUpdates();
    void FlushDestroyed();

    // Systems (tweens, layout, particles, audio) hook into the frame.
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);
    void RunHooks(FramePhase phase);

    // Everything not kept on load is destroyed now.
    void ClearScene();
    // Destroys everything.
    void Clear();

    // Life-cycle plumbing used by GameObject and Component.
    void OnComponentAdded(Component* c);
    void OnActiveChanged(GameObject* g, bool wasActive);
    void OnEnabledChanged(Component* c);
    void DetachRoot(GameObject* g);
    void AttachRoot(GameObject* g);

private:
    void EndBuild();
    void Activate(Component* c);
    void Deactivate(Component* c);
    void CollectComponents(GameObject* g, std::vector<Component*>& out);
    void DeleteTree(GameObject* g);
    void DestroyNow(Object* o);
    void AddToUpdateList(Component* c);
    template <class T>
    void Collect(GameObject* g, std::vector<T*>& out, bool includeInactive) const;

    std::vector<GameObject*> roots_;  // owned: deleted with their subtrees
    int buildDepth_ = 0;
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<Component*> updateList_;  // sorted by (ExecutionOrder, sequence)
    std::vector<Component*> added_;       // enabled since the last merge
    // The part of updateList_ that has an Update, and a LateUpdate, of its own (same order).
    std::vector<Component*> updaters_, lateUpdaters_;
    bool phaseListsDirty_ = false;  // a component turned out to have no Update or LateUpdate
    friend class Component;
    void MergeAdded();
    static bool RunsBefore(const Component* a, const Component* b);
    void CompactUpdateList();
    void MarkDestroying(GameObject* g);
    std::vector<Ref<Object>> pendingDestroy_;
    struct TimedDestroy {
        Ref<GameObject> object;
        double at;
    };
    std::vector<TimedDestroy> timedDestroy_;
    uint64_t nextSequence_ = 1;
    bool updateListDirty_ = false;

    struct RoutineEntry {
        uint64_t id;
        Component* owner;
        Routine::Handle root;
        bool running = false;
        bool stopRequested = false;
    };
    std::vector<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;
    int routinePass_ = 0;
    void ResumeEntry(size_t index);
    void DestroyEntry(RoutineEntry& e);
    RoutineEntry* FindEntry(uint64_t id);

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    World* previous_;
};

template <class T>
void World::Collect(GameObject* g, std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !g->activeSelf()) return;
    if (g->IsDestroying()) return;
    for (auto& c : g->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    for (GameObject* child : g->children()) Collect(child, out, includeInactive);
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* r : roots_) Collect(r, out, includeInactive);
    return out;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
