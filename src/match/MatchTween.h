#pragma once
// Small timed animations of the match, run as routines of the component that owns the animated objects
// (so they stop with it). Each track maps its eased progress onto whatever it animates; Play runs tracks
// together and calls `done` on the first frame at which the longest one has finished, which is the
// moment the match logic continues.
#include <functional>
#include <vector>

#include "engine/Routine.h"

namespace Kelvast::MatchTween {

enum class Ease { Linear, OutBack, InBack, InOutBack, OutQuint, InQuint, InCirc, InExpo, OutBounce, OutElastic };

// The standard Penner curves (back overshoot 1.70158).
float Evaluate(Ease ease, float t);

struct Track {
    float delay = 0;
    float duration = 0;
    Ease ease = Ease::Linear;
    std::function<void(float eased)> apply;  // may be empty: a track that only takes time

    Track() = default;
    Track(float delay_, float duration_, Ease ease_, std::function<void(float)> apply_)
        : delay(delay_), duration(duration_), ease(ease_), apply(std::move(apply_)) {}
    float End() const { return delay + duration; }
};

// Length of a set of tracks played together.
float TotalDuration(const std::vector<Track>& tracks);

// Waits at least one frame, even when every track is empty.
engine::Routine Play(std::vector<Track> tracks, std::function<void()> done);

}  // namespace Kelvast::MatchTween
