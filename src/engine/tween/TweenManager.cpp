/*
 * Owns the pooled records behind tween and sequence handles and steps them in time. Each frame
 * Update walks the root records and gives each a new total time; Drive turns that into a loop and
 * a position, ApplyAt eases it, and Write puts the value on the target, or DriveChildren passes
 * the time down to a sequence's children. A false result travelling back up means the pass must
 * stop, because its root was killed or moved by a newer pass. Killing only marks a record; it is
 * recycled by Reclaim or Clear once depth_ is zero.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/tween/TweenNode.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

using detail::kNoNode;
using detail::Node;
using detail::NodeKind;
using detail::Prop;
using detail::V4;

namespace {

// Frame times are float sums: a position this close to a boundary counts as on it, so a 0.3 s tween
// stepped by 0.1 s ends on the third step.
constexpr double kEps = 1e-5;
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// Total time with the delay: a delay of 0.4 and two loops of 0.3 give 1.0. The zero-length test
// comes first, so a record without duration ends at its delay even with endless loops. An infinite
// result therefore implies a positive duration, which CompleteNode relies on when it divides.
double detail::Node::FullDuration() const {
    if (duration <= 0) return delay;
    if (loops < 0) return kInf;
    return delay + static_cast<double>(duration) * loops;
}

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

int TweenManager::Install(World& world) {
    // Start from an empty pool, so nothing left from an earlier world is stepped by the new hook.
    Get().Clear();
    return world.AddFrameHook(FramePhase::AfterRoutines, [] { Get().Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

// ---- pool ----

Node& TweenManager::At(uint32_t index) const { return chunks_[index >> kChunkBits][index & (kChunkSize - 1)]; }

// Turns a handle back into its record. The generation must match, since the slot may have been
// recycled, and the walk up the parents makes a nested record count as gone as soon as a sequence
// around it is killed.
Node* TweenManager::LiveNode(uint32_t index, uint32_t generation) const {
    if (index >= count_) return nullptr;
    Node& n = At(index);
    if (!n.inUse || n.generation != generation) return nullptr;
    for (uint32_t i = index;;) {
        const Node& x = At(i);
        if (x.killed) return nullptr;
        if (x.parent == kNoNode) break;
        i = x.parent;
    }
    return &n;
}

uint32_t TweenManager::RootOf(uint32_t index) const {
    while (At(index).parent != kNoNode) index = At(index).parent;
    return index;
}

// Takes a freed slot first and grows the pool only when there is none. The record is listed in
// roots_ even if a sequence adopts it later, so code walking roots_ has to test parent.
uint32_t TweenManager::Allocate() {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // Growth adds a chunk and never moves existing records, so a Node reference held across a
        // callback stays valid when that callback creates tweens.
        if ((count_ >> kChunkBits) >= chunks_.size()) chunks_.push_back(std::make_unique<Node[]>(kChunkSize));
        index = count_++;
    }
    Node& n = At(index);
    n.inUse = true;
    ++inUse_;
    roots_.push_back(index);
    return index;
}

// Recycles a record together with its nested ones, children first. It fires no callbacks, and the
// caller must make sure that no running pass still uses the tree.
void TweenManager::FreeTree(uint32_t index) {
    Node& n = At(index);
    if (!n.inUse) return;
    for (auto& e : n.entries)
        if (e.node != kNoNode) FreeTree(e.node);
    // Keep the vectors' room for the next tween that lands in this record.
    auto entries = std::move(n.entries);
    auto marks = std::move(n.marks);
    auto points = std::move(n.points);
    entries.clear();
    marks.clear();
    points.clear();
    // A new generation makes every old handle to this slot stale. Zero is skipped on wrap-around
    // because default-constructed handles carry it.
    uint32_t generation = n.generation + 1;
    if (generation == 0) generation = 1;
    n = Node{};
    n.generation = generation;
    n.entries = std::move(entries);
    n.marks = std::move(marks);
    n.points = std::move(points);
    free_.push_back(index);
    --inUse_;
}

// Frees killed roots and compacts roots_ in place, keeping its order. It does nothing while any
// callback or pass is on the stack, so callers can invoke it freely and the outermost one does the
// work.
void TweenManager::Reclaim() {
    if (depth_ > 0) return;
    size_t w = 0;
    for (size_t i = 0; i < roots_.size(); ++i) {
        uint32_t r = roots_[i];
        Node& n = At(r);
        if (!n.inUse || n.parent != kNoNode) continue;  // freed with its sequence, or nested since
        if (n.killed) {
            FreeTree(r);
            continue;
        }
        roots_[w++] = r;
    }
    roots_.resize(w);
}

// Drops everything without firing OnKill. Inside a callback it only marks the records, and the
// raised epoch makes the running pass unwind.
void TweenManager::Clear() {
    if (depth_ > 0) {
        // Inside a callback: the running records must outlive it; they go at the end of the update.
        for (uint32_t r : roots_)
            if (At(r).inUse) At(r).killed = true, ++At(r).epoch;
        return;
    }
    for (uint32_t r : roots_)
        if (At(r).inUse && At(r).parent == kNoNode) FreeTree(r);
    roots_.clear();
    // Anything left (should be nothing) goes too.
    for (uint32_t i = 0; i < count_; ++i)
        if (At(i).inUse) FreeTree(i);
}

// Counts top-level records only: a sequence is one however many tweens it holds, and paused or
// completed ones count until they are killed.
int TweenManager::ActiveCount() const {
    int n = 0;
    for (uint32_t r : roots_) {
        const Node& x = At(r);
        n += x.inUse && !x.killed && x.parent == kNoNode;
    }
    return n;
}

int TweenManager::RecordsInUse() const { return inUse_; }

// ---- update ----

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    if (updating_) return;  // a callback stepping the manager again would tear the running step
    updating_ = true;
    ++depth_;
    const size_t count = roots_.size();  // tweens made by callbacks during this step start next step
    for (size_t i = 0; i < count; ++i) {
        // Indexed afresh on each turn, since a callback may append to roots_ and move its storage.
        const uint32_t index = roots_[i];
        Node& n = At(index);
        if (!n.inUse || n.killed || n.parent != kNoNode || !n.playing || n.completed) continue;
        // Skipping here leaves elapsed at 0, so the first item added later still plays from its
        // beginning.
        if (n.kind == NodeKind::Sequence && n.entries.empty() && n.duration <= 0) continue;  // nothing yet
        if (!TargetAlive(n)) {
            KillNode(index);
            continue;
        }
        double step = static_cast<double>(n.unscaled ? unscaledDeltaTime : deltaTime) * n.timeScale;
        // Written as a negated test so that NaN becomes 0 along with negative steps: a frame never
        // moves a tween backwards.
        if (!(step > 0)) step = 0;
        const double full = n.FullDuration();
        double to = n.elapsed + step;
        if (to > full - kEps) to = full;
        // Each pass takes a new epoch. If a callback starts another pass on the same root, the
        // older one sees the mismatch in Aborted and stops instead of writing outdated values.
        Ctx c{index, ++n.epoch, true};
        Drive(index, to, c);
        // The kill waits until Drive has returned, so OnKill comes after OnComplete.
        if (n.inUse && !n.killed && n.completed && n.autoKill) KillNode(index);
    }
    --depth_;
    updating_ = false;
    Reclaim();
}

// True once the pass may no longer go on: its root was freed, killed, or taken over by a pass with
// a newer epoch. It looks at the root because a pass covers the whole tree.
bool TweenManager::Aborted(const Ctx& c) const {
    const Node& r = At(c.root);
    return !r.inUse || r.killed || r.epoch != c.epoch;
}

// Runs one of a record's callbacks, if set, and tells whether the pass may continue. Raising
// depth_ keeps the record in place while user code runs.
bool TweenManager::Fire(uint32_t index, std::function<void()> Node::*slot, const Ctx& c) {
    Node& n = At(index);
    if (!(n.*slot)) return !Aborted(c);
    // Run it from a local: the callback may replace itself or end its tween. A re-entrant firing of
    // the same slot meanwhile finds it empty and is skipped.
    std::function<void()> fn = std::move(n.*slot);
    n.*slot = nullptr;
    const uint32_t generation = n.generation;
    ++depth_;
    fn();
    --depth_;
    // Put the function back for later loops, unless the callback installed a replacement or the
    // slot now belongs to another tween.
    if (n.inUse && n.generation == generation && !(n.*slot)) n.*slot = std::move(fn);
    return !Aborted(c);
}

// Moves a record to total time `to` (delay included) and fires what lies on the way.
bool TweenManager::Drive(uint32_t index, double to, const Ctx& c) {
    Node& n = At(index);
    // An inert record reports success, so its sequence carries on without it.
    if (n.inert) return true;
    // A nested sequence writes no property itself, so nothing further down would notice the death
    // of its own target. Roots are checked by the callers.
    if (n.kind == NodeKind::Sequence && !n.isRoot() && !TargetAlive(n)) return TargetDied(index, c);
    const double full = n.FullDuration();
    to = std::clamp(to, 0.0, full);
    if (full - to < kEps) to = full;
    const double prev = n.elapsed;
    // Nothing to do when already there. The applied flag lets the very first pass through even at
    // time 0, where elapsed already equals the goal.
    if (to == prev && n.applied) return true;
    const bool forward = to >= prev;
    n.elapsed = to;
    // On a jump (inner false) the root still reports its start, update and completion, while
    // nested records stay silent.
    const bool own = n.isRoot() || c.inner;  // this record's own start / update / complete callbacks
    const bool steps = c.inner;              // step callbacks (not when jumping)

    if (to < n.delay && n.delay - to >= kEps) {
        // Moved back into the delay after having started: show the start value again. A record
        // that has not started writes nothing, so its target is left alone during the delay.
        if (!forward && n.started) {
            n.completed = false;
            return ApplyAt(index, 0, 0, false, c);
        }
        return true;
    }
    // Runs once per record, when the delay is over. Later loops and rewinds reuse the start and
    // end values found here.
    if (!n.started) {
        n.started = true;
        n.locked = true;
        if (!Prepare(index, c)) return false;
        if (n.inert) return true;
        if (own && !Fire(index, &Node::onStart, c)) return false;
    }

    const double dur = n.duration;
    const int total = n.loops;
    const double active = std::max(0.0, to - n.delay);
    bool done;
    int loop;
    double pos;
    if (dur <= 0) {
        done = true;
        loop = std::max(total, 1) - 1;
        pos = 0;
    } else {
        // Example with duration 0.5, three loops and 1.2 played: not done, loop 2, position 0.2.
        // At 1.5 it is done and stays at loop 2, position 0.5, rather than moving to the start of
        // a fourth loop.
        done = total > 0 && active >= dur * total - kEps;
        if (done) {
            loop = total - 1;
            pos = dur;
        } else {
            loop = static_cast<int>(std::floor((active + kEps) / dur));
            pos = std::max(0.0, active - loop * dur);
        }
    }

    if (forward) {
        if (steps && dur > 0) {
            // Every loop end crossed in this step, in order (the last one is the completion below).
            const double before = std::max(0.0, prev - n.delay);
            // With duration 0.5, going from 0.4 to 1.2 gives first 1 and last 2, so the ends of
            // loops 0 and 1 are each applied and reported before the final position in loop 2.
            long first = n.applied ? static_cast<long>(std::floor((before + kEps) / dur)) + 1 : 1;
            long last = static_cast<long>(std::floor((active + kEps) / dur));
            if (total > 0) last = std::min<long>(last, total - 1);
            for (long k = first; k <= last; ++k) {
                // Apply the exact end of the loop before reporting it, so that OnStepComplete sees
                // the end value and a sequence fires what was left in that loop.
                if (!ApplyAt(index, static_cast<int>(k - 1), dur, true, c)) return false;
                if (n.inert) return true;
                // Restart and Incremental sequences must put their children back before the next
                // loop. A yoyo keeps them where they are, because its next loop runs from there.
                if (n.kind == NodeKind::Sequence && n.loopType != LoopType::Yoyo && !RewindChildren(index, c)) return false;
                n.loop = static_cast<int>(k);
                if (own && !Fire(index, &Node::onStepComplete, c)) return false;
            }
        }
        n.loop = loop;
        if (!ApplyAt(index, loop, pos, true, c)) return false;
        if (n.inert) return true;
        if (own && !Fire(index, &Node::onUpdate, c)) return false;
        if (done && !n.completed) {
            // Set before the callbacks, so they already find the tween complete and a nested pass
            // cannot report the end twice.
            n.completed = true;
            if (steps && own && !Fire(index, &Node::onStepComplete, c)) return false;
            if (own && !Fire(index, &Node::onComplete, c)) return false;
        }
    } else {
        // Going back clears the completion, so reaching the end again reports it again.
        n.completed = false;
        const bool loopChanged = loop != n.loop;
        n.loop = loop;
        // If the move back lands in another loop, the children's playhead belongs to a different
        // loop and cannot be stepped mark by mark; they are then placed directly, without
        // callbacks.
        Ctx jump{c.root, c.epoch, c.inner && !loopChanged};
        if (!ApplyAt(index, loop, pos, false, jump)) return false;
        if (n.inert) return true;
        if (own && !Fire(index, &Node::onUpdate, c)) return false;
    }
    return true;
}

bool TweenManager::ApplyAt(uint32_t index, int loop, double pos, bool forward, const Ctx& c) {
    Node& n = At(index);
    n.applied = true;
    // Odd loops of a yoyo run mirrored. At position 0.2 of a 0.5 loop, a sequence is driven to 0.3
    // and a tween eases 0.6 instead of 0.4, so the way back retraces the same curve.
    const bool back = n.loopType == LoopType::Yoyo && (loop & 1);
    if (n.kind == NodeKind::Sequence) {
        (void)forward;
        return DriveChildren(index, back ? n.duration - pos : pos, c);
    }
    // Without a duration the progress is 1 at once, so the end value is written straight away; a
    // yoyo with an even loop count turns it into 0.
    double t = n.duration > 0 ? pos / n.duration : 1.0;
    if (back) t = 1 - t;
    const float tf = static_cast<float>(t);
    float e = n.easeFn ? n.easeFn(tf) : EaseValue(n.ease, tf, n.easeParam, n.easePeriod);
    const int increments = n.loopType == LoopType::Incremental ? loop : 0;
    return Write(index, e, increments, c);
}

// Fixes what the record needs before its first write: marks and playhead for a sequence, start and
// end values for a tween. It runs after the delay so that it picks up changes made to the target
// meanwhile.
bool TweenManager::Prepare(uint32_t index, const Ctx& c) {
    Node& n = At(index);
    if (n.kind == NodeKind::Sequence) {
        BuildMarks(n);
        n.cursor = 0;
        n.fresh = true;
        return true;
    }
    switch (n.prop) {
        case Prop::Value:
        case Prop::Typewriter: return true;
        case Prop::Shake: {
            V4 cur;
            if (!Read(n, cur)) return TargetDied(index, c);
            n.start = cur;
            return true;
        }
        default: break;
    }
    V4 cur;
    // The target is read only if one of the two ends is still open.
    if (!n.startKnown || !n.endKnown) {
        if (!Read(n, cur)) return TargetDied(index, c);
    }
    if (!n.startKnown) n.start = cur;
    if (!n.endKnown) {
        // With a start of 2 and a goal of 5, a relative tween ends at 7 and an absolute one at 5.
        for (int i = 0; i < 4; ++i) n.end.v[i] = n.relative ? n.start.v[i] + n.to.v[i] : n.to.v[i];
    }
    return true;
}

// Decides what a lost target means: a root is killed and its pass stops, while a nested record
// just goes quiet and the result follows the state of the root.
bool TweenManager::TargetDied(uint32_t index, const Ctx& c) {
    Node& n = At(index);
    if (n.isRoot()) {
        KillNode(index);
        return false;
    }
    n.inert = true;  // nested: stop touching it, let the sequence go on
    return !Aborted(c);
}

// ---- sequences ----

void TweenManager::BuildMarks(Node& s) {
    s.marks.clear();
    for (const auto& e : s.entries) {
        // A callback contributes one mark, a tween its start and its end. A tween from 0 to 0.3
        // with a callback at 0.3 gives the marks 0 and 0.3.
        s.marks.push_back(e.start);
        if (e.node != kNoNode) s.marks.push_back(e.start + e.length);
    }
    std::sort(s.marks.begin(), s.marks.end());
    s.marks.erase(std::unique(s.marks.begin(), s.marks.end()), s.marks.end());
}

// Moves a sequence's playhead from cursor to the new time. Jumps place the children in one go;
// normal steps stop at each mark in between.
bool TweenManager::DriveChildren(uint32_t seq, double to, const Ctx& c) {
    Node& s = At(seq);
    if (!c.inner) return JumpChildren(seq, to, c);
    const double from = s.cursor;
    const int count = static_cast<int>(s.entries.size());
    // When the time is unchanged the last direction is kept, so a pass that was cut short is
    // resumed the way it was going.
    const bool forward = s.fresh || to > from || (to == from && s.cursorForward);
    if (!s.fresh) {
        // Finish first a pass that a callback cut short (it completed or moved its sequence).
        bool pending = forward ? s.cursorForward && s.cursorIndex < count : !s.cursorForward && s.cursorIndex > -1;
        if (pending && !StepChildren(seq, from, forward, c)) return false;
    }
    if (forward) {
        if (to == from && !s.fresh) return true;
        // Stop at every start, end and callback on the way so that events fire in time order even
        // when one step crosses many of them.
        for (double m : s.marks) {
            // A fresh pass also takes the mark it stands on, otherwise callbacks at time 0 would
            // be missed. With marks 0, 0.3 and 0.4, going from 0.1 to 0.5 stops at 0.3, 0.4 and
            // finally 0.5.
            if (m < from || (m == from && !s.fresh)) continue;
            if (m >= to) break;
            if (!StepChildren(seq, m, true, c)) return false;
        }
        return StepChildren(seq, to, true, c);
    }
    for (auto it = s.marks.rbegin(); it != s.marks.rend(); ++it) {
        double m = *it;
        if (m >= from) continue;
        if (m <= to) break;
        if (!StepChildren(seq, m, false, c)) return false;
    }
    return StepChildren(seq, to, false, c);
}

bool TweenManager::StepChildren(uint32_t seq, double to, bool forward, const Ctx& c) {
    Node& s = At(seq);
    const int count = static_cast<int>(s.entries.size());
    constexpr double eps = 1e-9;
    // Marks split every step at callback times, so the callbacks due in one pass all sit at `to`
    // (or, on a fresh pass, at or before it). Before each fires, the playhead moves onto it: a
    // re-entrant step then neither fires it again nor skips the ones after it.
    const bool fresh = s.fresh;
    const double cursor = s.cursor;
    const int doneIndex = s.cursorIndex;
    const bool atCursor = !fresh && std::fabs(to - cursor) <= eps;
    // Tells whether the callback of entry i, placed at time at, belongs to this pass. When
    // resuming at the cursor, only entries beyond the last one fired qualify: after index 2 going
    // forward, 3 and up. The old cursor is excluded in both directions, so a callback sitting
    // exactly where a yoyo turns fires once, not twice.
    auto due = [&](int i, double at) {
        if (fresh) return at <= to + eps;
        if (atCursor) return std::fabs(at - to) <= eps && (forward ? i > doneIndex : i < doneIndex);
        if (forward) return at > cursor + eps && at <= to + eps;
        return at >= to - eps && at < cursor - eps;
    };
    auto fire = [&](int i) {
        s.cursor = to;
        s.fresh = false;
        s.cursorIndex = i;
        s.cursorForward = forward;
        ++depth_;
        s.entries[i].callback();  // entries are fixed once a sequence runs, and records are not freed meanwhile
        --depth_;
        return !Aborted(c);
    };
    if (forward) {
        // First what is under way catches up with `to`, so that a callback there sees every tween
        // at that time; then, in the order they were added, the callbacks and tweens that begin at `to`.
        for (int i = 0; i < count; ++i) {
            auto& e = s.entries[i];
            if (e.node == kNoNode || e.start >= to - eps) continue;
            // The child gets its local time. Drive clamps it to the child's length and returns
            // early for one already at its end, so finished children need no test here.
            if (!Drive(e.node, to - e.start, c)) return false;
        }
        for (int i = 0; i < count; ++i) {
            auto& e = s.entries[i];
            if (e.node == kNoNode) {
                if (e.callback && due(i, e.start) && !fire(i)) return false;
            } else if (std::fabs(e.start - to) < eps) {
                if (!Drive(e.node, to - e.start, c)) return false;
            }
        }
    } else {
        // Going back (yoyo): the tweens return to `to` first, latest first; then the callbacks.
        for (int i = count - 1; i >= 0; --i) {
            auto& e = s.entries[i];
            if (e.node == kNoNode) continue;
            Node& child = At(e.node);
            // Skip children that never started or already stand at or before this time; otherwise
            // driving them would start them or move them forward.
            if (!child.started || child.elapsed <= to - e.start) continue;
            if (!Drive(e.node, std::max(0.0, to - e.start), c)) return false;
        }
        for (int i = count - 1; i >= 0; --i) {
            auto& e = s.entries[i];
            if (e.node == kNoNode && e.callback && due(i, e.start) && !fire(i)) return false;
        }
    }
    s.cursor = to;
    s.fresh = false;
    // Marks the pass as finished, past the last entry in its direction, so DriveChildren finds
    // nothing pending.
    s.cursorIndex = forward ? count : -1;
    s.cursorForward = forward;
    return true;
}

// Places the children directly at a time without stepping through the marks. Going back runs in
// reverse order, so where two tweens write the same property, the earlier entry has the last word.
bool TweenManager::JumpChildren(uint32_t seq, double to, const Ctx& c) {
    Node& s = At(seq);
    const bool forward = s.fresh || to >= s.cursor;
    const size_t count = s.entries.size();
    for (size_t k = 0; k < count; ++k) {
        size_t i = forward ? k : count - 1 - k;
        auto& e = s.entries[i];
        if (e.node == kNoNode) continue;
        Node& child = At(e.node);
        if (to + 1e-9 >= e.start) {
            if (!Drive(e.node, to - e.start, c)) return false;
        } else if (child.started) {
            if (!Drive(e.node, 0, c)) return false;
        }
    }
    // Jumps fire nothing: whatever sits at the new position counts as done.
    s.cursor = to;
    s.fresh = false;
    s.cursorIndex = static_cast<int>(count);
    s.cursorForward = true;
    return true;
}

// Puts started children back at time 0 silently before the next loop, last entry first so that the
// earliest start values remain. The fresh flag makes callbacks at time 0 due again.
bool TweenManager::RewindChildren(uint32_t seq, const Ctx& c) {
    Node& s = At(seq);
    Ctx jump{c.root, c.epoch, false};
    for (size_t i = s.entries.size(); i-- > 0;) {
        auto& e = s.entries[i];
        if (e.node == kNoNode) continue;
        Node& child = At(e.node);
        if (!child.started) continue;
        if (!Drive(e.node, 0, jump)) return false;
        child.completed = false;
    }
    s.cursor = 0;
    s.fresh = true;
    return true;
}

// ---- properties ----

bool TweenManager::TargetAlive(const Node& n) const {
    if (n.targetKind == detail::TargetKind::None) return true;
    Object* o = n.target.Get();
    return o && !o->IsDestroying();
}

namespace {

// The cast is unchecked, so targetKind must tell truthfully whether the target is a component or a
// game object. Returns null once the target is gone.
Transform* TransformOf(const Node& n) {
    Object* o = n.target.Get();
    if (!o || o->IsDestroying()) return nullptr;
    GameObject* g = n.targetKind == detail::TargetKind::Component ? static_cast<Component*>(o)->gameObject()
                                                                   : static_cast<GameObject*>(o);
    return g ? &g->transform() : nullptr;
}

// Also unchecked: callers choose T from the record's prop, which has to agree with the type of the
// target.
template <class T>
T* ComponentOf(const Node& n) {
    Object* o = n.target.Get();
    if (!o || o->IsDestroying()) return nullptr;
    return static_cast<T*>(o);
}

V4 FromVec3(Vec3 v) { return {{v.x, v.y, v.z, 0}}; }

// Replaces only the axes whose bit is set (1 x, 2 y, 4 z) and keeps the others at their current
// values. Tweens with masks 1 and 2 can thus move the same object at the same time.
Vec3 Masked(Vec3 cur, const V4& v, unsigned mask) {
    if (mask & 1) cur.x = v.v[0];
    if (mask & 2) cur.y = v.v[1];
    if (mask & 4) cur.z = v.v[2];
    return cur;
}

}  // namespace

// Reads the animated property into up to four floats, with unused components at 0. False means
// that the target is gone.
bool TweenManager::Read(Node& n, V4& out) const {
    if (!TargetAlive(n)) return false;
    switch (n.prop) {
        case Prop::Position:
            if (Transform* t = TransformOf(n)) return out = FromVec3(t->position()), true;
            return false;
        case Prop::LocalPosition:
        case Prop::Shake:
            if (Transform* t = TransformOf(n)) return out = FromVec3(t->localPosition()), true;
            return false;
        case Prop::AnchoredPosition:
            if (Transform* t = TransformOf(n)) return out = FromVec3(t->anchoredPosition()), true;
            return false;
        case Prop::Scale:
            if (Transform* t = TransformOf(n)) return out = FromVec3(t->localScale()), true;
            return false;
        case Prop::Rotation:
            if (Transform* t = TransformOf(n)) return out = V4{{t->localRotation(), 0, 0, 0}}, true;
            return false;
        case Prop::GraphicColor:
            if (Graphic* g = ComponentOf<Graphic>(n)) {
                Color col = g->color();
                out = {{col.r, col.g, col.b, col.a}};
                return true;
            }
            return false;
        case Prop::GroupAlpha:
            if (VisualGroup* g = ComponentOf<VisualGroup>(n)) return out = V4{{g->alpha, 0, 0, 0}}, true;
            return false;
        case Prop::Custom:
            out = n.get ? n.get() : V4{};
            return true;
        case Prop::Value:
        case Prop::Typewriter:
            out = n.start;
            return true;
    }
    return false;
}

bool TweenManager::WriteValue(Node& n, const V4& v) {
    // Each case resolves its target once and gives up when it is gone.
    const unsigned mask = n.mask;
    switch (n.prop) {
        case Prop::Position:
            if (Transform* t = TransformOf(n)) return t->SetPosition(Masked(t->position(), v, mask)), true;
            return false;
        case Prop::LocalPosition:
            if (Transform* t = TransformOf(n)) return t->SetLocalPosition(Masked(t->localPosition(), v, mask)), true;
            return false;
        case Prop::AnchoredPosition:
            if (Transform* t = TransformOf(n)) return t->SetAnchoredPosition(Masked(t->anchoredPosition(), v, mask).xy()), true;
            return false;
        case Prop::Scale:
            if (Transform* t = TransformOf(n)) return t->SetLocalScale(Masked(t->localScale(), v, mask)), true;
            return false;
        case Prop::Rotation:
            if (Transform* t = TransformOf(n)) return t->SetLocalRotation(v.v[0]), true;
            return false;
        case Prop::GraphicColor:
            if (Graphic* g = ComponentOf<Graphic>(n)) {
                Color col = g->color();
                if (mask & 1) col.r = v.v[0];
                if (mask & 2) col.g = v.v[1];
                if (mask & 4) col.b = v.v[2];
                if (mask & 8) col.a = v.v[3];
                g->SetColor(col);
                return true;
            }
            return false;
        case Prop::GroupAlpha:
            if (VisualGroup* g = ComponentOf<VisualGroup>(n)) return g->alpha = v.v[0], true;
            return false;
        case Prop::Shake:
            if (Transform* t = TransformOf(n)) return t->SetLocalPosition(Masked(t->localPosition(), v, 7)), true;
            return false;
        case Prop::Custom:
        case Prop::Value:
            // Checked before calling out, because the setter may touch the target.
            if (!TargetAlive(n)) return false;
            if (n.set) n.set(v);
            return true;
        case Prop::Typewriter: return TargetAlive(n);
    }
    return false;
}

// Computes the value for eased progress e and writes it. Here e may lie outside 0 to 1 for
// overshooting eases; plain values follow it, while typewriters and shakes clamp it.
bool TweenManager::Write(uint32_t index, float e, int increments, const Ctx& c) {
    Node& n = At(index);
    V4 v;
    if (n.prop == Prop::Typewriter) {
        if (!TargetAlive(n)) return TargetDied(index, c);
        auto& tw = *n.typewriter;
        const int total = tw.reveal.VisibleCount();
        // With 10 visible characters, 0.45 shows 4. The small addition keeps a product just below
        // a whole number from losing a character.
        int shown = static_cast<int>(std::floor(std::clamp(e, 0.f, 1.f) * total + 1e-4f));
        shown = std::clamp(shown, 0, total);
        // The setter is called only when the count changes, not at every step.
        if (shown == tw.shown) return true;
        tw.shown = shown;
        tw.reveal.Prefix(shown, tw.buffer);
        if (tw.set) {
            ++depth_;
            tw.set(tw.buffer);
            --depth_;
        }
        return !Aborted(c);
    }
    if (n.prop == Prop::Shake) {
        const size_t count = n.points.size();
        Vec3 off;
        if (count > 0) {
            // The points split the progress evenly, starting from no offset. With 4 points, 0.6
            // gives 2.4: 40% of the way from points[1] to points[2]. At 1, k is held at 3 and u
            // becomes 1, which lands on the last point without reading past it.
            const float along = std::clamp(e, 0.f, 1.f) * static_cast<float>(count);
            size_t k = std::min(static_cast<size_t>(along), count - 1);
            float u = along - static_cast<float>(k);
            Vec3 a = k == 0 ? Vec3{} : n.points[k - 1];
            off = Vec3::Lerp(a, n.points[k], u);
        }
        Vec3 p{n.start.v[0] + off.x, n.start.v[1] + off.y, n.start.v[2] + off.z};
        if (n.snapping) p = {std::round(p.x), std::round(p.y), std::round(p.z)};
        v = FromVec3(p);
    } else {
        for (int i = 0; i < 4; ++i) {
            float change = n.end.v[i] - n.start.v[i];
            // From 0 to 2 at e 0.5 with three loops behind it gives 0 + 1 + 6 = 7.
            v.v[i] = n.start.v[i] + change * e + change * static_cast<float>(increments);
            if (n.snapping) v.v[i] = std::round(v.v[i]);
        }
    }
    bool custom = n.prop == Prop::Custom || n.prop == Prop::Value;
    // These two kinds run user code, which may kill tweens; the depth keeps the record from being
    // freed under it.
    if (custom) ++depth_;
    bool ok = WriteValue(n, v);
    if (custom) --depth_;
    if (!ok) return TargetDied(index, c);
    return !Aborted(c);
}

// ---- control ----

void TweenManager::KillNode(uint32_t index) {
    Node& n = At(index);
    if (!n.inUse || n.killed) return;
    n.killed = true;
    n.playing = false;
    ++n.epoch;
    if (n.onKill) {
        std::function<void()> fn = std::move(n.onKill);
        n.onKill = nullptr;
        ++depth_;
        fn();
        --depth_;
    }
}

void TweenManager::CompleteNode(uint32_t index, bool withCallbacks) {
    Node& n = At(index);
    if (!n.inUse || n.killed) return;
    if (!n.completed) {
        if (!TargetAlive(n)) {
            KillNode(index);
            return;
        }
        ++depth_;
        Ctx c{index, ++n.epoch, withCallbacks};
        double to = n.FullDuration();
        const bool endless = std::isinf(to);
        if (endless) {
            // Endless: finish at the end of the loop under way.
            double active = std::max(0.0, n.elapsed - n.delay);
            // With delay 0.2, duration 0.4 and 1.2 elapsed, 1.0 has been played, or 2.5 loops, so
            // the goal is three loops: 0.2 + 1.2 = 1.4.
            double loops = n.applied ? std::floor(active / n.duration + kEps) + 1 : 1;
            to = n.delay + loops * n.duration;
        }
        bool ok = Drive(index, to, c);
        // Drive reports completion only for a finite loop count, so an endless record is marked
        // and reported here.
        if (ok && endless && n.inUse && !n.killed && !n.completed) {
            n.completed = true;
            Fire(index, &Node::onComplete, c);
        }
        --depth_;
    }
    if (n.inUse && !n.killed && n.completed && n.autoKill) KillNode(index);
    Reclaim();
}

// Jumps to t seconds after the delay; a negative t counts as 0 and a t past the end is clamped by
// Drive. Landing on the end also kills the tween when autoKill is on.
void TweenManager::GotoNode(uint32_t index, double t, bool andPlay) {
    Node& n = At(index);
    if (!n.inUse || n.killed) return;
    if (!TargetAlive(n)) {
        KillNode(index);
        return;
    }
    ++depth_;
    Ctx c{index, ++n.epoch, false};
    double to = n.delay + std::max(0.0, t);
    Drive(index, to, c);
    if (n.inUse && !n.killed) n.playing = andPlay;
    --depth_;
    if (n.inUse && !n.killed && n.completed && n.autoKill) KillNode(index);
    Reclaim();
}

// Kills (completing first when asked) every live top-level tween the filter picks; callers hold the
// depth so that nothing is reclaimed while the roots are walked.
template <class Filter>
int TweenManager::KillRoots(Filter&& pick, bool complete) {
    int killed = 0;
    // The count is fixed up front, so tweens created by callbacks during the walk are spared.
    const size_t count = roots_.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t r = roots_[i];
        Node& n = At(r);
        if (!n.inUse || n.killed || n.parent != kNoNode || !pick(n)) continue;
        if (complete) CompleteNode(r, true);
        // Still needed after completing, for tweens with autoKill off; for one already killed it
        // does nothing.
        KillNode(r);
        ++killed;
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    ++depth_;
    int killed = KillRoots([](const Node&) { return true; }, complete);
    --depth_;
    Reclaim();
    return killed;
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    // A null target must stop here, since records without a target would compare equal to it.
    if (!target) return 0;
    ++depth_;
    int found = KillRoots([target](const Node& n) { return n.target.Get() == target; }, complete);
    // Nested tweens on the target stop touching it; their sequences go on.
    for (uint32_t i = 0; i < count_; ++i) {
        Node& n = At(i);
        if (n.inUse && !n.killed && n.parent != kNoNode && !n.inert && n.target.Get() == target) n.inert = true;
    }
    --depth_;
    Reclaim();
    return found;
}

// Unlike the count returned by KillTarget, this includes nested tweens. One kept after completion
// with autoKill off no longer counts, and a nested one counts until its outermost sequence
// completes.
bool TweenManager::IsTweening(const Object* target) const {
    if (!target) return false;
    for (uint32_t i = 0; i < count_; ++i) {
        const Node& n = At(i);
        if (n.inUse && !n.inert && n.target.Get() == target && LiveNode(i, n.generation) && !At(RootOf(i)).completed) return true;
    }
    return false;
}

}  // namespace engine
