/*
 * Checks that the static generator repeats its sequence for a seed, keeps to its bounds and
 * spreads its values evenly. All draws advance one shared state, so tests that draw varying values
 * seed first; this also makes the statistical checks give the same result on every run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/Random.h"

using engine::Random;

namespace {

// Reseeds the shared generator on each call, so two calls with equal seeds must return equal
// vectors.
std::vector<uint32_t> Draws(uint32_t seed, int n) {
    Random::Seed(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

TEST(Random, OneSeedGivesOneSequenceAndSeedsDiffer) {
    EXPECT_EQ(Draws(42, 1000), Draws(42, 1000));
    EXPECT_NE(Draws(42, 16), Draws(43, 16));
    // Small neighbouring seeds must not start with related values.
    EXPECT_NE(Draws(0, 1)[0], Draws(1, 1)[0]);

    // Every kind of draw follows the seed, not only the raw one.
    auto mixed = [] {
        Random::Seed(7);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(float(Random::Range(0, 100)));
            out.push_back(Random::Range(-3.f, 3.f));
            out.push_back(Random::InsideUnitSphere().z);
        }
        return out;
    };
    EXPECT_EQ(mixed(), mixed());
}

TEST(Random, IntegerRangesExcludeTheUpperBound) {
    Random::Seed(1);
    std::vector<int> counts(10, 0);
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        int v = Random::Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++counts[size_t(v)];
    }
    // Each value is expected 10000 times, give or take 1000. The standard deviation is about 95,
    // so only a real bias can fail this.
    for (int c : counts) EXPECT_NEAR(c, n / 10, n / 100) << "far from uniform";

    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2);
        // The width of this range does not fit in a signed int, so computing max - min as int
        // would overflow.
        int w = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(w, INT_MAX);
    }
}

TEST(Random, EmptyIntegerRangeReturnsMin) {
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Random, FloatRangesIncludeBothEnds) {
    Random::Seed(3);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        sum += v;
        // Neither bound is exact in binary, so rounding while scaling could step past an end; the
        // result must still stay within both.
        float r = Random::Range(0.1f, 0.3f);
        ASSERT_GE(r, 0.1f);
        ASSERT_LE(r, 0.3f);
        float back = Random::Range(2.f, 1.f);  // bounds in either order
        ASSERT_GE(back, 1.f);
        ASSERT_LE(back, 2.f);
    }
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
    EXPECT_EQ(Random::Range(4.f, 4.f), 4.f);
}

TEST(Random, PointsLieInsideTheUnitSphereAndCircle) {
    Random::Seed(9);
    int inner = 0;
    double mx = 0, my = 0, mz = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        engine::Vec3 p = Random::InsideUnitSphere();
        // Compared without a tolerance: a point that rounding pushes just outside the sphere
        // fails.
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.f);
        inner += p.Length() < 0.5f;
        mx += p.x, my += p.y, mz += p.z;
        engine::Vec2 c = Random::InsideUnitCircle();
        ASSERT_LE(c.x * c.x + c.y * c.y, 1.f);
    }
    // Uniform over the volume: an eighth of the points lie within radius 0.5.
    EXPECT_NEAR(double(inner) / n, 0.125, 0.01);
    // A uniform ball averages to its centre on each axis, so a mean away from zero shows a lean to
    // one side.
    EXPECT_NEAR(mx / n, 0, 0.02);
    EXPECT_NEAR(my / n, 0, 0.02);
    EXPECT_NEAR(mz / n, 0, 0.02);
}

}  // namespace
