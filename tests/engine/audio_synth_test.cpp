/*
 * Checks the synthesis toolkit by measuring rendered buffers instead of comparing them with stored
 * audio. Frequency is read from counted sign changes, filter gain from RMS and level from the
 * peak. Envelopes, sweeps and loop helpers have results simple enough to work out by hand, so
 * those are compared with exact or nearly exact numbers. Fixed noise seeds keep the runs
 * repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/Synth.h"

using namespace engine::synth;

namespace {

// Counts sign changes between neighbours, with zero taken as positive: 0.5, 0, -0.5, 0.5 gives 2.
// The loop starts at 1, so an empty or one-sample buffer gives 0.
int Crossings(const Buffer& b) {
    int n = 0;
    for (size_t i = 1; i < b.size(); ++i) n += (b[i - 1] < 0) != (b[i] < 0);
    return n;
}

Buffer Sine(double hz, double seconds) {
    Oscillator osc(Wave::Sine);
    Buffer b(Frames(seconds));
    for (auto& v : b) v = osc.Next(hz);
    return b;
}

}  // namespace

TEST(SynthTest, NoiseIsRepeatableBySeedAndInRange) {
    Noise a(42), b(42), c(43);
    int same = 0;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.White();
        EXPECT_EQ(x, b.White());
        same += x == c.White();
        ASSERT_GE(x, -1.f);
        ASSERT_LE(x, 1.f);
        const float brown = a.Brown(), pink = a.Pink();
        ASSERT_LE(std::fabs(brown), 1.f);
        ASSERT_LE(std::fabs(pink), 1.f);
        // b repeats the draws of a and drops the results. Without this the two generators could
        // fall out of step and the next White() comparison would fail.
        b.Brown(), b.Pink();
        const int r = a.Range(3, 7);
        ASSERT_GE(r, 3);
        ASSERT_LT(r, 7);
        b.Range(3, 7);
    }
    EXPECT_LT(same, 5);
}

TEST(SynthTest, OscillatorsRunAtTheirFrequencyAndLevel) {
    for (Wave w : {Wave::Sine, Wave::Square, Wave::Saw, Wave::Triangle}) {
        Oscillator osc(w, w == Wave::Saw ? 0.25 : 0.0);
        Buffer b(RATE);
        for (auto& v : b) v = osc.Next(441.0);
        // One second of 441 Hz crosses zero 882 times (give or take the ends).
        EXPECT_NEAR(Crossings(b), 882, 2) << static_cast<int>(w);
        EXPECT_NEAR(Peak(b), 1.f, 0.15f) << static_cast<int>(w);
    }
    // A sweep really sweeps: a glide from 200 to 800 Hz crosses zero faster at its end.
    Oscillator osc;
    Buffer sweep(RATE);
    for (size_t i = 0; i < sweep.size(); ++i) sweep[i] = osc.Next(ExpSweep(Seconds(i), 1.0, 200, 800));
    // The sweep is geometric, 200 * 4^t Hz, so a point in the last tenth of a second has 4^0.9,
    // about 3.5 times, the frequency of the matching point in the first. That leaves a little room
    // above the factor 3.
    const Buffer head(sweep.begin(), sweep.begin() + RATE / 10), tail(sweep.end() - RATE / 10, sweep.end());
    EXPECT_GT(Crossings(tail), 3 * Crossings(head));
}

TEST(SynthTest, FiltersPassAndStopWhereTheyShould) {
    struct Case {
        Biquad::Type type;
        double cutoff, inputHz;
        bool passes;
    };
    const Case cases[] = {
        {Biquad::Type::LowPass, 500, 100, true},    {Biquad::Type::LowPass, 500, 8000, false},
        {Biquad::Type::HighPass, 2000, 100, false}, {Biquad::Type::HighPass, 2000, 10000, true},
        {Biquad::Type::BandPass, 1000, 1000, true}, {Biquad::Type::BandPass, 1000, 8000, false},
        {Biquad::Type::Notch, 1000, 1000, false},   {Biquad::Type::Notch, 1000, 5000, true},
    };
    for (const auto& c : cases) {
        Biquad f(c.type, c.cutoff, 2.0);
        Buffer in = Sine(c.inputHz, 0.5), out(in.size());
        for (size_t i = 0; i < in.size(); ++i) out[i] = f.Process(in[i]);
        // The first half is dropped because a filter starting from rest rings before it settles. A
        // full-scale sine has an RMS of 0.707, so 0.6 means nearly unchanged and 0.1 means cut to
        // about a seventh.
        const Buffer settled(out.begin() + static_cast<std::ptrdiff_t>(out.size() / 2), out.end());
        if (c.passes) {
            EXPECT_GT(Rms(settled), 0.6f) << c.cutoff << " " << c.inputHz;
        } else {
            EXPECT_LT(Rms(settled), 0.1f) << c.cutoff << " " << c.inputHz;
        }
    }
    OnePole lp;
    lp.SetCutoff(200);
    float last = 0;
    for (int i = 0; i < RATE / 10; ++i) last = lp.LowPass(1.f);
    EXPECT_NEAR(last, 1.f, 1e-3f);  // settles on a constant
}

TEST(SynthTest, EnvelopesAndSweepsHitTheirPoints) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s; the second argument of At() is
    // the release time. At 0.2 s the decay is half done, giving 0.75. At 1.2 s half of the release
    // from 0.5 has passed, giving 0.25.
    const Adsr env{0.1, 0.2, 0.5, 0.4};
    EXPECT_FLOAT_EQ(env.At(0.05, 1.0), 0.5f);
    EXPECT_FLOAT_EQ(env.At(0.1, 1.0), 1.f);
    EXPECT_FLOAT_EQ(env.At(0.2, 1.0), 0.75f);
    EXPECT_FLOAT_EQ(env.At(0.8, 1.0), 0.5f);
    EXPECT_FLOAT_EQ(env.At(1.2, 1.0), 0.25f);
    EXPECT_FLOAT_EQ(env.At(1.5, 1.0), 0.f);
    EXPECT_NEAR(env.At(0.05 + 0.2, 0.05), 0.25f, 1e-5f);  // released during the attack: from where it was
    EXPECT_NEAR(ExpDecay(0.3, 0.3), std::exp(-1.f), 1e-6f);
    EXPECT_DOUBLE_EQ(ExpSweep(0.5, 1.0, 100, 400), 200);
    // Past its duration a sweep holds the end value instead of running on to 1600.
    EXPECT_DOUBLE_EQ(ExpSweep(2.0, 1.0, 100, 400), 400);
    EXPECT_DOUBLE_EQ(LinSweep(0.25, 1.0, 0, 8), 2);
    EXPECT_NEAR(MidiToHz(69), 440, 1e-9);
    EXPECT_NEAR(MidiToHz(81), 880, 1e-9);
}

TEST(SynthTest, LoopHelpersJoinTheEndToTheStart) {
    // A 100 Hz sine rendered past the loop: folding keeps it periodic at the seam.
    const size_t loop = 441 * 10;
    Buffer tail = Sine(100, Seconds(loop + 300));
    for (size_t i = loop; i < tail.size(); ++i) tail[i] *= 0.5f;  // a tail that must land on the start
    const float tailStart = tail[loop];
    // FoldLoop shortens its buffer in place, so it works on a copy and tail keeps the values to
    // compare with.
    Buffer folded = tail;
    FoldLoop(folded, loop);
    ASSERT_EQ(folded.size(), loop);
    EXPECT_NEAR(folded[0], tail[0] + tailStart, 1e-6f);

    // Cross-fading: the first sample continues the signal past the loop end, the seam has no jump.
    Noise n(9);
    // The 1000 samples beyond the loop are the material that gets faded into its start.
    Buffer bed(loop + 1000);
    OnePole lp;
    lp.SetCutoff(300);
    for (auto& v : bed) v = lp.LowPass(n.White());
    const Buffer original = bed;
    CrossfadeLoop(bed, loop, 1000);
    ASSERT_EQ(bed.size(), loop);
    EXPECT_NEAR(bed[0], original[loop], 0.01f);
    EXPECT_FLOAT_EQ(bed[loop - 1], original[loop - 1]);
    // Index 1500 lies after the 1000-sample fade, so it must be untouched, like the last sample of
    // the loop.
    EXPECT_FLOAT_EQ(bed[1500], original[1500]);

    Buffer mixed;
    // Mixing at 1.0 s into an empty buffer must grow it to RATE + 10 samples, with silence before
    // the sound and the gain 0.5 applied.
    MixInto(mixed, Buffer(10, 1.f), 1.0, 0.5f);
    ASSERT_EQ(mixed.size(), static_cast<size_t>(RATE + 10));
    EXPECT_EQ(mixed[RATE - 1], 0.f);
    EXPECT_EQ(mixed[RATE], 0.5f);
    Normalize(mixed, 0.8f);
    EXPECT_FLOAT_EQ(Peak(mixed), 0.8f);
}
