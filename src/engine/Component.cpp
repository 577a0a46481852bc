/*
 * Keeps a component's enabled flag and hands the consequences of a change, along with its
 * routines, to the world.
 */
#include "engine/Component.h"

#include "engine/World.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    // Setting the same value again does not notify the world. On a real change the flag is written
    // first, so the world sees the new state.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && awoken_ && enabledCalled_ && !IsDestroying() && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) { return world().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle& handle) {
    world().StopRoutine(handle);
    handle = {};
}

void Component::StopAllRoutines() { world().StopRoutines(this); }

void Component::SkipPhase(bool& flag) {
    flag = true;
    world().phaseListsDirty_ = true;  // left out of the phase's list at the next compaction
}

}  // namespace engine
