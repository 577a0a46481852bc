/*
 * Links nested routines and connects waits to the clock and to tweens. Awaiting a routine ties it
 * to its caller as child and parent and runs it at once; when it ends, the tie is undone and the
 * caller resumes. Leaf follows the ties down to the routine whose wait counts.
 */
#include "engine/Routine.h"

#include <cstdlib>
#include <exception>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    Handle parent = h.promise().parent;
    if (parent) {
        // Cleared before the parent resumes, so that Leaf stops at the parent again.
        parent.promise().child = {};
        return parent;  // the caller of a nested routine continues at once
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("[Routine] unhandled exception: ") + e.what());
    } catch (...) {
        Log::Error("[Routine] unhandled exception");
    }
    std::abort();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    Handle child = routine.handle_;
    child.promise().parent = parent;
    parent.promise().child = child;
    // From here the child's wait decides, so an old one must not linger.
    parent.promise().wait = WaitKind::None;
    return child;  // run the nested routine now, up to its first wait
}

Routine::Handle Routine::Leaf(Handle root) {
    Handle h = root;
    while (h.promise().child) h = h.promise().child;
    return h;
}

WaitForTween::WaitForTween(const TweenHandle& tween)
    : predicate([tween] { return !tween.IsActive() || tween.IsComplete(); }) {}

namespace detail {
int64_t CurrentFrame() { return Time::frameCount(); }
double CurrentGameTime() { return Time::time(); }
double CurrentRealTime() { return Time::realtimeSinceStartup(); }
}  // namespace detail

}  // namespace engine
