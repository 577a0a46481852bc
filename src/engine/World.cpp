/*
 * Owns the tree of game objects and drives their components, routines and hooks through each
 * frame. Activate and Deactivate keep the wake and enable callbacks paired and feed the update
 * lists, which RunStarts merges and the update passes walk. Destroy only marks and queues;
 * FlushDestroyed deletes at the end of Frame through DestroyNow. Callbacks may create, disable or
 * destroy objects while a list is being walked, so removal is mostly done by clearing a flag or
 * pointer first and compacting later.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

namespace engine {

namespace {
// The most recently constructed world still alive; each world remembers the one before it in
// previous_, so worlds nest like a stack.
World* currentWorld = nullptr;

}  // namespace

World::World() : previous_(currentWorld) { currentWorld = this; }

World::~World() {
    // Clearing comes first so that OnDestroy callbacks can still reach this world through
    // Current().
    Clear();
    if (currentWorld == this) currentWorld = previous_;
}

World* World::Current() { return currentWorld; }

// Needs a live world, as the pointer is not checked; use Current() where there may be none.
World& World::Get() { return *currentWorld; }

// ---------------------------------------------------------------------------------------------------
// Objects

GameObject* World::Create(std::string name, GameObject* parent) {
    // The tree owns the object through raw pointers in children_ or roots_; DeleteTree frees it.
    auto* g = new GameObject(this, std::move(name));
    if (parent) {
        g->parent_ = parent;
        Transform::Changed();
        parent->children_.push_back(g);
    } else {
        roots_.push_back(g);
    }
    return g;
}

GameObject* World::CreateUI(std::string name, GameObject* parent) {
    GameObject* g = Create(std::move(name), parent);
    g->transform().SetIsRect(true);
    return g;
}

GameObject* World::Instantiate(const Template& tmpl, GameObject* parent) {
    if (!tmpl) {
        Log::Error("[World.Instantiate] empty template");
        return nullptr;
    }
    // While the scope is open Activate only queues components, so none wakes before the template
    // has finished building the whole object.
    BuildScope scope(*this);
    return tmpl(parent);
}

GameObject* World::Instantiate(const Template& tmpl, GameObject* parent, Vec3 worldPosition) {
    if (!tmpl) {
        Log::Error("[World.Instantiate] empty template");
        return nullptr;
    }
    BuildScope scope(*this);
    GameObject* g = tmpl(parent);
    // Still inside the build scope, so Awake already sees the final position.
    if (g) g->transform().SetPosition(worldPosition);
    return g;
}

void World::DetachRoot(GameObject* g) { std::erase(roots_, g); }
void World::AttachRoot(GameObject* g) { roots_.push_back(g); }

// Marks the whole subtree at once, which keeps its components from waking, starting or updating
// while deletion is still pending.
void World::MarkDestroying(GameObject* g) {
    g->destroying_ = true;
    for (auto& c : g->components_) c->destroying_ = true;
    for (GameObject* child : g->children_) MarkDestroying(child);
}

void World::Destroy(GameObject* object) {
    if (!object || object->IsDestroying()) return;
    MarkDestroying(object);
    // Held as a Ref because the object may be deleted by another route before the flush, for
    // example along with its parent.
    pendingDestroy_.push_back(Ref<Object>(object));
}

void World::Destroy(Component* component) {
    if (!component || component->IsDestroying()) return;
    component->destroying_ = true;
    pendingDestroy_.push_back(Ref<Object>(component));
}

void World::DestroyAfter(GameObject* object, float seconds) {
    if (!object) return;
    // The deadline is in game time, so a time scale of 0 postpones it indefinitely. It is checked
    // only in FlushDestroyed.
    timedDestroy_.push_back({object, Time::time() + seconds});
}

void World::CollectComponents(GameObject* g, std::vector<Component*>& out) {
    // An object's own components come before those of its children, so teardown callbacks run from
    // the parent downwards.
    for (auto& c : g->components_) out.push_back(c.get());
    for (GameObject* child : g->children_) CollectComponents(child, out);
}

// The caller must already have unlinked g from its parent or the root list, and removed its
// components from the update lists.
void World::DeleteTree(GameObject* g) {
    for (GameObject* child : g->children_) DeleteTree(child);
    g->children_.clear();
    g->components_.clear();
    delete g;
}

void World::DestroyNow(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        MarkDestroying(g);
        std::vector<Component*> comps;
        CollectComponents(g, comps);
        // The whole subtree is disabled before the first OnDestroy runs, so OnDisable can still
        // rely on sibling components that have not been torn down.
        for (Component* c : comps) Deactivate(c);
        for (Component* c : comps) {
            // OnDestroy is owed only to components that have woken, and the flag is set before the
            // call so that a nested destroy does not repeat it.
            if (c->awoken_ && !c->destroyCalled_) {
                c->destroyCalled_ = true;
                c->OnDestroy();
            }
        }
        // OnDestroy may have reparented or destroyed things; detach what is left of this object.
        if (g->parent_) {
            std::erase(g->parent_->children_, g);
            g->parent_ = nullptr;
            Transform::Changed();
        } else {
            DetachRoot(g);
        }
        // The update lists hold raw pointers, so the entries must go before the components are
        // freed.
        CompactUpdateList();
        DeleteTree(g);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        c->destroying_ = true;
        Deactivate(c);
        if (c->awoken_ && !c->destroyCalled_) {
            c->destroyCalled_ = true;
            c->OnDestroy();
        }
        CompactUpdateList();
        // The object's list owns the component, so erasing the entry is what deletes it.
        auto& list = c->gameObject_->components_;
        auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
        if (it != list.end()) list.erase(it);
    }
}

void World::DestroyImmediate(GameObject* object) {
    if (object) DestroyNow(object);
}

void World::FlushDestroyed() {
    if (!timedDestroy_.empty()) {
        double now = Time::time();
        // Entries not yet due move to the front and stay; at time 10, deadlines 9 and 10 fire
        // while 11 is kept.
        auto due = std::partition(timedDestroy_.begin(), timedDestroy_.end(),
                                  [now](const TimedDestroy& t) { return t.at > now; });
        std::vector<TimedDestroy> fire(due, timedDestroy_.end());
        timedDestroy_.erase(due, timedDestroy_.end());
        for (auto& t : fire) Destroy(t.object.Get());
    }
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<Object>> batch;
        // Swapped out because OnDestroy may call Destroy and append to the list during the loop. A
        // Ref comes back null if an earlier entry took its object along.
        batch.swap(pendingDestroy_);
        for (auto& ref : batch)
            if (Object* o = ref.Get()) DestroyNow(o);
    }
}

GameObject* World::FindByName(std::string_view name) const {
    // An explicit stack filled in reverse gives depth-first order with parents before children and
    // siblings in list order. An inactive or dying object hides its whole subtree.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeSelf() || g->IsDestroying()) continue;
        if (g->name() == name) return g;
        for (auto it = g->children().rbegin(); it != g->children().rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

void World::ClearScene() {
    // Collected first because DestroyNow edits roots_. Only roots are asked whether they are kept,
    // so children share the fate of their root.
    std::vector<GameObject*> doomed;
    for (GameObject* r : roots_)
        if (!r->keptOnLoad()) doomed.push_back(r);
    for (GameObject* r : doomed) DestroyNow(r);
}

void World::Clear() {
    while (!roots_.empty()) DestroyNow(roots_.back());
    // Whatever these lists still refer to was deleted with the roots, so the requests can simply
    // be dropped.
    pendingDestroy_.clear();
    timedDestroy_.clear();
    for (auto& e : routines_) DestroyEntry(e);
    routines_.clear();
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

// The order components wake and update in: by ExecutionOrder, then in the order they were added.
bool World::RunsBefore(const Component* a, const Component* b) {
    if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
    // Sequence numbers are handed out once each, so two different components do not tie and the
    // order stays stable.
    return a->sequence_ < b->sequence_;
}

void World::OnComponentAdded(Component* c) {
    // Numbered even when inactive, so a component woken later still takes its place by the time it
    // was added.
    c->sequence_ = nextSequence_++;
    if (c->gameObject_->activeInHierarchy()) Activate(c);
}

void World::EndBuild() {
    // Only the outermost scope wakes components, so nested Instantiate calls and scene builders
    // act as one build.
    if (--buildDepth_ > 0) return;
    while (!pendingAwake_.empty()) {
        std::vector<Ref<Component>> batch;
        // Awake may open a build scope of its own, whose EndBuild drains pendingAwake_; the swap
        // keeps this batch out of its reach.
        batch.swap(pendingAwake_);
        std::vector<Component*> live;
        for (auto& r : batch)
            if (Component* c = r.Get()) live.push_back(c);
        // Sorting covers the whole batch: a component with order -10 added last wakes before one
        // with order 0 added first.
        std::stable_sort(live.begin(), live.end(), RunsBefore);
        for (Component* c : live) Activate(c);
    }
}

// Brings a component as far towards enabled as its state allows. The flags make repeated calls
// harmless: Awake runs once in a lifetime, OnEnable once per enabling.
void World::Activate(Component* c) {
    if (c->IsDestroying()) return;
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(c);
        return;
    }
    if (!c->gameObject_->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component or switched its object off, in which case
        // OnEnable must not follow.
        if (c->IsDestroying() || !c->gameObject_->activeInHierarchy()) return;
    }
    if (c->enabled_ && !c->enabledCalled_) {
        // Set before OnEnable, so that a component disabling itself in there still gets its
        // matching OnDisable.
        c->enabledCalled_ = true;
        AddToUpdateList(c);
        c->OnEnable();
    }
}

void World::Deactivate(Component* c) {
    // OnDisable answers an earlier OnEnable only. Clearing the flag before the callback also ends
    // any re-entry here.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    if (c->inUpdateList_) {
        c->inUpdateList_ = false;
        // The list entry stays for now, since an update pass may be walking the list by index;
        // CompactUpdateList drops it later.
        updateListDirty_ = true;
    }
    StopRoutines(c);
    c->OnDisable();
}

void World::OnActiveChanged(GameObject* g, bool wasActive) {
    bool now = g->activeInHierarchy();
    // Switching an object under an inactive ancestor changes nothing in effect, so no callbacks
    // run.
    if (now == wasActive || g->IsDestroying()) return;
    // Only objects whose own flag is on change with their ancestor.
    std::vector<Component*> comps;
    std::vector<GameObject*> stack{g};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // The starting object is exempt because its own flag is the one that just changed. Below
        // it, a child that is off was inactive before and stays so, subtree included.
        if (o != g && !o->activeSelf()) continue;
        for (auto& c : o->components_) comps.push_back(c.get());
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    // Refs rather than raw pointers, as one component's callback may delete another further down
    // the list.
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        if (!c) continue;
        if (now) {
            Activate(c);
        } else {
            Deactivate(c);
        }
    }
}

void World::OnEnabledChanged(Component* c) {
    // Nothing to do yet on an inactive object: Activate reads enabled_ when the object becomes
    // active.
    if (!c->gameObject_->activeInHierarchy()) return;
    if (c->enabled_) {
        Activate(c);
    } else {
        Deactivate(c);
    }
}

void World::AddToUpdateList(Component* c) {
    if (c->inUpdateList_) return;
    c->inUpdateList_ = true;
    // Parked in added_ until the next MergeAdded, so a component enabled during the update pass
    // gets its first Update in the next frame, after its Start.
    added_.push_back(c);
}

void World::CompactUpdateList() {
    if (!updateListDirty_ && !phaseListsDirty_) return;
    updateListDirty_ = false;
    phaseListsDirty_ = false;
    std::erase_if(updateList_, [](Component* c) { return !c->inUpdateList_; });
    std::erase_if(added_, [](Component* c) { return !c->inUpdateList_; });
    std::erase_if(updaters_, [](Component* c) { return !c->inUpdateList_ || c->skipsUpdate_; });
    std::erase_if(lateUpdaters_, [](Component* c) { return !c->inUpdateList_ || c->skipsLateUpdate_; });
}

void World::MergeAdded() {
    if (added_.empty()) return;
    std::vector<Component*> batch;
    batch.swap(added_);
    for (Component* c : batch) {
        // Disabling and re-enabling before a merge can leave the same pointer in added_ twice; the
        // search below lets only the first one in.
        if (!c->inUpdateList_) continue;
        // A component re-enabled before the list was compacted may still be in it.
        if (std::find(updateList_.begin(), updateList_.end(), c) != updateList_.end()) continue;
        // Inserting at the upper bound keeps the list sorted without a full sort: with orders 0
        // and 5 present, a newer component of order 0 lands between them.
        updateList_.insert(std::upper_bound(updateList_.begin(), updateList_.end(), c, RunsBefore), c);
        if (!c->skipsUpdate_) updaters_.insert(std::upper_bound(updaters_.begin(), updaters_.end(), c, RunsBefore), c);
        if (!c->skipsLateUpdate_)
            lateUpdaters_.insert(std::upper_bound(lateUpdaters_.begin(), lateUpdaters_.end(), c, RunsBefore), c);
    }
}

void World::RunStarts() {
    CompactUpdateList();
    // Start may enable further components; they start in the same pass.
    for (int guard = 0; guard < 64 && !added_.empty(); ++guard) {
        // At most 64 rounds, so components that keep enabling others in Start cannot hang the
        // frame; what is left in added_ waits for the next frame.
        MergeAdded();
        for (size_t i = 0; i < updateList_.size(); ++i) {
            Component* c = updateList_[i];
            // started_ is not cleared on disable, so a component enabled again does not run Start
            // a second time.
            if (!c->inUpdateList_ || c->started_ || c->IsDestroying()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void World::RunUpdates() {
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        // The flags are checked again here because an earlier Update in this pass may have
        // disabled or destroyed this component without removing its entry.
        if (c->inUpdateList_ && c->started_ && !c->IsDestroying() && !c->skipsUpdate_) c->Update();
    }
}

void World::RunLateUpdates() {
    for (size_t i = 0; i < lateUpdaters_.size(); ++i) {
        Component* c = lateUpdaters_[i];
        if (c->inUpdateList_ && c->started_ && !c->IsDestroying() && !c->skipsLateUpdate_) c->LateUpdate();
    }
}

// ---------------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner || !owner->isActiveAndEnabled()) {
        Log::Warning("[Routine] cannot start a routine on an inactive or disabled component");
        return {};
    }
    uint64_t id = nextRoutineId_++;
    routines_.push_back({id, owner, routine.release()});
    // The routine runs at once, inside this call, up to its first suspension.
    ResumeEntry(routines_.size() - 1);
    // A routine that already finished or was stopped during that first run yields a handle with id
    // 0.
    return {IsRunning({id}) ? id : 0};
}

World::RoutineEntry* World::FindEntry(uint64_t id) {
    // Ids grow with the list, so search from the newest: a routine just started is found at once.
    for (auto it = routines_.rbegin(); it != routines_.rend(); ++it) {
        // An entry whose root is null has ended and counts as not found. The returned pointer
        // holds only until routines_ next changes.
        if (it->id == id) return it->root ? &*it : nullptr;
        if (it->id < id) break;
    }
    return nullptr;
}

void World::ResumeEntry(size_t index) {
    uint64_t id = routines_[index].id;
    Routine::Handle root = routines_[index].root;
    // While this is set, stop requests are only recorded, because a coroutine frame must not be
    // destroyed while it is executing.
    routines_[index].running = true;
    // With nested routines the innermost one is suspended, so its wait is cleared and it is the
    // one resumed.
    Routine::Handle leaf = Routine::Leaf(root);
    leaf.promise().wait = WaitKind::None;
    leaf.promise().predicate = nullptr;
    leaf.resume();
    RoutineEntry* e = FindEntry(id);  // the list may have grown while it ran
    if (!e) return;
    e->running = false;
    if (e->stopRequested || e->root.done()) DestroyEntry(*e);
    // Popping is allowed only outside a routine pass, which walks the list by index. Dead entries
    // elsewhere in the list stay until the next pass ends.
    if (routinePass_ == 0 && !routines_.back().root) routines_.pop_back();  // the usual case: it just ended
}

void World::DestroyEntry(RoutineEntry& e) {
    if (!e.root) return;
    // The entry is marked dead before the frame is destroyed, because destructors of its locals
    // may start or stop routines. That can also move the vector, so e is not touched after
    // destroy().
    Routine::Handle h = std::exchange(e.root, {});
    e.owner = nullptr;
    h.destroy();
}

void World::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    RoutineEntry* e = FindEntry(handle.id);
    if (!e) return;
    if (e->running) {
        e->stopRequested = true;  // destroyed once it suspends
    } else {
        DestroyEntry(*e);
    }
}

void World::StopRoutines(Component* owner) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        if (e.owner != owner || !e.root) continue;
        if (e.running) {
            // Reached when a routine disables its own component; ResumeEntry destroys it once it
            // suspends.
            e.stopRequested = true;
        } else {
            DestroyEntry(routines_[i]);  // a frame's destructors may start or stop routines
        }
    }
    // Dead entries are dropped after the next routine pass.
}

bool World::IsRunning(RoutineHandle handle) const {
    for (auto& e : routines_)
        if (e.id == handle.id && e.root && !e.stopRequested) return true;
    return false;
}

size_t World::RoutineCount() const {
    size_t n = 0;
    for (auto& e : routines_) n += e.root && !e.stopRequested;
    return n;
}

void World::RunRoutines(bool endOfFrame) {
    ++routinePass_;
    const int64_t frame = Time::frameCount();
    // Fixed at the start, so routines started during this pass are not visited until the next one.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        if (!routines_[i].root || routines_[i].running || routines_[i].stopRequested) continue;
        auto& p = Routine::Leaf(routines_[i].root).promise();
        bool ready = false;
        if (endOfFrame) {
            // This pass skips the waitFrame test, so an end-of-frame wait can finish in the frame
            // it began. One that waits again here is not revisited until the next frame's pass.
            ready = p.wait == WaitKind::EndOfFrame;
        } else if (frame > p.waitFrame) {
            switch (p.wait) {
                case WaitKind::None:
                case WaitKind::NextFrame: ready = true; break;
                case WaitKind::EndOfFrame: ready = false; break;
                // Game time stands still at time scale 0, while the real-time wait below keeps
                // advancing with each frame.
                case WaitKind::GameTime: ready = Time::time() >= p.until; break;
                case WaitKind::RealTime: ready = Time::realtimeSinceStartup() >= p.until; break;
                // With no predicate, Until never becomes ready, whereas While is ready straight
                // away.
                case WaitKind::Until: ready = p.predicate && p.predicate(); break;
                case WaitKind::While: ready = !p.predicate || !p.predicate(); break;
            }
        }
        // A predicate may have stopped this very routine.
        if (ready && i < routines_.size() && routines_[i].root && !routines_[i].stopRequested) ResumeEntry(i);
    }
    // Dead entries go only when the outermost pass ends, since removing them earlier would shift
    // the indices being walked.
    if (--routinePass_ == 0) std::erase_if(routines_, [](const RoutineEntry& r) { return !r.root; });
}

// ---------------------------------------------------------------------------------------------------
// Frame

int World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void World::RemoveFrameHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void World::RunHooks(FramePhase phase) {
    // Hooks added while this runs lie beyond the count and wait until their phase next comes
    // round.
    const size_t count = hooks_.size();
    for (size_t i = 0; i < count && i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        auto fn = hooks_[i].fn;  // a hook may add hooks
        fn();
    }
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void World::Frame(float unscaledDelta, const std::function<void()>& render) {
    // Time moves first, so every later phase of the frame sees the same delta and frame count.
    Time::BeginFrame(unscaledDelta);
    MainThread::RunPending();
    RunHooks(FramePhase::BeginFrame);
    // Starts come before updates, so a component has run Start before its first Update.
    RunStarts();
    RunUpdates();
    RunHooks(FramePhase::AfterUpdate);
    RunRoutines(false);
    RunHooks(FramePhase::AfterRoutines);
    RunLateUpdates();
    RunHooks(FramePhase::AfterLateUpdate);
    RunHooks(FramePhase::BeforeRender);
    if (render) render();
    RunRoutines(true);
    RunHooks(FramePhase::EndOfFrame);
    // Deletion waits until rendering and end-of-frame routines are done, so objects passed to
    // Destroy earlier in the frame stay in memory until here.
    FlushDestroyed();
    CompactUpdateList();
    RunHooks(FramePhase::AfterFlush);
}

}  // namespace engine
