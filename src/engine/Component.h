#pragma once
// Behaviour attached to a game object. Life cycle, in order:
//   Awake      once, when the object is first active in the hierarchy (after a build scope closes,
//              so fields set by the scene builder are in place)
//   OnEnable   each time the component becomes enabled and its object active
//   Start      once, before the first Update
//   Update / LateUpdate   every frame while enabled and active
//   OnDisable  each time it stops being enabled/active, and before OnDestroy
//   OnDestroy  once, when destroyed (deferred to the end of the frame)
// Disabling or destroying a component stops its routines.
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct PointerEventData;

// Which pointer events a component receives (hit-testing finds the first object up the tree that
// handles the event).
enum PointerEvents : unsigned {
    kPointerNone = 0,
    kPointerDown = 1 << 0,
    kPointerUp = 1 << 1,
    kPointerClick = 1 << 2,
    kPointerBeginDrag = 1 << 3,
    kPointerDrag = 1 << 4,
    kPointerEndDrag = 1 << 5,
    kPointerEnter = 1 << 6,
    kPointerExit = 1 << 7,
    kPointerScroll = 1 << 8,
};

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, object active in hierarchy, awoken and not being destroyed.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines owned by this component; they stop when it is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // What the draw-list collector looks for, known without a type test on every component every frame.
    enum DrawRole : unsigned char {
        kDrawNone = 0,
        kDrawGraphic = 1 << 0,
        kDrawVisualGroup = 1 << 1,
        kDrawGrey = 1 << 2,
        kDrawCanvas = 1 << 3,
        kDrawMask = 1 << 4,
    };
    unsigned drawRole() const { return drawRole_; }

    // Lower runs earlier (Awake/OnEnable order within a build, Update/LateUpdate order each frame).
    virtual int ExecutionOrder() const { return 0; }
    virtual unsigned HandledPointerEvents() const { return kPointerNone; }

    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}

protected:
    Component() = default;
    explicit Component(DrawRole role) : drawRole_(role) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component that does not override these is called once; the frame then leaves it out of the
    // phase (most components have neither, and a frame should not visit them). So an override never
    // calls these base versions (a base class that has its own Update is called as usual).
    virtual void Update() { SkipPhase(skipsUpdate_); }
    virtual void LateUpdate() { SkipPhase(skipsLateUpdate_); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool inUpdateList_ = false;
    bool skipsUpdate_ = false;      // has no Update of its own
    bool skipsLateUpdate_ = false;  // has no LateUpdate of its own
    void SkipPhase(bool& flag);
    bool destroyCalled_ = false;
    unsigned char drawRole_ = kDrawNone;
    uint64_t sequence_ = 0;  // creation order, breaks ties of ExecutionOrder
};

}  // namespace engine

#include "engine/GameObject.h"
