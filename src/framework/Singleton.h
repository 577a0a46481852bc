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

template <class T>
class Singleton : public engine::Component {
public:
    // The registered instance, or null (also null once it has been destroyed).
    static T* Instance() {
        engine::Object* o = Slot().Get();
        if (!o || o->IsDestroying()) return nullptr;
        return dynamic_cast<T*>(o);
    }

    bool IsRegisteredInstance() const { return Slot().Get() == this; }

protected:
    Singleton() = default;

    void Awake() override {
        engine::Object* current = Slot().Get();
        if (current == nullptr || current->IsDestroying()) Slot() = engine::Ref<engine::Object>(this);
    }

private:
    static engine::Ref<engine::Object>& Slot() {
        static engine::Ref<engine::Object> slot;
        return slot;
    }
};

}  // namespace Orvanta
