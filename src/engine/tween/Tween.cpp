/*
 * Tweens are described and controlled here by filling in node records that TweenManager owns. A
 * handle holds only an index and a generation, and Live() turns that pair into a node pointer or
 * null, so calls on a tween that has gone do nothing or return a neutral value. The factories
 * allocate a node and set its property, component mask and target; the setters then adjust it,
 * some of them only until it starts or joins a sequence. Sequences are nodes too: Add links a
 * child to its parent and records its place on the timeline, after which play, pause, kill,
 * complete and goto work on the root alone.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

using detail::kNoNode;
using detail::Node;
using detail::NodeKind;
using detail::Prop;
using detail::TargetKind;
using detail::V4;

namespace {

TweenManager& M() { return TweenManager::Get(); }

void Warn(const std::string& what) { Log::Warning("[Tween] WARNING: " + what); }

// Components left out are zero. That is harmless because the node's mask, not the value, says
// which of the four count.
V4 Make(float a, float b = 0, float c = 0, float d = 0) { return {{a, b, c, d}}; }

}  // namespace

TransformTarget::TransformTarget(GameObject* g) : object(g) {}
// The component itself stays the target here, while the two Transform overloads reduce to the
// owning GameObject. isComponent lets TransformTween record the matching TargetKind.
TransformTarget::TransformTarget(Component* c) : object(c), isComponent(true) {}
TransformTarget::TransformTarget(Transform& t) : object(t.gameObject()) {}
TransformTarget::TransformTarget(Transform* t) : object(t ? t->gameObject() : nullptr) {}

// ---- handle ----

Node* TweenHandle::Live() const { return M().LiveNode(index_, generation_); }

bool TweenHandle::IsActive() const { return Live() != nullptr; }

// A nested tween takes its answer from the root of its sequence, since Play and Pause change the
// playing flag of roots only. Its own completed flag still counts: a child that has finished is
// not playing even while the sequence runs on.
bool TweenHandle::IsPlaying() const {
    Node* n = Live();
    if (!n || n->completed) return false;
    const Node& root = M().At(M().RootOf(index_));
    return root.playing && !root.completed;
}

bool TweenHandle::IsComplete() const {
    Node* n = Live();
    return n && n->completed;
}

bool TweenHandle::IsNested() const {
    Node* n = Live();
    return n && !n->isRoot();
}

float TweenHandle::Elapsed(bool includeLoops) const {
    Node* n = Live();
    if (!n) return 0;
    // Time spent in the delay counts as zero. With delay 1, duration 2, elapsed 6 and loop 2,
    // active is 5; that is the result with loops, and 5 - 2 * 2 = 1 is the time inside the current
    // loop.
    double active = std::max(0.0, n->elapsed - n->delay);
    if (includeLoops || n->duration <= 0) return static_cast<float>(active);
    // Answered before the subtraction, so a finished tween reports its full duration whatever its
    // loop counter holds.
    if (n->completed) return n->duration;
    return static_cast<float>(active - static_cast<double>(n->loop) * n->duration);
}

float TweenHandle::Duration(bool includeLoops) const {
    Node* n = Live();
    if (!n) return 0;
    if (!includeLoops) return n->duration;
    // Only an endless tween with a real length is infinite. With zero duration it falls through to
    // 0 * 1 = 0, because loops of -1 is raised to 1 below. The delay is not part of the result.
    if (n->loops < 0 && n->duration > 0) return std::numeric_limits<float>::infinity();
    return n->duration * static_cast<float>(std::max(n->loops, 1));
}

float TweenHandle::Delay() const {
    Node* n = Live();
    return n ? n->delay : 0.f;
}

int TweenHandle::CompletedLoops() const {
    Node* n = Live();
    if (!n) return 0;
    // An endless tween that was completed has loops at -1, and max turns that into one finished
    // loop.
    if (n->completed) return std::max(n->loops, 1);
    return n->started && n->applied ? n->loop : 0;
}

Object* TweenHandle::Target() const {
    Node* n = Live();
    return n ? n->target.Get() : nullptr;
}

namespace {
// Guards the controls that make sense only for a whole timeline. A dead handle is refused silently
// and a nested one with a warning; true also promises that n is not null, which lets Play and
// Pause dereference it directly.
bool RootOnly(Node* n, const char* what) {
    if (!n) return false;
    if (!n->isRoot()) {
        Warn(std::string(what) + " ignored: the tween belongs to a sequence");
        return false;
    }
    return true;
}
}  // namespace

void TweenHandle::Play() {
    Node* n = Live();
    if (RootOnly(n, "Play")) n->playing = true;
}

void TweenHandle::Pause() {
    Node* n = Live();
    if (RootOnly(n, "Pause")) n->playing = false;
}

void TweenHandle::Kill(bool complete) {
    Node* n = Live();
    if (!RootOnly(n, "Kill")) return;
    if (complete) M().CompleteNode(index_, true);
    // Completing can already have removed the node, so the handle is looked up again instead of
    // reusing n.
    if (Live()) M().KillNode(index_);
}

void TweenHandle::Complete(bool withCallbacks) {
    Node* n = Live();
    if (RootOnly(n, "Complete")) M().CompleteNode(index_, withCallbacks);
}

void TweenHandle::Goto(float t, bool andPlay) {
    Node* n = Live();
    if (RootOnly(n, "Goto")) M().GotoNode(index_, t, andPlay);
}

void TweenHandle::SetEaseImpl(Ease ease, float param, float period) {
    if (Node* n = Live()) {
        n->ease = ease;
        n->easeParam = param;
        n->easePeriod = period;
        // Clearing the function makes the latest call win; otherwise an earlier custom ease would
        // stay stored beside the named one. Unlike delay and loops, the ease may be changed while
        // the tween runs or after it has joined a sequence.
        n->easeFn = nullptr;
    }
}

void TweenHandle::SetEaseFnImpl(std::function<float(float)> fn) {
    if (Node* n = Live()) n->easeFn = std::move(fn);
}

void TweenHandle::SetDelayImpl(float delay) {
    Node* n = Live();
    if (!n) return;
    // locked, not started, is the test here: Add sets it on a child as soon as it joins a
    // sequence, long before that child runs.
    if (n->locked) return Warn("SetDelay ignored: the tween has started or belongs to a sequence");
    n->delay = std::max(0.f, delay);
}

void TweenHandle::SetLoopsImpl(int loops, LoopType type) {
    Node* n = Live();
    if (!n) return;
    if (n->locked) return Warn("SetLoops ignored: the tween has started or belongs to a sequence");
    // Any negative count means endless and is stored as -1, while 0 becomes 1, so the stored count
    // is never zero.
    n->loops = loops < 0 ? -1 : std::max(loops, 1);
    // Sequences do not take Incremental loops; the request quietly becomes Restart.
    n->loopType = (n->kind == NodeKind::Sequence && type == LoopType::Incremental) ? LoopType::Restart : type;
}

void TweenHandle::SetRelativeImpl(bool relative) {
    Node* n = Live();
    if (!n) return;
    // This tests started instead of locked, so a tween already placed in a sequence can still be
    // made relative until it begins.
    if (n->started) return Warn("SetRelative ignored: the tween has started");
    n->relative = relative;
}

void TweenHandle::SetUpdateImpl(bool unscaled) {
    if (Node* n = Live()) n->unscaled = unscaled;
}

void TweenHandle::SetTimeScaleImpl(float scale) {
    if (Node* n = Live()) n->timeScale = std::max(0.f, scale);
}

void TweenHandle::SetAutoKillImpl(bool autoKill) {
    if (Node* n = Live()) n->autoKill = autoKill;
}

void TweenHandle::SetTargetImpl(const Object* target) {
    Node* n = Live();
    if (!n) return;
    // For these two kinds the target is the very object being animated, so replacing it would
    // redirect the animation. Custom, value and typewriter tweens and sequences may be retargeted,
    // and null clears the link.
    if (n->targetKind == TargetKind::GameObject || n->targetKind == TargetKind::Component)
        return Warn("SetTarget ignored: the tween animates its own target");
    n->target = Ref<Object>(const_cast<Object*>(target));
    n->targetKind = target ? TargetKind::Object : TargetKind::None;
}

void TweenHandle::SetCallback(int which, std::function<void()> fn) {
    Node* n = Live();
    if (!n) return;
    // The numbers are a private code between this switch and its callers and must change together.
    // Any value other than 0 to 3 sets onKill, and a second call for the same slot replaces the
    // first callback.
    switch (which) {
        case 0: n->onStart = std::move(fn); break;
        case 1: n->onUpdate = std::move(fn); break;
        case 2: n->onStepComplete = std::move(fn); break;
        case 3: n->onComplete = std::move(fn); break;
        default: n->onKill = std::move(fn); break;
    }
}

// ---- factories ----

namespace {

// Reports the missing target and returns an empty handle before any node is allocated.
Tween Invalid(const char* what) {
    Warn(std::string(what) + ": no target");
    return Tween();
}

}  // namespace

// Builds a tweener record and hands back its handle.
class TweenFactory {
public:
    // Bit i of mask selects component i of the V4: 7 is the first three, 8 the fourth alone, 15
    // all four. A null target forces the kind to None whatever the caller passed, and a negative
    // duration becomes 0. Start and end are left for the caller or a later step to settle.
    static Tween Make(Object* target, TargetKind kind, Prop prop, unsigned mask, const V4& to, float duration) {
        TweenManager& m = M();
        uint32_t index = m.Allocate();
        Node& n = m.At(index);
        n.kind = NodeKind::Tweener;
        n.prop = prop;
        n.mask = static_cast<unsigned char>(mask);
        n.target = Ref<Object>(target);
        n.targetKind = target ? kind : TargetKind::None;
        n.to = to;
        n.duration = std::max(0.f, duration);
        return Tween(index, n.generation);
    }
    // Looks up by index without comparing generations, so it is meant only for a handle that Make
    // has just returned.
    static Node& NodeOf(const Tween& t) { return M().At(t.index_); }
};

namespace {

Tween TransformTween(const TransformTarget& t, Prop prop, unsigned mask, const V4& to, float duration, const char* name) {
    if (!t.object) return Invalid(name);
    return TweenFactory::Make(t.object, t.isComponent ? TargetKind::Component : TargetKind::GameObject, prop, mask, to, duration);
}

}  // namespace

Tween Tween::Move(TransformTarget t, Vec3 to, float d) { return TransformTween(t, Prop::Position, 7, Make(to.x, to.y, to.z), d, "Move"); }
Tween Tween::MoveX(TransformTarget t, float to, float d) { return TransformTween(t, Prop::Position, 1, Make(to), d, "MoveX"); }
// The slot holding the value must agree with the mask bit: Y is component 1, so the value goes
// second and the mask is 2. The other single-axis factories follow the same pairing.
Tween Tween::MoveY(TransformTarget t, float to, float d) { return TransformTween(t, Prop::Position, 2, Make(0, to), d, "MoveY"); }
Tween Tween::MoveXY(TransformTarget t, Vec2 to, float d) { return TransformTween(t, Prop::Position, 3, Make(to.x, to.y), d, "MoveXY"); }
Tween Tween::LocalMove(TransformTarget t, Vec3 to, float d) {
    return TransformTween(t, Prop::LocalPosition, 7, Make(to.x, to.y, to.z), d, "LocalMove");
}
Tween Tween::LocalMoveX(TransformTarget t, float to, float d) { return TransformTween(t, Prop::LocalPosition, 1, Make(to), d, "LocalMoveX"); }
Tween Tween::LocalMoveY(TransformTarget t, float to, float d) { return TransformTween(t, Prop::LocalPosition, 2, Make(0, to), d, "LocalMoveY"); }
Tween Tween::LocalMoveXY(TransformTarget t, Vec2 to, float d) {
    return TransformTween(t, Prop::LocalPosition, 3, Make(to.x, to.y), d, "LocalMoveXY");
}
Tween Tween::AnchorPos(TransformTarget t, Vec2 to, float d) {
    return TransformTween(t, Prop::AnchoredPosition, 3, Make(to.x, to.y), d, "AnchorPos");
}
Tween Tween::AnchorPosX(TransformTarget t, float to, float d) { return TransformTween(t, Prop::AnchoredPosition, 1, Make(to), d, "AnchorPosX"); }
Tween Tween::AnchorPosY(TransformTarget t, float to, float d) {
    return TransformTween(t, Prop::AnchoredPosition, 2, Make(0, to), d, "AnchorPosY");
}
Tween Tween::Scale(TransformTarget t, float to, float d) { return TransformTween(t, Prop::Scale, 7, Make(to, to, to), d, "Scale"); }
Tween Tween::Scale(TransformTarget t, Vec3 to, float d) { return TransformTween(t, Prop::Scale, 7, Make(to.x, to.y, to.z), d, "Scale"); }
Tween Tween::ScaleX(TransformTarget t, float to, float d) { return TransformTween(t, Prop::Scale, 1, Make(to), d, "ScaleX"); }
Tween Tween::ScaleY(TransformTarget t, float to, float d) { return TransformTween(t, Prop::Scale, 2, Make(0, to), d, "ScaleY"); }
Tween Tween::Rotate(TransformTarget t, float to, float d) { return TransformTween(t, Prop::Rotation, 1, Make(to), d, "Rotate"); }

Tween Tween::ShakePosition(TransformTarget t, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut,
                           bool snapping, RandomRange random) {
    // Checked here as well as in TransformTween, because NodeOf below needs a handle with a real
    // node behind it.
    if (!t.object) return Invalid("ShakePosition");
    Tween tween = TransformTween(t, Prop::Shake, 7, V4{}, duration, "ShakePosition");
    Node& n = TweenFactory::NodeOf(tween);
    n.ease = Ease::Linear;
    n.snapping = snapping;
    // The motion comes from the offsets in points, so both endpoints are marked as settled.
    n.startKnown = n.endKnown = true;
    // One direction change per segment; the last segment comes back to the start.
    const int segments = std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.f, duration))));
    // The count is vibrato times duration, rounded, and at least 2, which keeps the divisor
    // segments - 1 above zero. With vibrato 10 and duration 0.5 there are 5 points: four offsets
    // and a final zero.
    n.points.resize(static_cast<size_t>(segments));
    // Without a random source each draw gives its lower bound, so the shake is repeatable: the
    // first angle is 0 and later turns use -randomness.
    auto draw = [&](float lo, float hi) { return random ? random(lo, hi) : lo; };
    float angle = draw(0.f, 360.f);
    for (int k = 0; k < segments - 1; ++k) {
        // Each offset points roughly opposite the previous one, up to randomness degrees to either
        // side, which gives the back-and-forth motion.
        if (k > 0) angle = angle - 180.f + draw(-randomness, randomness);
        // With 5 segments the fade factors are 1, 0.75, 0.5 and 0.25, leading evenly to the zero
        // of the last point.
        const float f = fadeOut ? static_cast<float>(segments - 1 - k) / static_cast<float>(segments - 1) : 1.f;
        const float rad = angle * DEG2RAD;
        Vec3 off{std::cos(rad) * strength.x * f, std::sin(rad) * strength.y * f, 0};
        // Z is drawn only when it is used, so a flat shake takes one random number per offset.
        // Drawing it regardless would change the angles that a seeded source produces.
        if (strength.z != 0) off.z = draw(-1.f, 1.f) * strength.z * f;
        n.points[static_cast<size_t>(k)] = off;
    }
    n.points.back() = Vec3{};
    return tween;
}

Tween Tween::Fade(Graphic* g, float to, float d) {
    if (!g) return Invalid("Fade");
    // Mask 8 selects the fourth component, alpha, so red, green and blue stay out of the tween.
    return TweenFactory::Make(g, TargetKind::Component, Prop::GraphicColor, 8, Make(0, 0, 0, to), d);
}

Tween Tween::ColorTo(Graphic* g, Color to, float d) {
    if (!g) return Invalid("ColorTo");
    return TweenFactory::Make(g, TargetKind::Component, Prop::GraphicColor, 15, Make(to.r, to.g, to.b, to.a), d);
}

Tween Tween::Fade(VisualGroup* g, float to, float d) {
    if (!g) return Invalid("Fade");
    return TweenFactory::Make(g, TargetKind::Component, Prop::GroupAlpha, 1, Make(to), d);
}

Tween Tween::Custom(const Object* target, int dims, bool isInt, std::function<V4()> get, std::function<void(const V4&)> set,
                    const V4& to, float duration) {
    // Turns a component count into a mask with that many low bits set: 3 dimensions give (1 << 3)
    // - 1 = 7. The target may be null here, unlike in the transform and graphic factories.
    Tween t = TweenFactory::Make(const_cast<Object*>(target), TargetKind::Object, Prop::Custom, (1u << dims) - 1, to, duration);
    Node& n = TweenFactory::NodeOf(t);
    n.get = std::move(get);
    n.set = std::move(set);
    n.snapping = isInt;
    return t;
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> onStep) {
    Tween t = TweenFactory::Make(nullptr, TargetKind::None, Prop::Value, 1, Make(to), duration);
    Node& n = TweenFactory::NodeOf(t);
    n.ease = Ease::Linear;
    n.start = Make(from);
    n.end = Make(to);
    // There is no object to read a current value from, so both ends are fixed at creation.
    n.startKnown = n.endKnown = true;
    if (onStep) n.set = [fn = std::move(onStep)](const V4& v) { fn(v.v[0]); };
    return t;
}

Tween Tween::Value(int from, int to, float duration, std::function<void(int)> onStep) {
    Tween t = TweenFactory::Make(nullptr, TargetKind::None, Prop::Value, 1, Make(static_cast<float>(to)), duration);
    Node& n = TweenFactory::NodeOf(t);
    n.ease = Ease::Linear;
    // The cast in the callback below cuts off fractions, so 4.99 would be reported as 4; snapping
    // asks for whole values first. Both ends travel as float, which holds whole numbers exactly up
    // to 16777216.
    n.snapping = true;
    n.start = Make(static_cast<float>(from));
    n.end = Make(static_cast<float>(to));
    n.startKnown = n.endKnown = true;
    if (onStep) n.set = [fn = std::move(onStep)](const V4& v) { fn(static_cast<int>(v.v[0])); };
    return t;
}

Tween Tween::Typewriter(const Object* target, std::string_view richText, float duration, std::function<void(const std::string&)> set) {
    Tween t = TweenFactory::Make(const_cast<Object*>(target), TargetKind::Object, Prop::Typewriter, 1, Make(1), duration);
    Node& n = TweenFactory::NodeOf(t);
    n.ease = Ease::Linear;
    n.startKnown = n.endKnown = true;
    // What is animated is progress from 0 to 1, not a character count, so the text's length does
    // not affect the endpoints.
    n.start = Make(0);
    n.end = Make(1);
    n.typewriter = std::make_unique<detail::TypewriterData>();
    // Parse copies the text, so the caller's string need not outlive this call.
    n.typewriter->reveal.Parse(richText);
    n.typewriter->set = std::move(set);
    return t;
}

// ---- from-values ----

Tween& Tween::FromImpl(const V4& value, int dims, bool setNow) {
    Node* n = Live();
    if (!n) return *this;
    if (n->started) {
        Warn("From ignored: the tween has started");
        return *this;
    }
    if (n->prop == Prop::Shake || n->prop == Prop::Typewriter) {
        Warn("From ignored: shakes and typewriters have no from-value");
        return *this;
    }
    TweenManager& m = M();
    // A value tween has no target to read and begins from its stored start. Others are overwritten
    // with the current value, so components that the caller does not supply keep what the target
    // has now.
    V4 from = n->start;
    if (n->prop != Prop::Value && !m.Read(*n, from)) return *this;  // target gone: the tween dies at its next step
    // A single number fills each component in the mask: From(0) on a Scale tween sets x, y and z,
    // and on MoveY only y. Wider values are copied by position without looking at the mask.
    if (dims == 1) {
        for (int i = 0; i < 4; ++i)
            if (n->mask & (1u << i)) from.v[i] = value.v[0];
    } else {
        for (int i = 0; i < dims; ++i) from.v[i] = value.v[i];
    }
    n->start = from;
    n->startKnown = true;
    // Writing at once keeps the target from showing its old value during a delay or while it waits
    // in a sequence.
    if (setNow) m.WriteValue(*n, from);
    return *this;
}

Tween& Tween::From() {
    Node* n = Live();
    if (!n) return *this;
    if (n->started) {
        Warn("From ignored: the tween has started");
        return *this;
    }
    if (n->prop == Prop::Shake || n->prop == Prop::Typewriter || n->prop == Prop::Value) {
        Warn("From() ignored: this tween has no current value to swap with");
        return *this;
    }
    TweenManager& m = M();
    V4 cur;
    if (!m.Read(*n, cur)) return *this;
    // Swaps the two ends for the masked components. With x at 2, MoveX to 10 runs from 10 back to
    // 2; if relative, it runs from 2 + 10 = 12 to 2. The relative flag is read now, so SetRelative
    // has to come before From() to affect the start.
    V4 start = cur;
    for (int i = 0; i < 4; ++i)
        if (n->mask & (1u << i)) start.v[i] = n->relative ? cur.v[i] + n->to.v[i] : n->to.v[i];
    n->start = start;
    n->end = cur;
    n->startKnown = n->endKnown = true;
    m.WriteValue(*n, start);
    return *this;
}

Tween& Tween::From(float value, bool setNow) { return FromImpl(Make(value), 1, setNow); }
Tween& Tween::From(Vec2 value, bool setNow) { return FromImpl(Make(value.x, value.y), 2, setNow); }
Tween& Tween::From(Vec3 value, bool setNow) { return FromImpl(Make(value.x, value.y, value.z), 3, setNow); }
Tween& Tween::From(Color value, bool setNow) { return FromImpl(Make(value.r, value.g, value.b, value.a), 4, setNow); }

int Tween::Kill(const Object* target, bool complete) { return M().KillTarget(target, complete); }
bool Tween::IsTweening(const Object* target) { return M().IsTweening(target); }

// ---- sequences ----

Sequence Sequence::Create(const Object* target) {
    TweenManager& m = M();
    uint32_t index = m.Allocate();
    Node& n = m.At(index);
    n.kind = NodeKind::Sequence;
    n.ease = Ease::Linear;  // a sequence's own time runs straight
    n.target = Ref<Object>(const_cast<Object*>(target));
    n.targetKind = target ? TargetKind::Object : TargetKind::None;
    return Sequence(index, n.generation);
}

// The public methods all go through Add with either a tween or a callback, never both. The time
// argument matters only to Insert.
Sequence& Sequence::Append(const TweenHandle& t) { return Add(Place::Append, 0, &t, nullptr); }
Sequence& Sequence::Join(const TweenHandle& t) { return Add(Place::Join, 0, &t, nullptr); }
Sequence& Sequence::Insert(float at, const TweenHandle& t) { return Add(Place::Insert, at, &t, nullptr); }
Sequence& Sequence::Prepend(const TweenHandle& t) { return Add(Place::Prepend, 0, &t, nullptr); }
Sequence& Sequence::AppendCallback(std::function<void()> f) { return Add(Place::Append, 0, nullptr, std::move(f)); }
Sequence& Sequence::InsertCallback(float at, std::function<void()> f) { return Add(Place::Insert, at, nullptr, std::move(f)); }
Sequence& Sequence::PrependCallback(std::function<void()> f) { return Add(Place::Prepend, 0, nullptr, std::move(f)); }

Sequence& Sequence::AppendInterval(float seconds) {
    Node* s = Live();
    if (!s || seconds <= 0) return *this;
    if (s->started || !s->isRoot()) {
        Warn("AppendInterval ignored: the sequence has started or is nested");
        return *this;
    }
    // A gap is only extra duration, with no entry of its own. After a 1 second tween and a 0.5
    // second interval, the next Append starts at 1.5, while Join still lines up with that tween
    // because lastStart is untouched.
    s->duration += seconds;
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    Node* s = Live();
    if (!s || seconds <= 0) return *this;
    if (s->started || !s->isRoot()) {
        Warn("PrependInterval ignored: the sequence has started or is nested");
        return *this;
    }
    for (auto& e : s->entries) e.start += seconds;
    // Moves along with the entries so that a following Join still meets the same one.
    s->lastStart += seconds;
    s->duration += seconds;
    return *this;
}

Sequence& Sequence::Add(Place place, float at, const TweenHandle* tween, std::function<void()> callback) {
    Node* s = Live();
    if (!s) return *this;
    if (s->started || !s->isRoot()) {
        Warn("a sequence cannot change once it has started or is nested");
        return *this;
    }
    detail::SeqEntry entry;
    if (tween) {
        Node* t = tween->Live();
        if (!t) return *this;  // already gone: nothing to add
        // Adding a sequence to itself would make it its own parent, and a tween with a parent
        // already has a place on another timeline.
        if (t == s || !t->isRoot() || t->started) {
            Warn("only a tween that has not started and belongs to no sequence can join one");
            return *this;
        }
        // The child needs a finite length, since the sequence's duration and the start of the next
        // Append are computed from it. This must come before FullDuration is read.
        if (t->loops < 0 && t->duration > 0) {
            Warn("an endless tween plays once inside a sequence");
            t->loops = 1;
        }
        // Having a parent makes the child refuse a second Add and direct control; locked stops
        // later changes to delay and loops, which would no longer match the length copied into the
        // entry.
        t->parent = index_;
        t->locked = true;
        entry.node = tween->index_;
        entry.length = t->FullDuration();
    } else {
        entry.callback = std::move(callback);
    }
    switch (place) {
        // Append a 2 second tween, and it starts at 0; Join one of 3 seconds, and it also starts
        // at 0 and stretches the sequence to 3; the next Append then starts at 3.
        case Place::Append: entry.start = s->duration; break;
        case Place::Join: entry.start = s->lastStart; break;
        case Place::Insert: entry.start = std::max(0.f, at); break;
        case Place::Prepend:
            // Existing entries make room first, so the new one can take time 0. The duration grows
            // here by the full length, which is why the end is not applied again below.
            for (auto& e : s->entries) e.start += entry.length;
            s->duration += static_cast<float>(entry.length);
            entry.start = 0;
            break;
    }
    const double end = entry.start + entry.length;
    // Read before entry is moved away. Every kind of placement updates it, so Join after Insert or
    // Prepend lines up with that entry.
    s->lastStart = entry.start;
    if (place == Place::Prepend) {
        s->entries.insert(s->entries.begin(), std::move(entry));
    } else {
        // Entries are kept in the order of the calls, not sorted by start time: an Insert at 0
        // still goes to the back.
        s->entries.push_back(std::move(entry));
        // The maximum keeps an entry that ends early, such as an Insert in the middle, from
        // shortening the sequence.
        s->duration = std::max(s->duration, static_cast<float>(end));
    }
    return *this;
}

}  // namespace engine
