#pragma once
// Small DSP building blocks for making sounds in code: oscillators, seeded noise, envelopes, filters,
// sweeps, a delay and a small reverb, and buffer helpers (mixing, normalising, fades, seamless loops).
// Mono float buffers at 44100 Hz. Everything is deterministic: noise comes from explicit seeds.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::synth {

constexpr int RATE = 44100;
using Buffer = std::vector<float>;

inline size_t Frames(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(seconds * RATE + 0.5); }
inline double Seconds(size_t frames) { return static_cast<double>(frames) / RATE; }
// MIDI note number to frequency (69 = A4 = 440 Hz).
double MidiToHz(double note);

enum class Wave { Sine, Square, Saw, Triangle };

// Phase-accumulating oscillator; the frequency may change every sample (sweeps, vibrato, FM).
// Square and saw are band-limited (PolyBLEP) so high notes do not alias harshly.
class Oscillator {
public:
    explicit Oscillator(Wave wave = Wave::Sine, double phase = 0) : wave_(wave), phase_(phase) {}
    float Next(double hz);
    // Fraction of the period the square spends high (0.5 = square).
    void SetPulseWidth(double width) { width_ = width; }
    double Phase() const { return phase_; }

private:
    Wave wave_;
    double phase_;  // [0, 1)
    double width_ = 0.5;
};

// One sample of a waveform at phase in [0, 1) (naive, for LFOs and tables).
float WaveAt(Wave wave, double phase);

// Seeded noise. White is uniform in [-1, 1]; brown is leaky-integrated white scaled to about [-1, 1];
// pink uses a small filter bank (-3 dB per octave).
class Noise {
public:
    explicit Noise(uint32_t seed);
    uint32_t NextU32();
    float Uniform(float lo, float hi);  // both ends included
    int Range(int lo, int hiExclusive);
    float White();
    float Brown();
    float Pink();

private:
    uint64_t state_;
    float brown_ = 0;
    float pink_[7] = {};
};

// Envelopes; t in seconds from the note's start.
struct Adsr {
    double attack = 0.01, decay = 0.1, sustain = 0.7, release = 0.2;
    // held: how long the note is held before its release starts.
    float At(double t, double held) const;
    double Length(double held) const { return held + release; }
};
// exp(-t / tau) for t >= 0, 0 before.
float ExpDecay(double t, double tau);
// Linear rise over attack, then exponential decay with tau.
float AttackDecay(double t, double attack, double tau);

// Glides from `from` to `to` over duration seconds, then holds `to`. Exponential suits pitch.
double ExpSweep(double t, double duration, double from, double to);
double LinSweep(double t, double duration, double from, double to);

// One-pole smoothing filter (6 dB per octave).
class OnePole {
public:
    void SetCutoff(double hz);
    float LowPass(float x);
    float HighPass(float x);  // x minus its low-passed self

private:
    float a_ = 1, z_ = 0;
};

// Biquad (audio-cookbook formulas). Coefficients may be changed between samples for sweeps.
class Biquad {
public:
    enum class Type { LowPass, HighPass, BandPass, Notch, Peak };
    Biquad() = default;
    Biquad(Type type, double hz, double q = 0.7071, double gainDb = 0) { Set(type, hz, q, gainDb); }
    void Set(Type type, double hz, double q = 0.7071, double gainDb = 0);
    float Process(float x);
    void Reset() { x1_ = x2_ = y1_ = y2_ = 0; }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Feedback delay line with a fixed maximum length.
class Delay {
public:
    explicit Delay(double maxSeconds);
    // Returns the delayed signal (wet only); feedback in [0, 1).
    float Process(float x, double delaySeconds, float feedback);

private:
    std::vector<float> line_;
    size_t pos_ = 0;
};

// Small Schroeder reverb: four damped combs in parallel, two all-passes in series. Returns wet only.
class Reverb {
public:
    explicit Reverb(float roomSize = 0.8f, float damping = 0.3f);
    float Process(float x);

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
    };
    Comb combs_[4];
    AllPass allPasses_[2];
    float feedback_, damping_;
};

// Karplus-Strong plucked string: a seeded noise burst in a damped delay loop.
// decay in (0, 1]: how much of the tone each period keeps (0.996 rings long).
Buffer Pluck(double hz, double seconds, double decay, uint32_t seed);

// Buffer helpers.
// Adds src into dst starting at atSeconds, growing dst as needed.
void MixInto(Buffer& dst, const Buffer& src, double atSeconds, float gain = 1.f);
void ApplyGain(Buffer& b, float gain);
float Peak(const Buffer& b);
float Rms(const Buffer& b);
// Scales so the largest magnitude equals peak (silence stays silence).
void Normalize(Buffer& b, float peak = 0.89f);
void FadeIn(Buffer& b, double seconds);
void FadeOut(Buffer& b, double seconds);
// Saturation: tanh(drive * x), always below 1 in magnitude.
void SoftClip(Buffer& b, float drive = 1.f);
// Makes b a seamless loop of loopFrames: everything past the loop end (note tails, echoes) is added back
// onto the start, then b is cut to loopFrames.
void FoldLoop(Buffer& b, size_t loopFrames);
// Makes b a seamless loop of loopFrames for material that has no natural period (noise beds, drones):
// the fadeFrames rendered past the loop end are cross-faded (equal power) into the start, then b is
// cut to loopFrames. b must hold at least loopFrames + fadeFrames samples; otherwise it is folded.
void CrossfadeLoop(Buffer& b, size_t loopFrames, size_t fadeFrames);

}  // namespace engine::synth
