#pragma once
// The single-instance rule of managers. The first component of a type to wake up registers itself as
// the instance; a later one is neither registered nor destroyed while the registered one lives. The
// instance is never cleared on destruction: a destroyed instance simply reads as empty, and the next
// component of the type to wake up takes its place.
//
// Derived classes that override Awake must call Singleton<T>::Awake() first. Managers that other
// components reach in their own OnEnable should ask for an early ExecutionOrder, so that they are
// registered before those components wake up in the same build.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Orvanta {

namespace detail {

// One registration slot per concrete type, shared by Singleton<T> and SingletonNetworkSystem<T>.
template <class T>
class InstanceSlot {
public:
    static T* Get() {
        engine::Object* o = Slot().Get();
        if (!o || o->IsDestroying()) return nullptr;
        return dynamic_cast<T*>(o);
    }
    static bool Holds(const engine::Object* o) { return Slot().Get() == o; }
    // Registers o unless a live instance is registered already.
    static void Offer(engine::Object* o) {
        engine::Object* current = Slot().Get();
        if (current == nullptr || current->IsDestroying()) Slot() = engine::Ref<engine::Object>(o);
    }

private:
    static engine::Ref<engine::Object>& Slot() {
        static engine::Ref<engine::Object> slot;
        return slot;
    }
};

}  // namespace detail

template <class T>
class Singleton : public engine::Component {
public:
    // The registered instance, or null (also null once it has been destroyed).
    static T* Instance() { return detail::InstanceSlot<T>::Get(); }

    bool IsRegisteredInstance() const { return detail::InstanceSlot<T>::Holds(this); }

protected:
    Singleton() = default;

    void Awake() override { detail::InstanceSlot<T>::Offer(this); }
};

}  // namespace Orvanta
