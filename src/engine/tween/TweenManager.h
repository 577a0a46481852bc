#pragma once
// Runs every tween of the application: one instance, advanced once per frame by a frame hook.
//
//   TweenManager::Install(world);   // the engine does this for its world; tests for theirs
//
// Tweens live in a pool of records that is reused, so a frame allocates nothing and creating a tween
// allocates only what its callbacks capture (and, the first time, pool room). Records of killed tweens
// are recycled at the end of the next update.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class World;

class TweenManager {
public:
    static TweenManager& Get();

    // Adds the per-frame update to the world (after routines; game time and real time from Time) and
    // drops, silently, every tween left from an earlier world. Returns the hook id.
    static int Install(World& world);

    // One step: game-time tweens advance by deltaTime, SetUpdate(true) ones by unscaledDeltaTime.
    void Update(float deltaTime, float unscaledDeltaTime);

    // Kills every tween (completing them first when asked); returns how many.
    int KillAll(bool complete = false);
    // Drops every tween at once without firing anything (teardown).
    void Clear();

    // Tweens and sequences playing or waiting at top level (nested ones are not counted).
    int ActiveCount() const;
    // Pool records in use, nested ones and killed ones not yet recycled included.
    int RecordsInUse() const;

    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

private:
    friend class TweenHandle;
    friend class Tween;
    friend class Sequence;
    friend class TweenFactory;
    TweenManager();

    struct Ctx {
        uint32_t root;
        uint32_t epoch;
        bool inner;  // fire nested and step callbacks (false when jumping)
    };

    detail::Node& At(uint32_t index) const;
    detail::Node* LiveNode(uint32_t index, uint32_t generation) const;
    uint32_t RootOf(uint32_t index) const;
    uint32_t Allocate();
    void FreeTree(uint32_t index);
    void Reclaim();

    bool Drive(uint32_t index, double to, const Ctx& c);
    bool ApplyAt(uint32_t index, int loop, double pos, bool forward, const Ctx& c);
    bool Prepare(uint32_t index, const Ctx& c);
    bool DriveChildren(uint32_t seq, double to, const Ctx& c);
    bool StepChildren(uint32_t seq, double to, bool forward, const Ctx& c);
    bool JumpChildren(uint32_t seq, double to, const Ctx& c);
    bool RewindChildren(uint32_t seq, const Ctx& c);
    bool Write(uint32_t index, float eased, int increments, const Ctx& c);
    bool TargetDied(uint32_t index, const Ctx& c);
    bool Fire(uint32_t index, std::function<void()> detail::Node::*slot, const Ctx& c);
    bool Aborted(const Ctx& c) const;
    void BuildMarks(detail::Node& seq);

    // Reads and writes the animated property; false when the target is gone.
    bool Read(detail::Node& n, detail::V4& out) const;
    bool WriteValue(detail::Node& n, const detail::V4& value);
    bool TargetAlive(const detail::Node& n) const;

    // Entry points for handles.
    void KillNode(uint32_t index);
    void CompleteNode(uint32_t index, bool withCallbacks);
    void GotoNode(uint32_t index, double t, bool andPlay);
    int KillTarget(const Object* target, bool complete);
    template <class Filter>
    int KillRoots(Filter&& pick, bool complete);
    bool IsTweening(const Object* target) const;

    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    std::vector<std::unique_ptr<detail::Node[]>> chunks_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> roots_;  // top-level records in creation order
    uint32_t count_ = 0;           // records ever made (pool size)
    int inUse_ = 0;
    int depth_ = 0;                // > 0 while an update or a control call runs: records are not freed
    bool updating_ = false;
};

}  // namespace engine
