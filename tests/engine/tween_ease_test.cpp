#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

// Highest value of f on [0, 1], sampled finely.
float Peak(const std::function<float(float)>& f, float* at = nullptr) {
    float best = -1e9f, where = 0;
    for (int i = 0; i <= 20000; ++i) {
        float t = i / 20000.f;
        float v = f(t);
        if (v > best) best = v, where = t;
    }
    if (at) *at = where;
    return best;
}

// Closed form of OutBack's peak: 1 + 4 s^3 / (27 (s + 1)^2), at t = 1 - 2s / (3 (s + 1)).
float OutBackPeak(float s) { return 1 + 4 * s * s * s / (27 * (s + 1) * (s + 1)); }

}  // namespace

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-6);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-6);
        // Clamped outside [0, 1].
        EXPECT_NEAR(EaseValue(e, -3), 0, 1e-6);
        EXPECT_NEAR(EaseValue(e, 7), 1, 1e-6);
        for (float t = 0; t <= 1; t += 0.01f) EXPECT_TRUE(std::isfinite(EaseValue(e, t)));
    }
}

TEST(TweenEase, InOutEasesPassTheMiddleAtOneHalfAndMirrorTheirIns) {
    const Ease inOut[] = {Ease::InOutSine,  Ease::InOutQuad, Ease::InOutCubic,   Ease::InOutQuart, Ease::InOutQuint,
                          Ease::InOutExpo,  Ease::InOutCirc, Ease::InOutElastic, Ease::InOutBack,  Ease::InOutBounce};
    for (Ease e : inOut) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-5);
        for (float t = 0.05f; t < 0.5f; t += 0.05f) EXPECT_NEAR(EaseValue(e, t), 1 - EaseValue(e, 1 - t), 1e-4);
    }
    // Out is In turned around: out(t) = 1 - in(1 - t).
    const std::pair<Ease, Ease> pairs[] = {{Ease::InSine, Ease::OutSine},   {Ease::InQuad, Ease::OutQuad},
                                           {Ease::InCubic, Ease::OutCubic}, {Ease::InQuint, Ease::OutQuint},
                                           {Ease::InExpo, Ease::OutExpo},   {Ease::InCirc, Ease::OutCirc},
                                           {Ease::InBack, Ease::OutBack},   {Ease::InBounce, Ease::OutBounce},
                                           {Ease::InElastic, Ease::OutElastic}};
    for (auto [in, out] : pairs) {
        SCOPED_TRACE(EaseName(in));
        for (float t = 0.1f; t < 1; t += 0.1f) EXPECT_NEAR(EaseValue(out, t), 1 - EaseValue(in, 1 - t), 1e-4);
    }
}

TEST(TweenEase, PlainEasesStayInsideAndRiseSteadily) {
    const Ease steady[] = {Ease::Linear,  Ease::InSine,   Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,  Ease::OutQuad,
                           Ease::InCubic, Ease::OutCubic, Ease::InQuart,  Ease::OutQuart,   Ease::InQuint, Ease::OutQuint,
                           Ease::InExpo,  Ease::OutExpo,  Ease::InOutExpo, Ease::InCirc,    Ease::OutCirc, Ease::InOutCirc};
    for (Ease e : steady) {
        SCOPED_TRACE(EaseName(e));
        float prev = 0;
        for (int i = 1; i <= 200; ++i) {
            float v = EaseValue(e, i / 200.f);
            EXPECT_GE(v, prev - 1e-6f);
            EXPECT_LE(v, 1 + 1e-6f);
            prev = v;
        }
    }
    // Quint eases are steeper than quad ones at the start (in) and the end (out).
    EXPECT_LT(EaseValue(Ease::InQuint, 0.3f), EaseValue(Ease::InQuad, 0.3f));
    EXPECT_GT(EaseValue(Ease::OutQuint, 0.3f), EaseValue(Ease::OutQuad, 0.3f));
}

TEST(TweenEase, BackOvershootsByTheGivenAmount) {
    // The overshoots the game asks for, and the classic default.
    for (float s : {1.35f, 0.4f, 1.5f, kDefaultOvershoot}) {
        SCOPED_TRACE(s);
        float at = 0;
        float peak = Peak([s](float t) { return EaseValue(Ease::OutBack, t, s); }, &at);
        EXPECT_GT(peak, 1.f);
        EXPECT_NEAR(peak, OutBackPeak(s), 1e-4);
        EXPECT_NEAR(at, 1 - 2 * s / (3 * (s + 1)), 2e-3);
        // InBack dips below zero by the same amount, at the mirrored time.
        float dip = -Peak([s](float t) { return -EaseValue(Ease::InBack, t, s); });
        EXPECT_NEAR(dip, -(OutBackPeak(s) - 1), 1e-4);
    }
    // Unset means the default (about 10 % overshoot); a larger overshoot goes further.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutBack, 0.7f), EaseValue(Ease::OutBack, 0.7f, kDefaultOvershoot));
    EXPECT_NEAR(Peak([](float t) { return EaseValue(Ease::OutBack, t); }), 1.0998f, 1e-3);
    EXPECT_GT(Peak([](float t) { return EaseValue(Ease::OutBack, t, 1.5f); }),
              Peak([](float t) { return EaseValue(Ease::OutBack, t, 0.4f); }));
    // Overshoot 0 is a plain cubic: no overshoot at all.
    EXPECT_LE(Peak([](float t) { return EaseValue(Ease::OutBack, t, 0.f); }), 1 + 1e-6f);
    // InOutBack overshoots at both ends.
    EXPECT_LT(-Peak([](float t) { return -EaseValue(Ease::InOutBack, t); }), 0);
    EXPECT_GT(Peak([](float t) { return EaseValue(Ease::InOutBack, t); }), 1);
}

TEST(TweenEase, ElasticAndBounceShapes) {
    // OutElastic rings around 1 and its first peak is the highest; a larger amplitude rings wider.
    float peak = Peak([](float t) { return EaseValue(Ease::OutElastic, t); });
    EXPECT_GT(peak, 1.2f);
    EXPECT_LT(peak, 1.5f);
    EXPECT_GT(Peak([](float t) { return EaseValue(Ease::OutElastic, t, 2.f); }), peak);
    // A shorter period rings more often: count the crossings of 1.
    auto crossings = [](float period) {
        int n = 0;
        float prev = 0;
        for (int i = 1; i <= 4000; ++i) {
            float v = EaseValue(Ease::OutElastic, i / 4000.f, kUnset, period) - 1;
            if ((prev < 0) != (v < 0)) ++n;
            prev = v;
        }
        return n;
    };
    EXPECT_GT(crossings(0.1f), crossings(0.3f));
    // OutBounce touches 1 at its bounces and never exceeds it.
    EXPECT_LE(Peak([](float t) { return EaseValue(Ease::OutBounce, t); }), 1 + 1e-6f);
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 1 / 2.75f), 1, 1e-5);
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 2 / 2.75f), 1, 1e-5);
}

TEST(TweenCurve, LinearKeysJoinByStraightLinesAndHoldOutside) {
    Curve c({{0, 0}, {0.5f, 1}, {1, 0.25f}}, Curve::Interpolation::Linear);
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 0.625f);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 0.25f);
    // Keys given out of order are sorted.
    Curve d({{1, 1}, {0, 0}}, Curve::Interpolation::Linear);
    EXPECT_FLOAT_EQ(d.Evaluate(0.3f), 0.3f);
}

TEST(TweenCurve, SmoothKeysPassThroughEveryKeyWithoutCorners) {
    // A bounce-like curve: overshoot, settle.
    Curve c({{0, 0}, {0.6f, 1.2f}, {0.8f, 0.95f}, {1, 1}});
    for (const auto& k : c.keys()) EXPECT_NEAR(c.Evaluate(k.time), k.value, 1e-6);
    // Continuous slope at an inner key: the left and right difference quotients agree.
    const float h = 1e-3f;
    float left = (c.Evaluate(0.8f) - c.Evaluate(0.8f - h)) / h;
    float right = (c.Evaluate(0.8f + h) - c.Evaluate(0.8f)) / h;
    EXPECT_NEAR(left, right, 0.05f);
    // Two keys with automatic tangents make a straight line; flat tangents make an S.
    Curve line({{0, 0}, {1, 1}});
    EXPECT_NEAR(line.Evaluate(0.3f), 0.3f, 1e-6);
    Curve s({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_NEAR(s.Evaluate(0.25f), 0.15625f, 1e-6);  // smoothstep
    EXPECT_NEAR(s.Evaluate(0.5f), 0.5f, 1e-6);
    // An empty curve is the identity; a single key is constant.
    EXPECT_FLOAT_EQ(Curve().Evaluate(0.4f), 0.4f);
    EXPECT_FLOAT_EQ(Curve({{0.5f, 3}}).Evaluate(0.1f), 3);
}
