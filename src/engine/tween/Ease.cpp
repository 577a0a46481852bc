/*
 * Turns a progress from 0 to 1 into an eased value by one of a fixed set of formulas, and
 * evaluates curves given as keys over time. EaseValue keeps no state and leans on two helpers for
 * the bounce and elastic shapes. Both Curve constructors run Prepare, which sorts the keys and
 * fills in missing tangents; Evaluate depends on that order for its search and on the tangents for
 * its cubic.
 */
#include "engine/tween/Ease.h"

#include <algorithm>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// Four parabolas whose offsets make them meet at height 1. Since d * d equals n, the first reaches
// 1 at t = 1/d; there the second gives 0.25 + 0.75 = 1. At t = 1 the last gives 0.015625 +
// 0.984375 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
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

// Penner's elastic: an amplitude below 1 is raised to 1 (the curve must still reach its end points).
void ElasticShape(float param, float period, float defaultPeriod, float& a, float& p, float& s) {
    a = std::isnan(param) ? 1.f : param;
    p = std::isnan(period) || period <= 0 ? defaultPeriod : period;
    // Below 1 the arcsine of 1 / a would be NaN. For a = 1 it is a quarter turn, so p / 4 is the
    // same shift that the other branch gives.
    if (a < 1) {
        a = 1;
        s = p / 4;
    } else {
        s = p / kTwoPi * std::asin(1 / a);
    }
}

}  // namespace

float EaseValue(Ease ease, float t, float param, float period) {
    // Besides holding the ends, the clamp keeps the square roots of the circular eases away from
    // negative numbers.
    t = std::clamp(t, 0.f, 1.f);
    // Only the Back eases use `s`; the elastic ones take the same `param` as an amplitude.
    const float s = std::isnan(param) ? kDefaultOvershoot : param;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return 1 + u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u * u * u + 1;
        }
        // The power alone would start at 2^-10, about 0.001, so the exact 0 is returned
        // separately. The other exponential and elastic eases treat their ends for the same
        // reason.
        case Ease::InExpo: return t == 0 ? 0.f : std::pow(2.f, 10 * (t - 1));
        case Ease::OutExpo: return t == 1 ? 1.f : 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            if (t < 0.5f) return 0.5f * std::pow(2.f, 20 * t - 10);
            return 1 - 0.5f * std::pow(2.f, -20 * t + 10);
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            float u = 2 * t - 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InElastic: {
            if (t == 0 || t == 1) return t;
            float a, p, sh;
            ElasticShape(param, period, 0.3f, a, p, sh);
            float u = t - 1;
            return -(a * std::pow(2.f, 10 * u) * std::sin((u - sh) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            if (t == 0 || t == 1) return t;
            float a, p, sh;
            ElasticShape(param, period, 0.3f, a, p, sh);
            return a * std::pow(2.f, -10 * t) * std::sin((t - sh) * kTwoPi / p) + 1;
        }
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            float a, p, sh;
            ElasticShape(param, period, 0.45f, a, p, sh);
            float u = 2 * t - 1;
            if (u < 0) return -0.5f * (a * std::pow(2.f, 10 * u) * std::sin((u - sh) * kTwoPi / p));
            return a * std::pow(2.f, -10 * u) * std::sin((u - sh) * kTwoPi / p) * 0.5f + 1;
        }
        // The result goes below 0 while t < s / (s + 1): with s = 1, t = 0.25 gives 0.0625 * (0.5
        // - 1) = -0.03125.
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            float k = s * 1.525f;
            float u = 2 * t;
            if (u < 1) return 0.5f * (u * u * ((k + 1) * u - k));
            u -= 2;
            return 0.5f * (u * u * ((k + 1) * u + k) + 2);
        }
        // The in-bounce is the out-bounce turned round in both time and value; InOutBounce
        // squeezes one of each into half the range.
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) * 0.5f : OutBounce(2 * t - 1) * 0.5f + 0.5f;
    }
    // Reached only for a value that no case names; it then acts as linear.
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enum's number, so the names must stay in the order of the enumerators.
    static const char* const names[kEaseCount] = {
        "Linear",     "InSine",     "OutSine",      "InOutSine", "InQuad",   "OutQuad",      "InOutQuad",
        "InCubic",    "OutCubic",   "InOutCubic",   "InQuart",   "OutQuart", "InOutQuart",   "InQuint",
        "OutQuint",   "InOutQuint", "InExpo",       "OutExpo",   "InOutExpo", "InCirc",      "OutCirc",
        "InOutCirc",  "InElastic",  "OutElastic",   "InOutElastic", "InBack", "OutBack",     "InOutBack",
        "InBounce",   "OutBounce",  "InOutBounce",
    };
    int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? names[i] : "?";
}

Curve::Curve(std::initializer_list<Key> keys, Interpolation mode) : keys_(keys), mode_(mode) { Prepare(); }
Curve::Curve(std::vector<Key> keys, Interpolation mode) : keys_(std::move(keys)), mode_(mode) { Prepare(); }

void Curve::Prepare() {
    // The stable sort keeps keys of equal time in the order given, which makes a jump. With values
    // 5 and 8 both at time 1 between other keys, the curve runs up to 5 and is 8 from time 1 on.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    const size_t n = keys_.size();
    auto slope = [&](size_t i, size_t j) {
        float dt = keys_[j].time - keys_[i].time;
        return dt > 0 ? (keys_[j].value - keys_[i].value) / dt : 0.f;
    };
    // A NaN tangent means "work it out"; a given one is kept. Slopes read only times and values,
    // so tangents filled in earlier do not affect later ones.
    for (size_t i = 0; i < n; ++i) {
        float auto_;
        if (n < 2) {
            auto_ = 0;
        } else if (i == 0) {
            auto_ = slope(0, 1);
        } else if (i == n - 1) {
            auto_ = slope(n - 2, n - 1);
        } else {
            // Catmull-Rom style: the slope between the neighbours.
            float dt = keys_[i + 1].time - keys_[i - 1].time;
            // Neighbours (0, 0) and (2, 4) give a slope of 2, whatever this key's own value is.
            auto_ = dt > 0 ? (keys_[i + 1].value - keys_[i - 1].value) / dt : 0.f;
        }
        if (std::isnan(keys_[i].inTangent)) keys_[i].inTangent = auto_;
        if (std::isnan(keys_[i].outTangent)) keys_[i].outTangent = auto_;
    }
}

float Curve::Evaluate(float t) const {
    // A curve without keys passes its input through unchanged.
    if (keys_.empty()) return t;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // For a `t` strictly between the first and last times, the first later key exists and has a
    // key before it, so both `it` and `it - 1` are valid.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float u = (t - a.time) / dt;
    if (mode_ == Interpolation::Linear) return a.value + (b.value - a.value) * u;
    float u2 = u * u, u3 = u2 * u;
    // Cubic Hermite weights. Tangents are slopes per unit of time while u runs from 0 to 1, hence
    // the factor dt. From (0, 0) to (2, 4) with both tangents 2, t = 1 gives 0.5 + 2 - 0.5 = 2, on
    // the straight line.
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
