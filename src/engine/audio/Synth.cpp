/*
 * Builds sounds from small parts running at RATE samples a second. Oscillators, noise, filters,
 * delay and reverb produce or transform one sample per call and carry their state to the next, so
 * calls must follow sample order. Envelopes and sweeps are pure functions of time. The remaining
 * functions work on whole Buffers: they mix, level, fade and clip them, or turn them into seamless
 * loops.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

namespace {

constexpr double TWO_PI = 6.283185307179586;

// PolyBLEP residual: smooths the step of a naive saw or square near a discontinuity.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        // Just after the step the residual climbs from -1 at t = 0 to 0 at t = dt. A saw at phase
        // 0 thus gives -1 - (-1) = 0, the middle of its jump.
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        // Just before the step t becomes a value from -1 to 0, and the residual rises from 0 to 1.
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// floor rather than truncation keeps negative phases in range: -0.25 becomes 0.75.
double Wrap01(double p) { return p - std::floor(p); }

}  // namespace

// Note 69 is 440 Hz and each 12 notes double it, so 81 gives 880; fractional notes work too.
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// The plain shapes without edge smoothing, unlike Oscillator::Next.
float WaveAt(Wave wave, double phase) {
    const double p = Wrap01(phase);
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(TWO_PI * p));
        case Wave::Square: return p < 0.5 ? 1.f : -1.f;
        case Wave::Saw: return static_cast<float>(2.0 * p - 1.0);
        case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    }
    return 0.f;
}

float Oscillator::Next(double hz) {
    // dt is the share of a cycle per sample. It stops at 0.5, half the sample rate, and the sign
    // of hz is dropped.
    const double dt = std::clamp(std::fabs(hz) / RATE, 0.0, 0.5);
    const double p = phase_;
    double v = 0;
    switch (wave_) {
        case Wave::Sine: v = std::sin(TWO_PI * p); break;
        case Wave::Triangle: v = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p; break;
        case Wave::Saw: v = 2.0 * p - 1.0 - PolyBlep(p, dt); break;
        case Wave::Square: {
            v = p < width_ ? 1.0 : -1.0;
            v += PolyBlep(p, dt);
            // The falling edge sits at width_, so the phase is shifted to make it 0 there, and the
            // residual is subtracted because the step goes down. With width_ 0.25, p = 0.25 wraps
            // to 0 and gives -1 + 1 = 0.
            v -= PolyBlep(Wrap01(p + 1.0 - width_), dt);
            break;
        }
    }
    phase_ = Wrap01(p + dt);
    return static_cast<float>(v);
}

Noise::Noise(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull)) {
    // A zero state would stay zero forever under the shifts and xors.
    if (state_ == 0) state_ = 1;
    for (int i = 0; i < 4; ++i) NextU32();
}

uint32_t Noise::NextU32() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

float Noise::Uniform(float lo, float hi) {
    // Dividing by the largest 32-bit value makes both lo and hi reachable.
    const double u = static_cast<double>(NextU32()) / 4294967295.0;
    return static_cast<float>(lo + (hi - lo) * u);
}

int Noise::Range(int lo, int hiExclusive) {
    // An empty range yields lo, which also keeps the modulo below from dividing by zero.
    if (hiExclusive <= lo) return lo;
    return lo + static_cast<int>(NextU32() % static_cast<uint32_t>(hiExclusive - lo));
}

float Noise::White() { return Uniform(-1.f, 1.f); }

float Noise::Brown() {
    // A leaky running sum: since (1 + 0.02) / 1.02 = 1, a value within [-1, 1] stays there. The
    // gain of 3.5 then lifts the quiet result, and the clamp cuts its peaks.
    brown_ = (brown_ + 0.02f * White()) / 1.02f;
    return std::clamp(brown_ * 3.5f, -1.f, 1.f);
}

float Noise::Pink() {
    const float w = White();
    // Sums white noise smoothed at several different speeds, which approximates a spectrum falling
    // 3 dB per octave.
    float* b = pink_;
    b[0] = 0.99886f * b[0] + w * 0.0555179f;
    b[1] = 0.99332f * b[1] + w * 0.0750759f;
    b[2] = 0.96900f * b[2] + w * 0.1538520f;
    b[3] = 0.86650f * b[3] + w * 0.3104856f;
    b[4] = 0.55000f * b[4] + w * 0.5329522f;
    b[5] = -0.7616f * b[5] - w * 0.0168980f;
    const float out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
    // Stored after out is summed, so this term reaches the output one sample later.
    b[6] = w * 0.115926f;
    return std::clamp(out * 0.11f, -1.f, 1.f);
}

float Adsr::At(double t, double held) const {
    if (t < 0) return 0.f;
    auto level = [this](double u) {
        if (u < attack) return attack > 0 ? u / attack : 1.0;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < held) return static_cast<float>(level(t));
    // Release starts from the level actually reached, so a note let go early does not jump. With
    // attack 0.1, held 0.05 and release 0.2, the level is 0.5 at release and 0.25 a further 0.1
    // later.
    const double atRelease = level(held);
    const double r = t - held;
    // Also catches a release of zero before the division.
    if (r >= release) return 0.f;
    return static_cast<float>(atRelease * (1.0 - r / release));
}

float ExpDecay(double t, double tau) {
    if (t < 0) return 0.f;
    // Without a decay time only the instant t = 0 sounds.
    if (tau <= 0) return t == 0 ? 1.f : 0.f;
    return static_cast<float>(std::exp(-t / tau));
}

float AttackDecay(double t, double attack, double tau) {
    if (t < 0) return 0.f;
    // With a zero attack this branch is never taken, so nothing divides by zero.
    if (t < attack) return static_cast<float>(t / attack);
    return ExpDecay(t - attack, tau);
}

double ExpSweep(double t, double duration, double from, double to) {
    if (duration <= 0 || t >= duration) return to;
    if (t <= 0) return from;
    // A ratio needs both ends positive; otherwise the sweep is linear. The exponential path covers
    // equal ratios in equal times: 200 to 800 passes 400 halfway, where LinSweep passes 500.
    if (from <= 0 || to <= 0) return LinSweep(t, duration, from, to);
    return from * std::pow(to / from, t / duration);
}

double LinSweep(double t, double duration, double from, double to) {
    if (duration <= 0 || t >= duration) return to;
    if (t <= 0) return from;
    return from + (to - from) * (t / duration);
}

void OnePole::SetCutoff(double hz) {
    // These limits keep a_ between 0 and 1, so z_ moves toward the input without overshooting.
    hz = std::clamp(hz, 1.0, 0.49 * RATE);
    a_ = static_cast<float>(1.0 - std::exp(-TWO_PI * hz / RATE));
}

float OnePole::LowPass(float x) {
    z_ += a_ * (x - z_);
    return z_;
}

// Advances the same z_ as LowPass, so call only one of the two per sample on one object.
float OnePole::HighPass(float x) { return x - LowPass(x); }

void Biquad::Set(Type type, double hz, double q, double gainDb) {
    hz = std::clamp(hz, 10.0, 0.45 * RATE);
    // Keeps alpha finite when q is zero or negative.
    q = std::max(q, 0.05);
    const double w0 = TWO_PI * hz / RATE;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
        case Type::LowPass:
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
            a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Type::HighPass:
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
            a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Type::BandPass:
            b0 = alpha, b1 = 0, b2 = -alpha;
            a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Type::Notch:
            b0 = 1, b1 = -2 * c, b2 = 1;
            a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Type::Peak: {
            // Divided by 40, not 20, because A acts in both numerator and denominator and the
            // centre gain is A squared: 12 dB gives A of about 2 and a gain of about 4.
            const double A = std::pow(10.0, gainDb / 40.0);
            b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A;
            a0 = 1 + alpha / A, a1 = -2 * c, a2 = 1 - alpha / A;
            break;
        }
    }
    // Scaling by a0 spares Process a division. The sample history is left alone, so a filter can
    // be retuned while it runs.
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

float Biquad::Process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x;
    y2_ = y1_, y1_ = y;
    return static_cast<float>(y);
}

Delay::Delay(double maxSeconds) : line_(std::max<size_t>(1, Frames(maxSeconds) + 1), 0.f) {}

float Delay::Process(float x, double delaySeconds, float feedback) {
    const size_t n = line_.size();
    // At least one sample back and at most n - 1; the inner choice keeps the upper bound at 1 for
    // a one-slot line.
    const size_t d = std::clamp<size_t>(Frames(delaySeconds), 1, n - 1 > 0 ? n - 1 : 1);
    const float out = line_[(pos_ + n - d) % n];
    // The echo itself is written back, so each repeat is feedback times the one before.
    line_[pos_] = x + out * feedback;
    pos_ = (pos_ + 1) % n;
    return out;
}

// roomSize maps to a feedback of 0.7 to 0.98, below 1 so that the tail dies away.
Reverb::Reverb(float roomSize, float damping)
    : feedback_(0.7f + 0.28f * std::clamp(roomSize, 0.f, 1.f)), damping_(std::clamp(damping, 0.f, 1.f)) {
    // Unequal lengths keep the echoes of the combs from falling together.
    const size_t combLengths[4] = {1116, 1188, 1277, 1356};
    const size_t allPassLengths[2] = {556, 441};
    for (int i = 0; i < 4; ++i) combs_[i].line.assign(combLengths[i], 0.f);
    for (int i = 0; i < 2; ++i) allPasses_[i].line.assign(allPassLengths[i], 0.f);
}

float Reverb::Process(float x) {
    const float in = x * 0.25f;
    float sum = 0;
    for (auto& c : combs_) {
        const float y = c.line[c.pos];
        // A low-pass inside the loop: higher damping makes the treble fade faster than the bass on
        // every pass.
        c.store = y * (1 - damping_) + c.store * damping_;
        c.line[c.pos] = in + c.store * feedback_;
        c.pos = (c.pos + 1) % c.line.size();
        sum += y;
    }
    for (auto& a : allPasses_) {
        const float b = a.line[a.pos];
        a.line[a.pos] = sum + b * 0.5f;
        a.pos = (a.pos + 1) % a.line.size();
        // Passing the input through inverted beside the delayed sample spreads echoes in time
        // while roughly keeping the tone balance.
        sum = b - sum;
    }
    return sum;
}

Buffer Pluck(double hz, double seconds, double decay, uint32_t seed) {
    Buffer out(Frames(seconds), 0.f);
    if (out.empty() || hz <= 0) return out;
    // The pitch is rounded to a whole number of samples; at least two are needed for averaging
    // neighbours.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(RATE / hz)));
    std::vector<float> line(period);
    Noise noise(seed);
    for (auto& v : line) v = noise.White();
    const float keep = static_cast<float>(std::clamp(decay, 0.0, 1.0));
    size_t pos = 0;
    for (auto& v : out) {
        const size_t next = (pos + 1) % period;
        v = line[pos];
        // Each pass averages neighbouring samples, so the initial noise loses its treble first and
        // settles into a string-like tone. keep is at most 1, so the line cannot grow louder.
        line[pos] = keep * 0.5f * (line[pos] + line[next]);
        pos = next;
    }
    return out;
}

void MixInto(Buffer& dst, const Buffer& src, double atSeconds, float gain) {
    const size_t at = Frames(atSeconds);
    // dst grows to hold the end of src and is never shortened. The two must be different buffers,
    // as growing dst would otherwise change src as well.
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void ApplyGain(Buffer& b, float gain) {
    for (auto& v : b) v *= gain;
}

float Peak(const Buffer& b) {
    float p = 0;
    for (float v : b) p = std::max(p, std::fabs(v));
    return p;
}

float Rms(const Buffer& b) {
    if (b.empty()) return 0.f;
    double sum = 0;
    for (float v : b) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(b.size())));
}

void Normalize(Buffer& b, float peak) {
    const float p = Peak(b);
    // Near-silent buffers are left as they are instead of being divided by almost zero.
    if (p > 1e-9f) ApplyGain(b, peak / p);
}

void FadeIn(Buffer& b, double seconds) {
    const size_t n = std::min(b.size(), Frames(seconds));
    // Over four samples the gains are 0, 0.25, 0.5 and 0.75, and the fifth is untouched; FadeOut
    // mirrors this, ending on 0.
    for (size_t i = 0; i < n; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(Buffer& b, double seconds) {
    const size_t n = std::min(b.size(), Frames(seconds));
    for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void SoftClip(Buffer& b, float drive) {
    // tanh keeps results within [-1, 1]; a larger drive pushes more of the signal toward those
    // limits.
    for (auto& v : b) v = std::tanh(v * drive);
}

void FoldLoop(Buffer& b, size_t loopFrames) {
    if (loopFrames == 0) {
        b.clear();
        return;
    }
    if (b.size() < loopFrames) b.resize(loopFrames, 0.f);
    // The tail is added back onto the start, as if the loop were already repeating: with
    // loopFrames 4, b[4] and b[8] both land on b[0].
    for (size_t i = loopFrames; i < b.size(); ++i) b[i % loopFrames] += b[i];
    b.resize(loopFrames);
}

void CrossfadeLoop(Buffer& b, size_t loopFrames, size_t fadeFrames) {
    if (fadeFrames == 0 || b.size() < loopFrames + fadeFrames) {
        // Too little sound past the loop end for a crossfade, so whatever there is gets folded in.
        FoldLoop(b, loopFrames);
        return;
    }
    // At i = 0 the output continues the signal from just past the loop end (b[loopFrames]), so the
    // seam b[loopFrames - 1] -> out[0] is the signal's own next sample; by fadeFrames it is b itself.
    for (size_t i = 0; i < fadeFrames; ++i) {
        // Sampled at the middle of each step: with four fade frames u is 0.125, 0.375, 0.625,
        // 0.875. The sine and cosine weights have squares summing to 1, which holds the power
        // steady for unrelated signals.
        const double u = (static_cast<double>(i) + 0.5) / static_cast<double>(fadeFrames);
        const float in = static_cast<float>(std::sin(0.5 * 3.141592653589793 * u));
        const float out = static_cast<float>(std::cos(0.5 * 3.141592653589793 * u));
        b[i] = b[i] * in + b[loopFrames + i] * out;
    }
    b.resize(loopFrames);
}

}  // namespace engine::synth
