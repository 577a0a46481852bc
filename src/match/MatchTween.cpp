/*
 * Turns elapsed time into eased values and feeds them to callbacks frame by frame. For each track,
 * Play works out the progress since that track's delay, passes it through Evaluate and hands the
 * result to apply. TotalDuration decides when it stops and calls done; a routine stopped earlier
 * never gets there.
 */
#include "match/MatchTween.h"

#include <algorithm>
#include <cmath>

#include "engine/Math.h"
#include "engine/Time.h"

namespace Kelvast::MatchTween {

namespace {

constexpr float BACK = 1.70158f;

// Four parabolas of equal steepness, each meeting the next at height 1. At t = 1 the last adds
// 0.015625 to 0.984375 and so ends on 1.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

// The input is clamped but the result is not: OutBack gives about 1.09 at t = 0.5 and InBack dips
// below 0, so apply must accept values outside 0 to 1.
float Evaluate(Ease ease, float t) {
    t = engine::Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (BACK + 1) * u * u * u + BACK * u * u;
        }
        case Ease::InBack: return (BACK + 1) * t * t * t - BACK * t * t;
        case Ease::InOutBack: {
            const float c = BACK * 1.525f;
            if (t < 0.5f) return (4 * t * t * ((c + 1) * 2 * t - c)) / 2;
            float u = 2 * t - 2;
            return (u * u * ((c + 1) * u + c) + 2) / 2;
        }
        case Ease::OutQuint: {
            float u = 1 - t;
            return 1 - u * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.f, 10 * t - 10);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::OutElastic: {
            // At t = 1 the formula below would leave about 1.0005, so the ends are returned as
            // they are.
            if (t <= 0 || t >= 1) return t;
            const float c = (2 * engine::PI) / 3;
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
        }
    }
    return t;
}

float TotalDuration(const std::vector<Track>& tracks) {
    float total = 0;
    for (const Track& t : tracks) total = std::max(total, t.End());
    return total;
}

engine::Routine Play(std::vector<Track> tracks, std::function<void()> done) {
    const double start = engine::Time::time();
    const float total = TotalDuration(tracks);
    for (const Track& t : tracks)
        if (t.delay <= 0 && t.apply) t.apply(Evaluate(t.ease, t.duration > 0 ? 0.f : 1.f));
    for (;;) {
        co_await engine::NextFrame();
        const double elapsed = engine::Time::time() - start;
        for (const Track& t : tracks) {
            if (!t.apply || elapsed < t.delay) continue;
            float progress = t.duration > 0 ? static_cast<float>((elapsed - t.delay) / t.duration) : 1.f;
            t.apply(Evaluate(t.ease, progress));
        }
        // Tested after the tracks have run, so the last frame still applies them. With delay 0.2
        // and duration 0.5, elapsed 0.72 gives progress 1.04, which Evaluate clamps to 1.
        if (elapsed >= total) break;
    }
    if (done) done();
}

}  // namespace Kelvast::MatchTween
