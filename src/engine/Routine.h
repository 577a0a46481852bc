#pragma once
// Routines: C++20 coroutines owned by a component and resumed once per frame by the world.
//
//   Routine Blink(Image* img) {
//       for (;;) { img->SetEnabled(!img->enabled()); co_await Seconds(0.5f); }
//   }
//   handle = StartRoutine(Blink(img));
//
// A routine runs at once up to its first wait. Waits: NextFrame(), EndOfFrame(), Seconds(t) (game
// time, scaled), RealSeconds(t), WaitUntil(pred), WaitWhile(pred), and `co_await Child(...)` which runs a
// nested routine to its end. Every wait lasts at least until the next frame, except EndOfFrame, which
// resumes after this frame's drawing.
//
// g++ 12 destroys some temporaries inside a co_await twice: every awaitable here has a user-declared
// constructor, and predicates should be built as named locals before awaiting them:
//   auto done = [this] { return finished_; };  co_await WaitUntil(done);
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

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

}  // namespace engine
