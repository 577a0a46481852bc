#pragma once
// Tweens: timed, eased changes of a value, bound to the object they animate, chained into sequences.
//
//   Tween::MoveX(go, 5.f, 0.3f).SetEase(Ease::OutBack, 1.35f).SetDelay(0.4f).OnComplete([] { ... });
//   auto seq = Sequence::Create();
//   seq.Append(Tween::Fade(veil, 1.f, 0.2f)).Join(Tween::Scale(bubble, 1.f, 0.1f)).AppendCallback([] { ... });
//
// Contents
//   1. Factories (class Tween)
//        transform  Move / MoveX / MoveY / MoveXY (world), LocalMove / LocalMoveX / LocalMoveY / LocalMoveXY,
//                   AnchorPos / AnchorPosX / AnchorPosY (rect objects), Scale (uniform or Vec3) / ScaleX /
//                   ScaleY, Rotate (local, degrees), ShakePosition (local)
//        graphics   Fade(Graphic*), ColorTo(Graphic*), Fade(VisualGroup*)
//        generic    To(getter, setter, to, duration) for float / int / Vec2 / Vec3 / Color (the value type is
//                   the getter's), optionally with a target first; Value(from, to, duration, onStep) for
//                   float and int; Typewriter(target, richText, duration, setter)
//   2. Settings (fluent, on Tween and Sequence)
//        SetEase(Ease, overshootOrAmplitude, period) / SetEase(Curve) / SetEase(function)
//        SetDelay(s)  SetLoops(n, LoopType::Restart | Yoyo | Incremental), n = -1 for endless
//        SetRelative()  From() / From(value)  (Tween only)
//        SetUpdate(unscaled)  SetTimeScale(k)  SetAutoKill(on)  SetTarget(object)
//   3. Callbacks   OnStart (once, after the delay), OnUpdate (every step, after what the step crossed),
//                  OnStepComplete (end of each loop, in order even when one step crosses several),
//                  OnComplete (end of the last loop), OnKill (whenever the tween goes away)
//   4. Control     Play, Pause, Kill(complete = false), Complete(withCallbacks = true), Goto(t, andPlay)
//      Queries     IsActive, IsPlaying, IsComplete, Elapsed, Duration, Delay, CompletedLoops
//   5. Sequences (class Sequence)   Create(target = none), Append, Join, Insert(at, t), Prepend,
//                  AppendCallback, InsertCallback(at, f), PrependCallback, AppendInterval, PrependInterval
//   6. By target   Tween::Kill(target, complete = false), Tween::IsTweening(target)
//   7. Running     TweenManager::Install(world) adds the per-frame update (TweenManager.h)
//
// Rules
// - Tweens start playing at once and advance in the frame phase after routines, by game time (or real
//   time with SetUpdate(true)). A tween created during a frame advances by that whole frame's time.
// - A tween is bound to its target (the object given to the factory, or SetTarget): it is killed, with
//   OnKill, as soon as the target is destroyed or being destroyed, and never touches it again. Generic
//   tweens have no target unless given one: give them one whenever the setter touches an object.
// - Start values are read when the tween starts (after its delay); From(value) sets the start value at
//   once; From() swaps: the current value becomes the end and the given value the start, set at once.
//   SetRelative() makes the end value relative to the start value ("by d").
// - Loops: Restart plays again from the start, Yoyo plays back and forth (a yoyo with an even count ends
//   where it started), Incremental adds the change at every loop. A sequence treats Incremental as Restart.
// - Unset ease: OutQuad (Linear for shakes, value tweens and typewriters).
// - Kill stops a tween where it is (fires OnKill, not OnComplete); Complete jumps to the end, fires
//   OnComplete (and, unless asked not to, every callback on the way), then the tween is killed (unless
//   SetAutoKill(false)). An endless tween completes at the end of its current loop.
// - Handles are weak: once a tween is gone every call on its handle does nothing and queries answer
//   false / 0. A default-constructed handle is such a handle.
// - A tween given to a sequence belongs to it: its delay and loops count inside the sequence, its own
//   Play / Pause / Kill / Complete / Goto are ignored (with a warning), and a nested tween whose target
//   dies just stops touching it while the sequence goes on. A sequence can be changed only until it starts.
// - Callbacks may create, kill or complete any tween, including the one that called them. They run as
//   long as their tween lives: a component whose callbacks use its own members binds them to itself
//   (SetTarget(this) on a generic tween, or a Sequence::Create(this) around a transform tween) or kills
//   the tween in OnDestroy.
// - Inside a sequence, at any one time, tweens already under way reach that time first, then the
//   callbacks and tweens that begin there run in the order they were added. Inserted callbacks fire
//   whenever the play position passes them (each loop; also on the way back of a yoyo). An empty
//   sequence waits until something is added. A tween a sequence refuses keeps playing on its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/tween/Ease.h"

namespace engine {

class Component;
class GameObject;
class Graphic;
class Transform;
class VisualGroup;

enum class LoopType : unsigned char { Restart, Yoyo, Incremental };

namespace detail {
struct Node;
// Up to four floats: a float, an int (held as a float), a Vec2, a Vec3 or a Color (r, g, b, a).
struct V4 {
    float v[4] = {0, 0, 0, 0};
};
}  // namespace detail

// The random source of shakes: a float in [minInclusive, maxInclusive]. The default draws from the
// game's one generator; tests pass their own.
using RandomRange = std::function<float(float minInclusive, float maxInclusive)>;
inline float DefaultRandomRange(float minInclusive, float maxInclusive) { return Random::Range(minInclusive, maxInclusive); }

// What a transform tween moves: a game object, or the object a component sits on (the tween is then
// bound to the component).
struct TransformTarget {
    TransformTarget(GameObject* g);  // NOLINT: implicit on purpose
    TransformTarget(Component* c);   // NOLINT
    TransformTarget(Transform& t);   // NOLINT
    TransformTarget(Transform* t);   // NOLINT
    Object* object = nullptr;
    bool isComponent = false;
};

// A weak handle on a tween or a sequence: the settings and queries shared by both.
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsActive() const;    // alive: not killed and not completed-and-killed
    bool IsPlaying() const;   // active, not paused and not complete (true during the delay)
    bool IsComplete() const;  // reached its end (stays observable with SetAutoKill(false))
    bool IsNested() const;    // belongs to a sequence
    // Time played, not counting the delay; with includeLoops false, within the current loop.
    float Elapsed(bool includeLoops = true) const;
    // One loop, or all of them (+infinity for endless loops); the delay is not counted.
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    int CompletedLoops() const;
    Object* Target() const;

    void Play();
    void Pause();
    // Stops where it is (after jumping to the end first when complete is true). Fires OnKill.
    void Kill(bool complete = false);
    // Jumps to the end and fires OnComplete; withCallbacks also fires, in order, every callback of the
    // skipped stretch (steps, inserted callbacks, nested tweens). Then the tween is killed (autoKill).
    void Complete(bool withCallbacks = true);
    // Jumps to time t (0 .. Duration(), delay skipped) without firing the callbacks in between; OnComplete
    // fires when t reaches the end. The tween is left paused unless andPlay.
    void Goto(float t, bool andPlay = false);

    bool operator==(const TweenHandle& o) const { return index_ == o.index_ && generation_ == o.generation_; }

protected:
    friend class Sequence;
    friend class TweenManager;
    friend class TweenFactory;
    TweenHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    detail::Node* Live() const;  // null once the tween is gone

    void SetEaseImpl(Ease ease, float param, float period);
    void SetEaseFnImpl(std::function<float(float)> fn);
    void SetDelayImpl(float delay);
    void SetLoopsImpl(int loops, LoopType type);
    void SetRelativeImpl(bool relative);
    void SetUpdateImpl(bool unscaled);
    void SetTimeScaleImpl(float scale);
    void SetAutoKillImpl(bool autoKill);
    void SetTargetImpl(const Object* target);
    void SetCallback(int which, std::function<void()> fn);

    uint32_t index_ = 0xFFFFFFFFu;
    uint32_t generation_ = 0;
};

template <class Self>
class BasicTween : public TweenHandle {
public:
    BasicTween() = default;

    // overshootOrAmplitude: overshoot of Back eases (1.70158 when unset), amplitude of Elastic ones.
    Self& SetEase(Ease ease, float overshootOrAmplitude = kUnset, float period = kUnset) {
        SetEaseImpl(ease, overshootOrAmplitude, period);
        return self();
    }
    Self& SetEase(const Curve& curve) {
        SetEaseFnImpl([curve](float t) { return curve.Evaluate(t); });
        return self();
    }
    Self& SetEase(std::function<float(float)> fn) {
        SetEaseFnImpl(std::move(fn));
        return self();
    }
    Self& SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return self();
    }
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return self();
    }
    Self& SetRelative(bool relative = true) {
        SetRelativeImpl(relative);
        return self();
    }
    // Real time instead of game time (ignores the time scale and pauses of game time).
    Self& SetUpdate(bool unscaled) {
        SetUpdateImpl(unscaled);
        return self();
    }
    Self& SetTimeScale(float scale) {
        SetTimeScaleImpl(scale);
        return self();
    }
    Self& SetAutoKill(bool autoKill) {
        SetAutoKillImpl(autoKill);
        return self();
    }
    // Binds the tween to an object: it dies with it and Tween::Kill(object) finds it.
    Self& SetTarget(const Object* target) {
        SetTargetImpl(target);
        return self();
    }
    Self& OnStart(std::function<void()> fn) { return SetCb(0, std::move(fn)); }
    Self& OnUpdate(std::function<void()> fn) { return SetCb(1, std::move(fn)); }
    Self& OnStepComplete(std::function<void()> fn) { return SetCb(2, std::move(fn)); }
    Self& OnComplete(std::function<void()> fn) { return SetCb(3, std::move(fn)); }
    Self& OnKill(std::function<void()> fn) { return SetCb(4, std::move(fn)); }

protected:
    BasicTween(uint32_t index, uint32_t generation) : TweenHandle(index, generation) {}

private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& SetCb(int which, std::function<void()> fn) {
        SetCallback(which, std::move(fn));
        return self();
    }
};

class Tween : public BasicTween<Tween> {
public:
    Tween() = default;

    // Transform tweens.
    static Tween Move(TransformTarget target, Vec3 to, float duration);
    static Tween MoveX(TransformTarget target, float to, float duration);
    static Tween MoveY(TransformTarget target, float to, float duration);
    static Tween MoveXY(TransformTarget target, Vec2 to, float duration);
    static Tween LocalMove(TransformTarget target, Vec3 to, float duration);
    static Tween LocalMoveX(TransformTarget target, float to, float duration);
    static Tween LocalMoveY(TransformTarget target, float to, float duration);
    static Tween LocalMoveXY(TransformTarget target, Vec2 to, float duration);
    static Tween AnchorPos(TransformTarget target, Vec2 to, float duration);
    static Tween AnchorPosX(TransformTarget target, float to, float duration);
    static Tween AnchorPosY(TransformTarget target, float to, float duration);
    static Tween Scale(TransformTarget target, float to, float duration);  // x, y and z to the same value
    static Tween Scale(TransformTarget target, Vec3 to, float duration);
    static Tween ScaleX(TransformTarget target, float to, float duration);
    static Tween ScaleY(TransformTarget target, float to, float duration);
    static Tween Rotate(TransformTarget target, float toDegrees, float duration);  // local rotation

    // Shakes the local position around where it is when the shake starts and comes back there:
    // about `vibrato` direction changes per second, each turning roughly back on itself give or take
    // `randomness` degrees, within `strength` per axis, shrinking to nothing when fadeOut is on. The
    // path is drawn when the shake is created, from `random`.
    static Tween ShakePosition(TransformTarget target, float duration, Vec3 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true, bool snapping = false,
                               RandomRange random = DefaultRandomRange);

    // Graphics (images and texts derive from Graphic) and visual groups.
    static Tween Fade(Graphic* target, float toAlpha, float duration);
    static Tween ColorTo(Graphic* target, Color to, float duration);
    static Tween Fade(VisualGroup* target, float toAlpha, float duration);

    // Any value through a getter and a setter; the value type is what the getter returns (float, int,
    // Vec2, Vec3 or Color). Ints are rounded to the nearest.
    template <class Get, class Set>
    static Tween To(Get&& get, Set&& set, std::invoke_result_t<Get&> to, float duration);
    template <class Get, class Set>
    static Tween To(const Object* target, Get&& get, Set&& set, std::invoke_result_t<Get&> to, float duration);

    // A number from `from` to `to`, handed to onStep at every step (ints rounded). Linear unless set.
    static Tween Value(float from, float to, float duration, std::function<void(float)> onStep);
    static Tween Value(int from, int to, float duration, std::function<void(int)> onStep);

    // Types `richText` in from empty: the setter receives the growing prefix whenever it changes, tags
    // kept whole (see RichTextReveal.h). Linear unless set.
    static Tween Typewriter(const Object* target, std::string_view richText, float duration,
                            std::function<void(const std::string&)> set);

    // From-values (see Rules above). The value's kind must match the tween's (a float for MoveX, a Vec3
    // for Move, ...); a float given to a multi-component tween sets every component it writes.
    Tween& From();
    Tween& From(float value, bool setNow = true);
    Tween& From(Vec2 value, bool setNow = true);
    Tween& From(Vec3 value, bool setNow = true);
    Tween& From(Color value, bool setNow = true);

    // Every tween and sequence bound to the target (not tweens nested in sequences, which stop touching
    // a killed target but let their sequence go on). Returns how many were found.
    static int Kill(const Object* target, bool complete = false);
    static bool IsTweening(const Object* target);
    using TweenHandle::Kill;

private:
    friend class Sequence;
    friend class TweenManager;
    friend class TweenFactory;
    Tween(uint32_t index, uint32_t generation) : BasicTween(index, generation) {}
    Tween& FromImpl(const detail::V4& value, int dims, bool setNow);
    static Tween Custom(const Object* target, int dims, bool isInt, std::function<detail::V4()> get,
                        std::function<void(const detail::V4&)> set, const detail::V4& to, float duration);
};

class Sequence : public BasicTween<Sequence> {
public:
    Sequence() = default;
    // An empty sequence, playing at once (as soon as it has something to play). With a target it dies
    // with it.
    static Sequence Create(const Object* target = nullptr);

    // At the end of the sequence.
    Sequence& Append(const TweenHandle& tween);
    // With the previous item: at the same start time as the last appended, inserted or joined item.
    Sequence& Join(const TweenHandle& tween);
    // At a given time from the sequence's start (which may extend it).
    Sequence& Insert(float at, const TweenHandle& tween);
    // At the start, moving everything else later by the tween's length.
    Sequence& Prepend(const TweenHandle& tween);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);
    Sequence& PrependCallback(std::function<void()> callback);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);

private:
    friend class TweenManager;
    Sequence(uint32_t index, uint32_t generation) : BasicTween(index, generation) {}
    enum class Place { Append, Join, Insert, Prepend };
    Sequence& Add(Place place, float at, const TweenHandle* tween, std::function<void()> callback);
};

// ---- templates ----

template <class Get, class Set>
Tween Tween::To(Get&& get, Set&& set, std::invoke_result_t<Get&> to, float duration) {
    return To(nullptr, std::forward<Get>(get), std::forward<Set>(set), to, duration);
}

template <class Get, class Set>
Tween Tween::To(const Object* target, Get&& get, Set&& set, std::invoke_result_t<Get&> to, float duration) {
    using T = std::decay_t<std::invoke_result_t<Get&>>;
    using V4 = detail::V4;
    auto pack = [](const T& v) {
        V4 out;
        if constexpr (std::is_same_v<T, float>) out.v[0] = v;
        else if constexpr (std::is_same_v<T, int>) out.v[0] = static_cast<float>(v);
        else if constexpr (std::is_same_v<T, Vec2>) out = {{v.x, v.y, 0, 0}};
        else if constexpr (std::is_same_v<T, Vec3>) out = {{v.x, v.y, v.z, 0}};
        else if constexpr (std::is_same_v<T, Color>) out = {{v.r, v.g, v.b, v.a}};
        return out;
    };
    auto g = [fn = std::decay_t<Get>(std::forward<Get>(get)), pack]() mutable { return pack(fn()); };
    auto s = [fn = std::decay_t<Set>(std::forward<Set>(set))](const V4& x) mutable {
        if constexpr (std::is_same_v<T, float>) fn(x.v[0]);
        else if constexpr (std::is_same_v<T, int>) fn(static_cast<int>(x.v[0]));
        else if constexpr (std::is_same_v<T, Vec2>) fn(Vec2{x.v[0], x.v[1]});
        else if constexpr (std::is_same_v<T, Vec3>) fn(Vec3{x.v[0], x.v[1], x.v[2]});
        else if constexpr (std::is_same_v<T, Color>) fn(Color{x.v[0], x.v[1], x.v[2], x.v[3]});
    };
    constexpr int dims = std::is_same_v<T, Vec2> ? 2 : std::is_same_v<T, Vec3> ? 3 : std::is_same_v<T, Color> ? 4 : 1;
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vec2> ||
                      std::is_same_v<T, Vec3> || std::is_same_v<T, Color>,
                  "Tween::To needs a getter returning float, int, Vec2, Vec3 or Color");
    return Custom(target, dims, std::is_same_v<T, int>, std::move(g), std::move(s), pack(to), duration);
}

}  // namespace engine
