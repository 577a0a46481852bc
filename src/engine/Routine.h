#pragma once
// Routines: C++20 coroutines owned by a component and resumed once per frame by the world.
//
//   Routine Blink(Image* img) {
//       for (;;) { img->SetEnabled(!img->enabled()); co_await Seconds(0.5f); }
//   }
//   handle = StartRoutine(Blink(img));
//
// A routine runs at once up to its first wait. Waits: NextFrame(), EndOfFrame(), Seconds(t) (game
// time, scaled), RealSeconds(t), WaitUntil(pred), WaitWhile(pred), WaitForTween(t), WaitForEvent(e),
// and `co_await Child(...)` which runs a nested routine to its end. Every wait lasts at least until the
// next frame, except EndOfFrame, which resumes after this frame's drawing, and a WaitForEvent whose
// event was already raised after the awaitable was made, which goes on at once.
//
// A flow that would otherwise be a chain of completion callbacks reads top to bottom:
//   co_await WaitForTween(Tween::MoveY(bomb, target.y, 1.2f));
//   Explode();
//   Player* next = co_await WaitForEvent(MatchController::OnSwitchTurn);
//
// g++ 12 destroys some temporaries inside a co_await twice: every awaitable here has a user-declared
// constructor, and predicates should be built as named locals before awaiting them:
//   auto done = [this] { return finished_; };  co_await WaitUntil(done);
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/Event.h"

namespace engine {

class TweenHandle;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameTime, RealTime, Until, While };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        int64_t waitFrame = 0;  // frame in which the wait began
        double until = 0;
        std::function<bool()> predicate;
        Handle child{};
        Handle parent{};

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested step: the caller continues when it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

    // The innermost routine of a chain of nested ones: the one whose wait decides.
    static Handle Leaf(Handle root);

private:
    void Destroy() {
        if (handle_) std::exchange(handle_, {}).destroy();
    }
    Handle handle_{};
};

struct Routine::ChildAwaiter {
    explicit ChildAwaiter(Routine&& r) : routine(std::move(r)) {}
    bool await_ready() const noexcept { return routine.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
    Routine routine;
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter(std::move(*this)); }

// A handle to a started routine, to stop it. Stopping a finished routine does nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
int64_t CurrentFrame();
double CurrentGameTime();
double CurrentRealTime();
}  // namespace detail

struct NextFrame {
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::NextFrame;
        h.promise().waitFrame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    EndOfFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::EndOfFrame;
        h.promise().waitFrame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

// n seconds of game time (scaled by the time scale).
struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::GameTime;
        h.promise().waitFrame = detail::CurrentFrame();
        h.promise().until = detail::CurrentGameTime() + seconds;
    }
    void await_resume() const noexcept {}
    float seconds;
};

// n seconds of real time (not affected by the time scale).
struct RealSeconds {
    explicit RealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::RealTime;
        h.promise().waitFrame = detail::CurrentFrame();
        h.promise().until = detail::CurrentRealTime() + seconds;
    }
    void await_resume() const noexcept {}
    float seconds;
};

// Resumes in the first later frame in which the predicate is true.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().waitFrame = detail::CurrentFrame();
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
    std::function<bool()> predicate;
};

// Resumes in the first later frame in which the predicate is false.
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = WaitKind::While;
        h.promise().waitFrame = detail::CurrentFrame();
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
    std::function<bool()> predicate;
};

namespace detail {
// What awaiting an event gives back: nothing, the one value, or a tuple of all of them.
template <class... A>
struct EventResult {
    using type = std::tuple<A...>;
};
template <>
struct EventResult<> {
    using type = void;
};
template <class A>
struct EventResult<A> {
    using type = A;
};
}  // namespace detail

// Resumes in the first later frame in which the tween (or sequence) has completed or is gone. A tween
// that is killed instead of completing also ends the wait, so that nothing waits for ever on an
// animation whose object was destroyed; an endless loop ends it only when killed. Tweens advance after
// the routines of a frame, so the routine goes on in the frame after the one in which the tween ended.
struct WaitForTween {
    explicit WaitForTween(const TweenHandle& tween);
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().waitFrame = detail::CurrentFrame();
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
    std::function<bool()> predicate;
};

// Resumes in the first frame after `event` is raised (with arguments that pass `filter`, when one is
// given), and hands back what it was raised with: nothing for Event<>, the value for one argument, a
// tuple for several (references are copied). Raises count from the moment the awaitable is made, so a
// named awaitable made before some work catches a raise during that work and then goes on at once.
// The listener is removed when the wait ends or its routine is stopped; the event must outlive the
// wait (the game's static events do, as do events of the routine's own component). Build the filter as
// a named local (see the g++ 12 note above).
template <class... Args>
class WaitForEvent {
public:
    using Filter = std::function<bool(const std::decay_t<Args>&...)>;
    using Result = typename detail::EventResult<std::decay_t<Args>...>::type;

    explicit WaitForEvent(Event<Args...>& event, Filter filter = nullptr) : state_(std::make_shared<State>()) {
        std::weak_ptr<State> weak = state_;
        subscription_ = Subscription(event, [weak, filter = std::move(filter)](Args... args) {
            std::shared_ptr<State> s = weak.lock();
            if (!s || s->raised) return;
            if (filter && !filter(args...)) return;
            s->raised = true;
            s->args.emplace(args...);
        });
    }
    WaitForEvent(WaitForEvent&&) noexcept = default;
    WaitForEvent& operator=(WaitForEvent&&) noexcept = default;

    bool raised() const { return state_ && state_->raised; }

    bool await_ready() const noexcept { return raised(); }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().waitFrame = detail::CurrentFrame();
        std::shared_ptr<State> s = state_;
        h.promise().predicate = [s] { return s->raised; };
    }
    Result await_resume() {
        subscription_.Reset();
        if constexpr (sizeof...(Args) == 1) {
            return std::get<0>(std::move(*state_->args));
        } else if constexpr (sizeof...(Args) > 1) {
            return std::move(*state_->args);
        }
    }

private:
    struct State {
        bool raised = false;
        std::optional<std::tuple<std::decay_t<Args>...>> args;
    };
    std::shared_ptr<State> state_;
    Subscription subscription_;
};

}  // namespace engine
