// Interface sounds: buttons, popups, coins, stars and power-up cues. Short, clean and bright, so they
// sit on top of the music without masking it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Sounds.h"

namespace soundgen {

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// A sine whose pitch glides exponentially, with a quick attack and an exponential tail.
Buffer Blip(double seconds, double f0, double f1, double glide, double tau, double harmonic = 0.0) {
    double phase = 0;
    auto b = Render(seconds, [&](double t) {
        phase += sy::ExpSweep(t, glide, f0, f1) / sy::RATE;
        const double p = TWO_PI * phase;
        return (std::sin(p) + harmonic * std::sin(2 * p)) * sy::AttackDecay(t, 0.002, tau);
    });
    sy::FadeOut(b, 0.01);
    return b;
}

// Coins falling one after another, closer and closer, each a little different.
Buffer CoinCascade(int coins, double seconds, double firstGap, uint32_t seed) {
    sy::Noise dice(seed);
    Buffer out(sy::Frames(seconds));
    double at = 0;
    double gap = firstGap;
    for (int i = 0; i < coins && at < seconds - 0.3; ++i) {
        const double hz = dice.Uniform(2200, 3400);
        sy::MixInto(out, Ting(hz, 0.35, dice.NextU32()), at, dice.Uniform(0.45f, 1.f));
        at += gap * dice.Uniform(0.6f, 1.3f);
        gap *= 0.88;
    }
    out.resize(sy::Frames(seconds));
    sy::FadeOut(out, 0.05);
    return out;
}

}  // namespace

Buffer ButtonClip() {
    Buffer b = Blip(0.12, 1150, 780, 0.03, 0.028, 0.25);
    sy::Noise noise(3);
    sy::Biquad hp(sy::Biquad::Type::HighPass, 3000);
    for (size_t i = 0; i < sy::Frames(0.003); ++i) b[i] += 0.4f * hp.Process(noise.White());
    return b;
}

Buffer TapClip() {
    // A soft fingertip knock: a low thud and a muffled click.
    sy::Noise noise(5);
    sy::OnePole lp;
    lp.SetCutoff(1800);
    double phase = 0;
    auto b = Render(0.09, [&](double t) {
        phase += sy::ExpSweep(t, 0.04, 430, 260) / sy::RATE;
        return 0.8 * std::sin(TWO_PI * phase) * sy::AttackDecay(t, 0.001, 0.018) +
               0.5 * lp.LowPass(noise.White()) * sy::ExpDecay(t, 0.004);
    });
    sy::FadeOut(b, 0.01);
    return b;
}

Buffer OpenPopUpClip() {
    Buffer b = Blip(0.26, 360, 940, 0.14, 0.09, 0.15);
    sy::MixInto(b, Whoosh(0.2, 600, 3500, 0.6, 21, 1.0), 0.0, 0.25f);
    sy::MixInto(b, Bell(Hz(88), 0.25, 0.4), 0.11, 0.18f);
    return b;
}

Buffer ClosePopUpClip() {
    Buffer b = Blip(0.22, 900, 340, 0.13, 0.07, 0.15);
    sy::MixInto(b, Whoosh(0.18, 3000, 500, 0.3, 22, 1.0), 0.0, 0.22f);
    return b;
}

Buffer SelectAvatarClip() {
    // Two rising chime notes (E6, B6): "chosen".
    Buffer b;
    sy::MixInto(b, Bell(Hz(88), 0.35, 0.6), 0.0, 0.8f);
    sy::MixInto(b, Bell(Hz(95), 0.4, 0.6), 0.085, 1.0f);
    return WithReverb(b, 0.25f, 0.5f, 0.4f, 0.15);
}

Buffer AlertClip() {
    // Three two-tone beeps, like a ship's warning panel.
    Buffer out;
    for (int i = 0; i < 3; ++i) {
        for (int half = 0; half < 2; ++half) {
            sy::Oscillator sq(sy::Wave::Square);
            sy::Biquad lp(sy::Biquad::Type::LowPass, 3500, 0.7);
            const double hz = half == 0 ? 988 : 740;
            auto beep = Render(0.14, [&](double t) {
                const double env = std::min({1.0, t / 0.005, (0.14 - t) / 0.01});
                return env * lp.Process(sq.Next(hz));
            });
            sy::MixInto(out, beep, i * 0.36 + half * 0.15, 0.6f);
        }
    }
    return out;
}

Buffer AddPowerUpClip() {
    // A quick rising arpeggio with a sparkle: something was added.
    Buffer out;
    const int notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        sy::MixInto(out, FmPing(Hz(notes[i]), 0.3, 2.0, 1.2), i * 0.055, 0.55f);
        sy::MixInto(out, Bell(Hz(notes[i] + 12), 0.25, 0.5), i * 0.055 + 0.01, 0.15f);
    }
    sy::MixInto(out, Whoosh(0.35, 800, 6000, 0.7, 31, 1.2), 0.0, 0.3f);
    return WithReverb(out, 0.2f, 0.5f, 0.4f, 0.2);
}

Buffer PowerUpMarkClip() {
    // A targeting ping with a faint echo: the power-up is set on the board.
    Buffer out = FmPing(1320, 0.28, 1.41, 2.0);
    sy::MixInto(out, FmPing(1760, 0.3, 1.41, 1.4), 0.12, 0.6f);
    return WithReverb(out, 0.3f, 0.6f, 0.3f, 0.2);
}

Buffer CoinClip() {
    // One coin: a bright two-step ting (B6 then E7).
    Buffer out = Ting(Hz(95), 0.2, 41);
    sy::MixInto(out, Ting(Hz(100), 0.32, 42), 0.07, 1.0f);
    return out;
}

Buffer SpendCoinsClip() { return CoinCascade(11, 1.0, 0.09, 51); }

Buffer BuyCoinsClip() {
    // A bright chord over a long cascade: a purse being filled.
    Buffer out = CoinCascade(18, 1.4, 0.07, 61);
    for (int note : {84, 88, 91}) sy::MixInto(out, Bell(Hz(note), 0.9, 0.7), 0.0, 0.25f);
    return out;
}

Buffer StarClip() {
    // A twinkle: three fast bell notes upward, shimmering.
    Buffer out;
    const int notes[] = {91, 96, 100};
    for (int i = 0; i < 3; ++i) sy::MixInto(out, Bell(Hz(notes[i]), 0.5, 0.8), i * 0.06, 0.7f);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] *= static_cast<float>(0.8 + 0.2 * std::sin(TWO_PI * 18 * sy::Seconds(i)));
    }
    return WithReverb(out, 0.3f, 0.6f, 0.3f, 0.2);
}

Buffer ZoomInClip() {
    // A rising whoosh: band-passed noise climbing, with a faint rising tone under it.
    Buffer out = Whoosh(1.3, 250, 5000, 0.85, 71, 1.6);
    double phase = 0;
    auto tone = Render(1.3, [&](double t) {
        phase += sy::ExpSweep(t, 1.3, 200, 1200) / sy::RATE;
        const double env = std::pow(t / 1.3, 2.0) * std::min(1.0, (1.3 - t) / 0.15);
        return std::sin(TWO_PI * phase) * env;
    });
    sy::MixInto(out, tone, 0.0, 0.08f);
    return out;
}

}  // namespace soundgen
