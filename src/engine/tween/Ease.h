#pragma once
// Easing: the standard Penner equations, custom keyframe curves and plain functions.
// Every ease maps 0 -> 0 and 1 -> 1; Back and Elastic leave [0, 1] on the way.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace engine {

enum class Ease : unsigned char {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The ease a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Back eases: how far they overshoot (the classic 10 %).
inline constexpr float kDefaultOvershoot = 1.70158f;
// Elastic eases: amplitude 1 and a period of 0.3 (0.45 for InOutElastic) unless given.
inline constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

// t in [0, 1] (clamped). `param` is the overshoot of Back eases or the amplitude of Elastic ones,
// `period` the period of Elastic ones; NaN takes the default.
float EaseValue(Ease ease, float t, float param = kUnset, float period = kUnset);
const char* EaseName(Ease ease);

// A curve through keyframes (time, value), evaluated between the first and the last key and held flat
// outside them. Linear joins keys by straight lines; Smooth by cubic Hermite segments whose tangents
// are given per key or, when left NaN, computed from the neighbours (a two-key smooth curve is a line).
class Curve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = kUnset;
        float outTangent = kUnset;
    };
    enum class Interpolation : unsigned char { Linear, Smooth };

    Curve() = default;
    Curve(std::initializer_list<Key> keys, Interpolation mode = Interpolation::Smooth);
    Curve(std::vector<Key> keys, Interpolation mode = Interpolation::Smooth);

    float Evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }
    Interpolation mode() const { return mode_; }
    bool empty() const { return keys_.empty(); }

private:
    void Prepare();
    std::vector<Key> keys_;  // sorted by time, tangents resolved
    Interpolation mode_ = Interpolation::Smooth;
};

}  // namespace engine
