/*
 * Synthesizes notes, drums and noises sample by sample, and supplies the reverb and loop steps
 * that finish a clip. Most instruments pass Render a lambda whose oscillators, filters, noise and
 * phase counters advance once per call, so samples must be produced in order and the state lives
 * only for that note. Bell and Ting instead sum decaying sines in Partials. Generators close with
 * a short fade, whereas MakeLoop leaves its end unfaded because it must join its start. FlyBy
 * stands apart: it computes only distance, pitch factor and level for a moving source.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;
constexpr double SPEED_OF_SOUND = 343.0;

// Turns a pitch offset into a frequency multiplier: 1200 doubles the frequency, and 7 gives about
// 1.004.
double Cents(double cents) { return std::pow(2.0, cents / 1200.0); }

// Short fade at the end so a note never stops on a click.
void Tidy(Buffer& b, double fade = 0.01) { sy::FadeOut(b, fade); }

// One sine of a struck sound: ratio multiplies the note's frequency, amp is its starting level,
// and tau is the seconds it takes to fall to 1/e of that.
struct Partial {
    double ratio, amp, tau;
};

// Decaying sine partials, each run as a rotating phasor (no sin/exp per sample).
Buffer Partials(double hz, double seconds, const std::vector<Partial>& partials, double attack) {
    Buffer b(sy::Frames(seconds), 0.f);
    for (const auto& p : partials) {
        const double w = TWO_PI * hz * p.ratio / sy::RATE;
        // A partial at or past half the sample rate would fold back as a wrong, lower pitch. At
        // 44100 Hz, Bell's 8.93 partial on MIDI note 100 (2637 Hz) would land near 23549 Hz, so it
        // is left out.
        if (w >= std::numbers::pi) continue;  // above Nyquist
        const double c = std::cos(w), s = std::sin(w);
        const double decay = std::exp(-1.0 / (p.tau * sy::RATE));
        double x = p.amp, y = 0;  // amp * (cos, sin) of the phase, which starts at 0
        for (auto& v : b) {
            v += static_cast<float>(y);
            // Rotates the phasor by w and shrinks it in one step. The new x waits in nx because y
            // still needs the old one.
            const double nx = (x * c - y * s) * decay;
            y = (x * s + y * c) * decay;
            x = nx;
        }
    }
    // The linear ramp softens the onset of all partials together. Zero attack frames skip the
    // loop, so the division never sees a zero, and the min keeps the ramp inside a very short
    // buffer.
    const size_t attackFrames = sy::Frames(attack);
    for (size_t i = 0; i < std::min(attackFrames, b.size()); ++i) b[i] *= static_cast<float>(i) / static_cast<float>(attackFrames);
    Tidy(b);
    return b;
}

}  // namespace

double Hz(double midi) { return sy::MidiToHz(midi); }

// Higher partials get shorter taus, so the strike starts bright and mellows to the fundamental.
// Brightness scales only the four upper partials, leaving the lowest two alone. The fundamental's
// tau is 0.3 of the length, so about 4% of it remains at the end for the fade to remove.
Buffer Bell(double hz, double seconds, double brightness) {
    const double tau = seconds * 0.3;
    return Partials(hz, seconds,
                    {{1.0, 1.0, tau},
                     {2.0, 0.5, tau * 0.6},
                     {2.76, 0.35 * brightness, tau * 0.45},
                     {4.07, 0.22 * brightness, tau * 0.3},
                     {5.4, 0.15 * brightness, tau * 0.22},
                     {8.93, 0.08 * brightness, tau * 0.12}},
                    0.002);
}

Buffer Ting(double hz, double seconds, uint32_t seed) {
    sy::Noise noise(seed);
    const double tau = seconds * 0.3;
    std::vector<Partial> partials = {{1.0, 1.0, tau},
                                     {1.42, 0.7, tau * 0.7},
                                     {2.13, 0.5, tau * 0.55},
                                     {2.94, 0.35, tau * 0.4},
                                     {3.61, 0.2, tau * 0.3}};
    // Shifts each partial slightly so that coins with different seeds ring differently. These
    // draws come before the click's from the same generator, so adding a partial also changes the
    // click.
    for (auto& p : partials) p.ratio *= 1.0 + 0.01 * noise.White();
    Buffer b = Partials(hz, seconds, partials, 0.0005);
    // The strike itself: a very short bright click.
    sy::Biquad hp(sy::Biquad::Type::HighPass, 4000);
    for (size_t i = 0; i < std::min<size_t>(b.size(), sy::Frames(0.004)); ++i) {
        // Added after Partials has applied its attack ramp, so the ramp does not soften the click.
        b[i] += 0.5f * hp.Process(noise.White()) * sy::ExpDecay(sy::Seconds(i), 0.001);
    }
    return b;
}

// Phase modulation whose depth dies about twice as fast as the note (0.12 against 0.25 of the
// length), so a metallic start settles into a nearly plain sine. Index is the starting depth in
// radians; a ratio that is not whole, such as 1.41, gives inharmonic overtones.
Buffer FmPing(double hz, double seconds, double ratio, double index) {
    auto b = Render(seconds, [&](double t) {
        const double env = sy::AttackDecay(t, 0.002, seconds * 0.25);
        const double mod = index * sy::ExpDecay(t, seconds * 0.12) * std::sin(TWO_PI * hz * ratio * t);
        return env * std::sin(TWO_PI * hz * t + mod);
    });
    Tidy(b);
    return b;
}

Buffer Brass(double hz, double seconds, double brightness) {
    sy::Oscillator a(sy::Wave::Saw), b(sy::Wave::Saw, 0.3), sub(sy::Wave::Square, 0.1);
    sy::Biquad lp;
    const sy::Adsr env{0.035, 0.15, 0.75, 0.12};
    // Starts the release early enough to finish with the note. Very short notes still get 0.02 s
    // of hold, and the final fade closes whatever release is cut off.
    const double held = std::max(0.02, seconds - env.release);
    size_t i = 0;
    auto out = Render(seconds, [&](double t) {
        // Retuning every 16th sample saves work, and the first call retunes too, so the filter is
        // set before it is used. At brightness 1 the cutoff is 2.7 times hz with open at 0 and 8.7
        // times with open at 1.
        const double e = env.At(t, held);
        // The brass "blat": the filter opens with the attack, then settles with the level.
        if (i++ % 16 == 0) {
            const double open = 0.6 * sy::AttackDecay(t, 0.04, 0.25) + 0.4 * e;
            lp.Set(sy::Biquad::Type::LowPass, hz * (1.2 + brightness * (1.5 + 6.0 * open)), 0.9);
        }
        // The sine is measured from 0.2 s, so the vibrato begins at zero and the pitch does not
        // jump.
        const double vib = 1.0 + (t > 0.2 ? 0.004 * std::sin(TWO_PI * 5.5 * (t - 0.2)) : 0.0);
        const double f = hz * vib;
        // The two saws sit 8 cents apart and beat slowly, about twice a second at 440 Hz; the
        // square adds weight an octave below.
        const double raw = 0.5 * a.Next(f * Cents(-4)) + 0.5 * b.Next(f * Cents(4)) + 0.2 * sub.Next(f * 0.5);
        return e * lp.Process(static_cast<float>(raw));
    });
    Tidy(out);
    return out;
}

// Three saws spread over 14 cents are averaged, then darkened by a fixed low-pass that tops out at
// 2500 Hz. The envelope is slow: a 1 s pad is held for only 0.1 s, so its release begins before
// the 0.6 s attack is done.
Buffer Pad(double hz, double seconds, double brightness) {
    sy::Oscillator o1(sy::Wave::Saw, 0.0), o2(sy::Wave::Saw, 0.37), o3(sy::Wave::Saw, 0.71);
    sy::Biquad lp(sy::Biquad::Type::LowPass, std::min(2500.0, hz * 4.0 * brightness), 0.7);
    const sy::Adsr env{0.6, 0.6, 0.8, 0.9};
    const double held = std::max(0.05, seconds - env.release);
    auto out = Render(seconds, [&](double t) {
        const double raw = (o1.Next(hz * Cents(-7)) + o2.Next(hz) + o3.Next(hz * Cents(7))) / 3.0;
        return env.At(t, held) * lp.Process(static_cast<float>(raw));
    });
    Tidy(out, 0.05);
    return out;
}

// Tone sets how dark the string is: 0.5 puts the cutoff at 7 times hz, up to a limit of 9000 Hz.
Buffer PluckNote(double hz, double seconds, uint32_t seed, double tone) {
    Buffer b = sy::Pluck(hz, seconds, 0.996, seed);
    sy::OnePole lp;
    lp.SetCutoff(std::min(9000.0, hz * (2.0 + 10.0 * tone)));
    for (auto& v : b) v = lp.LowPass(v);
    Tidy(b, 0.03);
    return b;
}

Buffer Bass(double hz, double seconds) {
    sy::Oscillator s(sy::Wave::Sine), tri(sy::Wave::Triangle), saw(sy::Wave::Saw);
    sy::Biquad lp(sy::Biquad::Type::LowPass, std::min(1200.0, hz * 5), 0.8);
    const sy::Adsr env{0.006, 0.18, 0.6, 0.08};
    const double held = std::max(0.02, seconds - env.release);
    auto out = Render(seconds, [&](double t) {
        const double raw = s.Next(hz) + 0.35 * tri.Next(hz) + 0.25 * saw.Next(hz);
        // Saturating before the envelope keeps the tone colour steady while the note fades;
        // applied after it, the drive would weaken with the level.
        return env.At(t, held) * std::tanh(1.3 * lp.Process(static_cast<float>(raw)));
    });
    Tidy(out);
    return out;
}

Buffer Flute(double hz, double seconds, uint32_t seed) {
    sy::Noise noise(seed);
    sy::Biquad breath(sy::Biquad::Type::BandPass, hz * 2, 2.0);
    const sy::Adsr env{0.07, 0.1, 0.85, 0.15};
    const double held = std::max(0.02, seconds - env.release);
    double phase = 0;
    auto out = Render(seconds, [&](double t) {
        const double vib = t > 0.25 ? 0.006 * std::sin(TWO_PI * 5.0 * (t - 0.25)) * std::min(1.0, (t - 0.25) * 3) : 0.0;
        // Accumulating phase lets the vibrato bend the pitch smoothly. Multiplying a changing
        // frequency by t would make the swing grow as the note goes on.
        phase += hz * (1.0 + vib) / sy::RATE;
        const double p = TWO_PI * phase;
        const double tone = std::sin(p) + 0.2 * std::sin(2 * p) + 0.07 * std::sin(3 * p);
        return env.At(t, held) * (tone + 0.5 * breath.Process(noise.White()));
    });
    Tidy(out);
    return out;
}

Buffer Strings(double hz, double seconds, double attack, double tremoloHz) {
    sy::Oscillator o1(sy::Wave::Saw, 0.1), o2(sy::Wave::Saw, 0.6);
    sy::Biquad lp(sy::Biquad::Type::LowPass, std::min(4000.0, hz * 6), 0.7);
    // The release shrinks with the note so that short stabs keep their body: 0.2 s gives 0.06 s of
    // release and 0.14 s of hold.
    const sy::Adsr env{attack, 0.1, 0.9, std::min(0.3, seconds * 0.3)};
    const double held = std::max(0.01, seconds - env.release);
    auto out = Render(seconds, [&](double t) {
        const double vib = 1.0 + 0.003 * std::sin(TWO_PI * 5.8 * t);
        // Swings the level between 0.2 and 1.0; a rate of zero or less turns the tremolo off.
        const double trem = tremoloHz > 0 ? 0.6 + 0.4 * std::sin(TWO_PI * tremoloHz * t) : 1.0;
        const double raw = 0.5 * o1.Next(hz * vib * Cents(-5)) + 0.5 * o2.Next(hz * vib * Cents(5));
        return env.At(t, held) * trem * lp.Process(static_cast<float>(raw));
    });
    Tidy(out);
    return out;
}

Buffer Kick(double seconds) {
    sy::Oscillator body(sy::Wave::Sine);
    // The fixed seed makes kicks of the same length identical.
    sy::Noise noise(11);
    auto out = Render(seconds, [&](double t) {
        const double f = sy::ExpSweep(t, 0.12, 130, 45);
        return body.Next(f) * sy::AttackDecay(t, 0.002, 0.14) + 0.3 * noise.White() * sy::ExpDecay(t, 0.003);
    });
    Tidy(out);
    return out;
}

Buffer Snare(uint32_t seed, double seconds) {
    sy::Noise noise(seed);
    sy::Biquad bp(sy::Biquad::Type::BandPass, 2500, 0.8);
    sy::Biquad hp(sy::Biquad::Type::HighPass, 900);
    auto out = Render(seconds, [&](double t) {
        const double tone = 0.5 * std::sin(TWO_PI * 185 * t) * sy::ExpDecay(t, 0.04);
        const double rattle = hp.Process(bp.Process(noise.White())) * 2.0 * sy::ExpDecay(t, 0.07);
        // The noise starts at full level, so a 1 ms ramp keeps the drum from opening on a step.
        return (tone + rattle) * (t < 0.001 ? t / 0.001 : 1.0);
    });
    Tidy(out);
    return out;
}

Buffer Tom(double hz, double seconds) {
    sy::Oscillator body(sy::Wave::Sine);
    // Seeded from the whole part of hz, so the same pitch always gets the same stick noise.
    sy::Noise noise(static_cast<uint32_t>(hz));
    sy::OnePole lp;
    lp.SetCutoff(1500);
    auto out = Render(seconds, [&](double t) {
        const double f = sy::ExpSweep(t, 0.15, hz * 1.6, hz);
        return body.Next(f) * sy::AttackDecay(t, 0.002, 0.18) + 0.15 * lp.LowPass(noise.White()) * sy::ExpDecay(t, 0.03);
    });
    Tidy(out);
    return out;
}

Buffer Timpani(double hz, double seconds) {
    sy::Noise noise(static_cast<uint32_t>(hz * 3));
    sy::OnePole lp;
    lp.SetCutoff(800);
    // Scales the partials' decays to the length, with 1.4 s as the reference: a 0.5 s roll hit has
    // k near 0.36, so its main tau drops from 0.6 to about 0.21 s.
    const double k = seconds / 1.4;
    double phase[4] = {0, 0, 0, 0};
    const double ratios[4] = {1.0, 1.5, 1.99, 2.44};
    const double amps[4] = {1.0, 0.5, 0.3, 0.2};
    const double taus[4] = {0.6 * k, 0.4 * k, 0.3 * k, 0.2 * k};
    auto out = Render(seconds, [&](double t) {
        const double bend = sy::ExpSweep(t, 0.1, 1.03, 1.0);
        double v = 0;
        for (int i = 0; i < 4; ++i) {
            phase[i] += hz * ratios[i] * bend / sy::RATE;
            v += amps[i] * std::sin(TWO_PI * phase[i]) * sy::AttackDecay(t, 0.003, taus[i]);
        }
        return v + 0.4 * lp.LowPass(noise.White()) * sy::ExpDecay(t, 0.006);
    });
    Tidy(out);
    return out;
}

Buffer HiHat(uint32_t seed, double seconds) {
    sy::Noise noise(seed);
    sy::Biquad hp(sy::Biquad::Type::HighPass, 7000, 0.8);
    auto out = Render(seconds, [&](double t) { return hp.Process(noise.White()) * sy::ExpDecay(t, seconds / 4); });
    Tidy(out, 0.005);
    return out;
}

Buffer Whoosh(double seconds, double f0, double f1, double peakAt, uint32_t seed, double q) {
    sy::Noise noise(seed);
    sy::Biquad bp;
    // Keeping the peak off both ends keeps tp and seconds - tp above zero, since the envelope
    // divides by each. With peakAt 0.6 over 0.2 s the peak falls at 0.12 s.
    const double tp = std::clamp(peakAt, 0.01, 0.99) * seconds;
    size_t i = 0;
    auto out = Render(seconds, [&](double t) {
        if (i++ % 8 == 0) bp.Set(sy::Biquad::Type::BandPass, sy::ExpSweep(t, seconds, f0, f1), q);
        // The inner max stops rounding near the end from giving pow a negative base, which with
        // exponent 1.5 would yield NaN.
        const double env = t < tp ? std::pow(t / tp, 2.0) : std::pow(std::max(0.0, 1.0 - (t - tp) / (seconds - tp)), 1.5);
        return env * bp.Process(0.7f * noise.White() + 0.6f * noise.Pink());
    });
    Tidy(out);
    return out;
}

Buffer Bubble(double hz, double seconds) {
    double phase = 0;
    auto out = Render(seconds, [&](double t) {
        // The frequency climbs linearly from hz to 1.8 times hz by the end.
        phase += hz * (1.0 + 0.8 * t / seconds) / sy::RATE;
        return std::sin(TWO_PI * phase) * sy::AttackDecay(t, 0.002, seconds / 3);
    });
    Tidy(out, 0.005);
    return out;
}

Buffer Blast(const BlastParams& p) {
    sy::Noise noise(p.seed);
    // A separate generator for the crackle keeps its draws from shifting the noise of the other
    // layers. The unsigned arithmetic wraps harmlessly for large seeds.
    sy::Noise crackleDice(p.seed * 7919u + 1);
    sy::Oscillator thump(sy::Wave::Sine);
    sy::Biquad burstLp, rumbleLp(sy::Biquad::Type::LowPass, p.rumbleCutoff, 0.9);
    sy::Biquad crackleHp(sy::Biquad::Type::HighPass, 2500);
    sy::OnePole wobble;  // slow random level of the rumble
    wobble.SetCutoff(3);
    size_t i = 0;
    double crack = 0;
    auto out = Render(p.length, [&](double t) {
        if (i++ % 8 == 0) burstLp.Set(sy::Biquad::Type::LowPass, sy::ExpSweep(t, p.length * 0.6, p.cutoffFrom, p.cutoffTo), 0.8);
        const double burstEnv = sy::AttackDecay(t, 0.004, p.burstTau);
        const double burst = burstLp.Process(0.7f * noise.White() + 0.8f * noise.Brown()) * burstEnv;
        const double low = thump.Next(sy::ExpSweep(t, 0.45, p.thumpFrom, p.thumpTo)) * sy::AttackDecay(t, 0.003, p.thumpTau);
        // Crackle: sparse sharp impulses, denser early on.
        if (crackleDice.Uniform(0, 1) < p.crackle * 0.004 * burstEnv) crack = crackleDice.Uniform(-1, 1);
        else crack *= 0.85;
        const double crackle = crackleHp.Process(static_cast<float>(crack)) * burstEnv;
        // A 3 Hz low-pass leaves very little of white noise, hence the gain of 25. The level never
        // drops below 0.5, and the min below caps it at 1.5.
        const double level = 0.5 + 0.5 * std::fabs(wobble.LowPass(noise.White()) * 25.0);
        const double rumble = rumbleLp.Process(noise.Brown()) * sy::AttackDecay(t, 0.08, p.rumbleTau) * std::min(level, 1.5);
        const double shock = p.crack * noise.White() * sy::AttackDecay(t, 0.0005, p.crackTau);
        return 1.2 * burst + p.thumpGain * low + 0.6 * crackle + p.rumbleGain * 2.0 * rumble + shock;
    });
    sy::FadeOut(out, std::min(0.3, p.length * 0.2));
    return out;
}

// Never less than closest, which must be above zero: Doppler and Gain divide by this result. With
// the defaults, t = 0 gives dx = -90 and a distance of about 93.4 m.
double FlyBy::Distance(double t) const {
    const double dx = speed * (t - passTime);
    return std::sqrt(dx * dx + closest * closest);
}

double FlyBy::Doppler(double t) const {
    const double dx = speed * (t - passTime);
    // Speed must stay below that of sound to keep the divisor positive. With the defaults, t = 0
    // gives a radial speed near -57.8 and a factor of about 1.20; at 3 s it is about 0.86.
    const double radial = speed * dx / Distance(t);  // negative while approaching
    return SPEED_OF_SOUND / (SPEED_OF_SOUND + radial);
}

double FlyBy::Gain(double t) const { return closest / Distance(t); }

Buffer WithReverb(const Buffer& dry, float wet, float room, float damping, double tailSeconds) {
    sy::Reverb reverb(room, damping);
    Buffer out(dry.size() + sy::Frames(tailSeconds), 0.f);
    for (size_t i = 0; i < out.size(); ++i) {
        // Silence fed in after the dry signal lets the reverb ring out. The wet part is added on
        // top of the full dry level, not traded against it.
        const float x = i < dry.size() ? dry[i] : 0.f;
        out[i] = x + wet * reverb.Process(x);
    }
    // At most as long as the tail, so the fade stays off the dry sound.
    sy::FadeOut(out, std::min(0.5, tailSeconds));
    return out;
}

Buffer MakeLoop(Buffer rendered, size_t loopFrames, float wet, float room, float damping) {
    // Folding comes first so that the wrapped tails pass through the reverb as well. Both loops
    // below read loopFrames samples, so the folded buffer must hold at least that many.
    sy::FoldLoop(rendered, loopFrames);
    sy::Reverb reverb(room, damping);
    for (size_t i = 0; i < loopFrames; ++i) reverb.Process(rendered[i]);  // warm-up pass
    Buffer out(loopFrames);
    for (size_t i = 0; i < loopFrames; ++i) out[i] = rendered[i] + wet * reverb.Process(rendered[i]);
    return out;
}

}  // namespace soundgen
