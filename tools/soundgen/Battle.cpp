// Battle sounds: the gun, shells landing in water, hits, a ship going down, the atomic bomb, the
// radio and horn orders, and the aircraft that carry a normal attack.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Sounds.h"

namespace soundgen {

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

struct Formants {
    double f1, f2, f3;
};

Formants Mix(const Formants& a, const Formants& b, double u) {
    u = std::clamp(u, 0.0, 1.0);
    return {a.f1 + (b.f1 - a.f1) * u, a.f2 + (b.f2 - a.f2) * u, a.f3 + (b.f3 - a.f3) * u};
}

// "Fire!" shouted over a radio: an F hiss, the vowel gliding from "a" to "i", a trailing "r", all through
// a narrow, slightly overdriven radio band with static and a squelch at the end.
Buffer RadioFire(double pitch, double speed, bool beepFirst, uint32_t seed) {
    sy::Noise noise(seed);
    sy::Oscillator glottis(sy::Wave::Saw);
    sy::Biquad formant[3];
    sy::Biquad fricative(sy::Biquad::Type::HighPass, 2200, 0.7);
    const Formants a{750, 1250, 2500}, i{320, 2200, 2950}, r{480, 1300, 1650};
    const double fStart = 0.0, vowelStart = 0.09 / speed, glide = 0.33 / speed, end = 0.52 / speed;
    size_t n = 0;
    Buffer voice = Render(end + 0.05, [&](double t) {
        double out = 0;
        if (t < vowelStart + 0.02) {
            const double env = std::min(1.0, (t - fStart) / 0.02) * std::min(1.0, (vowelStart + 0.02 - t) / 0.03);
            out += 0.2 * env * fricative.Process(noise.White());
        }
        if (t >= vowelStart) {
            const double u = t - vowelStart;
            const Formants f = t < glide ? Mix(a, i, u / (glide - vowelStart)) : Mix(i, r, (t - glide) / (end - glide));
            if (n++ % 32 == 0) {
                formant[0].Set(sy::Biquad::Type::BandPass, f.f1, f.f1 / 90);
                formant[1].Set(sy::Biquad::Type::BandPass, f.f2, f.f2 / 110);
                formant[2].Set(sy::Biquad::Type::BandPass, f.f3, f.f3 / 140);
            }
            // A shout: pitch rises a little into the vowel, then falls.
            const double f0 = pitch * (1.0 + 0.12 * std::sin(std::numbers::pi * std::min(1.0, u / (end - vowelStart)))) *
                              (1.0 + 0.01 * noise.White());
            const float src = glottis.Next(f0) + 0.05f * noise.White();
            const double env = std::min(1.0, u / 0.025) * std::clamp((end + 0.04 - t) / 0.1, 0.0, 1.0);
            out += env * (1.0 * formant[0].Process(src) + 0.7 * formant[1].Process(src) + 0.35 * formant[2].Process(src));
        }
        return out;
    });
    sy::Normalize(voice, 0.8f);

    // The radio: band limits, overdrive, static, squelch.
    Buffer out;
    const double lead = beepFirst ? 0.16 : 0.05;
    if (beepFirst) {
        auto beep = Render(0.07, [](double t) { return 0.3 * std::sin(TWO_PI * 1250 * t) * std::min(1.0, (0.07 - t) / 0.01); });
        sy::MixInto(out, beep, 0.0);
    }
    sy::MixInto(out, voice, lead);
    out.resize(out.size() + sy::Frames(0.15), 0.f);
    sy::Biquad hp(sy::Biquad::Type::HighPass, 450, 0.7), hp2(sy::Biquad::Type::HighPass, 450, 0.7);
    sy::Biquad lp(sy::Biquad::Type::LowPass, 2900, 0.9), lp2(sy::Biquad::Type::LowPass, 3200, 0.7);
    sy::Noise stat(seed + 1);
    const double total = sy::Seconds(out.size());
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = sy::Seconds(k);
        double x = std::tanh(2.5 * out[k]) * 0.8 + 0.04 * stat.White();
        // Squelch tail when the key is released.
        if (t > total - 0.12) x += 0.35 * stat.White() * sy::ExpDecay(t - (total - 0.12), 0.04);
        out[k] = lp2.Process(lp.Process(hp2.Process(hp.Process(static_cast<float>(x)))));
    }
    sy::FadeIn(out, 0.004);
    sy::FadeOut(out, 0.01);
    return out;
}

// A ship's horn: low, reedy, two blasts echoing off the water.
Buffer ShipHorn() {
    Buffer out;
    for (int blast = 0; blast < 2; ++blast) {
        sy::Oscillator saw(sy::Wave::Saw), sq(sy::Wave::Square, 0.25);
        sy::Biquad lp(sy::Biquad::Type::LowPass, 1100, 1.2);
        const double len = 0.36;
        auto b = Render(len, [&](double t) {
            const double hz = 108 * sy::ExpSweep(t, 0.06, 0.96, 1.0);
            const double env = std::min(1.0, t / 0.05) * std::min(1.0, (len - t) / 0.06);
            return env * lp.Process(static_cast<float>(0.6 * saw.Next(hz) + 0.4 * sq.Next(hz * 1.5)));
        });
        sy::MixInto(out, b, blast * 0.46);
    }
    return WithReverb(out, 0.35f, 0.8f, 0.4f, 0.5);
}

// Delayed, darkened repeats of a shot: the sound coming back from far away.
void AddEcho(Buffer& b, double delay, float feedback, float wet, double cutoff) {
    sy::Delay line(delay + 0.01);
    sy::OnePole lp;
    lp.SetCutoff(cutoff);
    for (auto& v : b) v += wet * lp.LowPass(line.Process(v, delay, feedback));
}

}  // namespace

Buffer MissClip() {
    // A shell into water: a slap, a rushing sploosh that darkens, then droplets falling back.
    sy::Noise noise(201);
    sy::Biquad body, slapHp(sy::Biquad::Type::HighPass, 1200);
    sy::OnePole whoomp;
    whoomp.SetCutoff(260);
    double plop = 0;
    size_t n = 0;
    Buffer out = Render(1.15, [&](double t) {
        if (n++ % 8 == 0) body.Set(sy::Biquad::Type::BandPass, sy::ExpSweep(t, 0.5, 3200, 700), 0.9);
        const double slap = slapHp.Process(noise.White()) * sy::AttackDecay(t, 0.001, 0.03);
        const double rush = body.Process(noise.White()) * sy::AttackDecay(t, 0.012, 0.22) * 2.2;
        const double low = whoomp.LowPass(noise.Brown()) * sy::AttackDecay(t, 0.01, 0.15) * 2.5;
        plop += sy::ExpSweep(t, 0.07, 700, 160) / sy::RATE;
        const double drop = std::sin(TWO_PI * plop) * sy::AttackDecay(t, 0.002, 0.05) * 0.6;
        return slap * 0.8 + rush + low + drop;
    });
    sy::Noise dice(202);
    for (int i = 0; i < 16; ++i) {
        const double at = 0.18 + 0.85 * std::pow(dice.Uniform(0, 1), 1.3);
        const float gain = static_cast<float>(0.22 * (1.0 - at / 1.1));
        sy::MixInto(out, Bubble(dice.Uniform(900, 2600), dice.Uniform(0.02f, 0.045f)), at, gain);
    }
    out.resize(sy::Frames(1.15));
    sy::FadeOut(out, 0.1);
    return out;
}

Buffer ExplosionClip0() {
    BlastParams p;
    p.seed = 101;
    return Blast(p);
}

Buffer ExplosionClip1() {
    BlastParams p;
    p.length = 1.6, p.thumpFrom = 95, p.thumpTo = 30, p.thumpGain = 1.0, p.thumpTau = 0.25;
    p.cutoffFrom = 4000, p.cutoffTo = 200, p.burstTau = 0.38, p.crackle = 0.3, p.seed = 102;
    return Blast(p);
}

Buffer ExplosionClip2() {
    // Sharper, with metal debris clattering down.
    BlastParams p;
    p.length = 1.4, p.thumpFrom = 130, p.thumpTo = 40, p.thumpGain = 0.8, p.thumpTau = 0.15;
    p.cutoffFrom = 7000, p.cutoffTo = 400, p.burstTau = 0.25, p.crackle = 0.8, p.seed = 103;
    Buffer out = Blast(p);
    sy::Noise dice(104);
    for (int i = 0; i < 6; ++i) {
        sy::MixInto(out, Ting(dice.Uniform(500, 1100), 0.25, dice.NextU32()), 0.3 + i * dice.Uniform(0.08f, 0.16f), 0.07f);
    }
    out.resize(sy::Frames(p.length));
    sy::FadeOut(out, 0.2);
    return out;
}

Buffer LongExplosionClip() {
    // A ship sinking: the blast, secondary blasts, a long rumble, groaning steel and rising bubbles.
    BlastParams main;
    main.length = 4.6, main.thumpFrom = 90, main.thumpTo = 28, main.thumpGain = 1.0, main.thumpTau = 0.35;
    main.cutoffFrom = 4500, main.cutoffTo = 150, main.burstTau = 0.6, main.crackle = 0.5;
    main.rumbleGain = 1.0, main.rumbleTau = 1.6, main.rumbleCutoff = 150, main.seed = 301;
    Buffer out = Blast(main);
    BlastParams second;
    second.length = 1.5, second.thumpGain = 0.6, second.burstTau = 0.3, second.cutoffFrom = 3000, second.seed = 302;
    sy::MixInto(out, Blast(second), 0.75, 0.55f);
    second.seed = 303, second.cutoffFrom = 2200, second.thumpFrom = 80;
    sy::MixInto(out, Blast(second), 1.6, 0.4f);

    sy::Oscillator groan(sy::Wave::Saw);
    sy::Biquad groanLp(sy::Biquad::Type::LowPass, 400, 3.0);
    auto steel = Render(2.6, [&](double t) {
        const double hz = 52 + 8 * std::sin(TWO_PI * 0.7 * t) + 5 * std::sin(TWO_PI * 1.9 * t);
        const double env = std::sin(std::numbers::pi * t / 2.6);
        return env * groanLp.Process(groan.Next(hz));
    });
    sy::MixInto(out, steel, 1.7, 0.25f);

    sy::Noise dice(304);
    for (int i = 0; i < 28; ++i) {
        const double at = dice.Uniform(2.0f, 4.3f);
        sy::MixInto(out, Bubble(dice.Uniform(140, 480), dice.Uniform(0.04f, 0.09f)), at, dice.Uniform(0.08f, 0.2f));
    }
    out.resize(sy::Frames(main.length));
    sy::FadeOut(out, 0.6);
    return WithReverb(out, 0.25f, 0.85f, 0.5f, 0.4);
}

Buffer FireClip() {
    // A naval gun: a sharp broadband crack over a low boom, coming back off the water.
    BlastParams p;
    p.length = 0.9, p.thumpFrom = 100, p.thumpTo = 40, p.thumpGain = 1.0, p.thumpTau = 0.16;
    p.cutoffFrom = 2500, p.cutoffTo = 250, p.burstTau = 0.22, p.crackle = 0.0, p.rumbleGain = 0.3, p.rumbleTau = 0.3;
    p.crack = 1.6;
    p.seed = 402;
    Buffer out = Blast(p);
    out.resize(sy::Frames(1.4), 0.f);
    AddEcho(out, 0.23, 0.3f, 0.45f, 900);
    sy::FadeOut(out, 0.3);
    return out;
}

Buffer AtomicExplosionClip() {
    // A huge deep blast: a shock crack, a sub-bass boom that takes seconds to die, and a roaring rumble.
    BlastParams p;
    p.length = 5.5, p.thumpFrom = 60, p.thumpTo = 22, p.thumpGain = 1.6, p.thumpTau = 1.1;
    p.cutoffFrom = 6500, p.cutoffTo = 140, p.burstTau = 1.2, p.crackle = 0.9;
    p.rumbleGain = 1.4, p.rumbleTau = 2.0, p.rumbleCutoff = 120, p.seed = 501;
    p.crack = 1.2, p.crackTau = 0.015;
    Buffer out = Blast(p);
    sy::SoftClip(out, 0.9f);
    return WithReverb(out, 0.3f, 0.9f, 0.6f, 0.6);
}

Buffer AtomicFallingClip() {
    // A bomb falling: a whistle gliding down from high to low, growing louder as it comes.
    sy::Noise noise(601);
    sy::Biquad air;
    double phase = 0;
    size_t n = 0;
    const double len = 2.1;
    return Render(len, [&](double t) {
        const double hz = sy::ExpSweep(t, len, 2400, 420) * (1.0 + 0.004 * std::sin(TWO_PI * 6 * t));
        if (n++ % 16 == 0) air.Set(sy::Biquad::Type::BandPass, hz, 6.0);
        phase += hz / sy::RATE;
        const double level = 0.3 + 0.7 * (t / len);
        const double env = std::min(1.0, t / 0.15) * std::min(1.0, (len - t) / 0.05);
        return env * level * (std::sin(TWO_PI * phase) + 1.5 * air.Process(noise.White()));
    });
}

Buffer AttackOrderClip0() { return RadioFire(118, 1.0, false, 701); }
Buffer AttackOrderClip1() { return ShipHorn(); }
Buffer AttackOrderClip2() { return RadioFire(150, 1.25, true, 702); }

Buffer AttackSeagullClip() {
    // A gull sweeping past, crying "kee-ow" as it goes.
    const FlyBy path{1.0, 12, 8};
    sy::Noise noise(801);
    sy::Oscillator voice(sy::Wave::Saw);
    sy::Biquad shape(sy::Biquad::Type::BandPass, 2600, 1.2);
    struct Cry {
        double at, len, top;
    };
    const Cry cries[] = {{0.15, 0.46, 1.0}, {0.72, 0.4, 0.95}, {1.2, 0.26, 0.9}, {1.52, 0.26, 0.85}};
    const double len = 2.2;
    Buffer out = Render(len, [&](double t) {
        double v = 0;
        for (const auto& c : cries) {
            const double u = (t - c.at) / c.len;
            if (u < 0 || u > 1) continue;
            // Pitch leaps up at the start of the cry, then falls away.
            const double f0 = c.top * (u < 0.15 ? 1100 + 700 * (u / 0.15) : 1800 - 800 * std::pow((u - 0.15) / 0.85, 0.8));
            const double env = std::min(1.0, u / 0.06) * std::pow(1.0 - u, 0.6);
            const double rough = 0.75 + 0.25 * std::sin(TWO_PI * 70 * t);
            v += env * rough * voice.Next(f0 * path.Doppler(t));
        }
        return path.Gain(t) * shape.Process(static_cast<float>(v));
    });
    sy::MixInto(out, Whoosh(len, 400, 1500, 0.45, 802, 0.8), 0.0, 0.1f);
    return out;
}

Buffer AttackDroneClip() {
    // A quadcopter passing low: four rotors a little out of tune, beating against each other.
    const FlyBy path{1.5, 18, 6};
    sy::Oscillator rotor[4] = {sy::Oscillator(sy::Wave::Saw, 0.0), sy::Oscillator(sy::Wave::Saw, 0.25),
                               sy::Oscillator(sy::Wave::Saw, 0.5), sy::Oscillator(sy::Wave::Saw, 0.75)};
    const double rotorHz[4] = {176, 182, 189, 197};
    sy::Oscillator whine(sy::Wave::Sine);
    sy::Biquad lp;
    sy::Noise noise(901);
    size_t n = 0;
    const double len = 3.0;
    return Render(len, [&](double t) {
        const double d = path.Doppler(t);
        const double g = path.Gain(t);
        if (n++ % 32 == 0) lp.Set(sy::Biquad::Type::LowPass, 900 + 3500 * g, 0.9);
        double v = 0;
        for (int i = 0; i < 4; ++i) v += rotor[i].Next(rotorHz[i] * d);
        v = 0.25 * v + 0.15 * whine.Next(1480 * d) + 0.1 * noise.White();
        const double env = std::min(1.0, t / 0.3) * std::min(1.0, (len - t) / 0.3);
        return env * g * lp.Process(static_cast<float>(v));
    });
}

Buffer AttackPlaneClip() {
    // A propeller plane fly-by: an engine's firing pulses chopped by the blades, pitch falling as it passes.
    const FlyBy path{1.7, 55, 20};
    sy::Oscillator engine(sy::Wave::Square), growl(sy::Wave::Saw);
    engine.SetPulseWidth(0.15);
    sy::Biquad lp;
    sy::Noise noise(1001);
    sy::OnePole roar;
    roar.SetCutoff(900);
    double chop = 0;
    size_t n = 0;
    const double len = 3.4;
    return Render(len, [&](double t) {
        const double d = path.Doppler(t);
        const double g = path.Gain(t);
        if (n++ % 32 == 0) lp.Set(sy::Biquad::Type::LowPass, 700 + 2500 * g, 0.8);
        chop += 86 * d / sy::RATE;
        const double blades = 0.6 + 0.4 * std::sin(TWO_PI * chop);
        const double v = blades * (0.6 * engine.Next(64 * d) + 0.4 * growl.Next(128 * d)) + 0.5 * roar.LowPass(noise.White());
        const double env = std::min(1.0, t / 0.2) * std::min(1.0, (len - t) / 0.3);
        return env * g * lp.Process(static_cast<float>(v));
    });
}

Buffer AttackJetClip() {
    // A jet fly-by: broadband roar that brightens as it nears, a turbine whine dropping in pitch, and
    // the sweeping comb of its sound reflected off the sea.
    const FlyBy path{1.8, 150, 40};
    sy::Noise noise(1101);
    sy::Biquad lp;
    sy::Oscillator whine(sy::Wave::Sine);
    std::vector<float> reflection(2048, 0.f);
    size_t pos = 0, n = 0;
    const double len = 3.6;
    return Render(len, [&](double t) {
        const double d = path.Doppler(t);
        const double g = path.Gain(t);
        if (n++ % 16 == 0) lp.Set(sy::Biquad::Type::LowPass, 600 + 7000 * g * g, 0.7);
        const float raw = 0.6f * noise.Pink() + 0.4f * noise.White();
        reflection[pos] = raw;
        const double delay = (0.0006 + 0.006 * (1.0 - g)) * sy::RATE;
        const size_t back = (pos + reflection.size() - static_cast<size_t>(delay)) % reflection.size();
        const float combed = raw + 0.7f * reflection[back];
        pos = (pos + 1) % reflection.size();
        const double env = std::min(1.0, t / 0.3) * std::min(1.0, (len - t) / 0.4);
        const double level = std::pow(g, 1.3);
        return env * level * (lp.Process(combed) + 0.12 * whine.Next(2500 * d));
    });
}

}  // namespace soundgen
