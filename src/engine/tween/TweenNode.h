#pragma once
// Internal: the record behind every tween handle, and the enums that describe it. Only the tween
// library includes this; users see Tween.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/RichTextReveal.h"
#include "engine/tween/Tween.h"

namespace engine {

namespace detail {

inline constexpr uint32_t kNoNode = 0xFFFFFFFFu;

enum class NodeKind : unsigned char { Tweener, Sequence };

// What a tweener writes.
enum class Prop : unsigned char {
    Position,          // world position (Vec3, masked)
    LocalPosition,     // local position (Vec3, masked)
    AnchoredPosition,  // rect objects (Vec2, masked)
    Scale,             // local scale (Vec3, masked)
    Rotation,          // local rotation in degrees (float)
    GraphicColor,      // Graphic colour (Color, masked: alpha only for fades)
    GroupAlpha,        // VisualGroup alpha (float)
    Custom,            // getter / setter
    Value,             // from / to given, setter only
    Shake,             // local position around the start, along precomputed points
    Typewriter,        // rich text prefix through a setter
};

// None: unbound. Object: bound, not animated through (generic tweens, sequences).
enum class TargetKind : unsigned char { None, Object, GameObject, Component };

struct SeqEntry {
    uint32_t node = kNoNode;          // a tween or nested sequence, or kNoNode for a callback
    std::function<void()> callback;  // for callback entries
    double start = 0;                // position in the sequence
    double length = 0;               // the child's full duration (0 for callbacks)
};

struct TypewriterData {
    RichTextReveal reveal;
    std::string buffer;
    int shown = -1;
    std::function<void(const std::string&)> set;
};

// The fields every step reads come first, so that a step touches few cache lines.
struct Node {
    uint32_t generation = 1;
    uint32_t parent = kNoNode;  // the sequence holding this node
    uint32_t epoch = 0;         // bumped whenever the node is driven anew or killed
    bool inUse = false;
    bool killed = false;
    bool started = false;
    bool completed = false;
    bool playing = true;
    bool autoKill = true;
    bool unscaled = false;
    bool relative = false;
    bool locked = false;     // started or nested: timing settings are fixed
    bool inert = false;      // a nested tween whose target died: it is skipped from then on
    bool startKnown = false; // start value fixed before the tween starts (From)
    bool endKnown = false;   // end value fixed before the tween starts (From without a value)
    bool applied = false;    // wrote at least once since it was last positioned
    bool snapping = false;
    bool isRoot() const { return parent == kNoNode; }

    NodeKind kind = NodeKind::Tweener;
    Prop prop = Prop::Custom;
    TargetKind targetKind = TargetKind::None;
    unsigned char mask = 0;  // components written (bit i = component i)
    LoopType loopType{};
    Ease ease = kDefaultEase;
    float easeParam = kUnset, easePeriod = kUnset;

    float delay = 0;
    float duration = 0;  // one loop
    int loops = 1;       // -1: endless
    float timeScale = 1;
    double elapsed = 0;  // total, including the delay, 0 .. FullDuration()
    int loop = 0;        // loop the last position fell in

    Ref<Object> target;
    V4 start, end, to;   // `to` as given; `end` resolved at start

    // Less used, further from the fields every step reads.
    std::function<float(float)> easeFn;  // custom curve or function; overrides `ease`
    std::function<V4()> get;
    std::function<void(const V4&)> set;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Shake: offsets from the start position, one per segment end (the last one is zero).
    std::vector<Vec3> points;
    // Typewriter.
    std::unique_ptr<TypewriterData> typewriter;

    // Sequence.
    std::vector<SeqEntry> entries;
    std::vector<double> marks;  // sorted times at which something starts, ends or fires
    double cursor = 0;          // internal time the children were last brought to
    int cursorIndex = 0;        // entries at `cursor` already done: up to this index going forward,
                                // down to it going back (a pass a callback interrupted is finished
                                // by the next step, and nothing fires twice)
    bool cursorForward = true;
    bool fresh = true;          // nothing processed yet in this pass (callbacks at 0 still due)
    double lastStart = 0;       // where the last appended or inserted item starts (for Join)

    double FullDuration() const;  // delay + duration x loops; +inf for endless
};

}  // namespace detail
}  // namespace engine
