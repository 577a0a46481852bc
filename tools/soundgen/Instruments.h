#pragma once
// The instruments and noises the game's sounds are built from. Each returns a mono buffer at 44100 Hz
// starting at its attack; seeds make every noisy one repeatable.
#include <cstdint>
#include <vector>

#include "engine/audio/Synth.h"

namespace soundgen {

using engine::synth::Buffer;
namespace sy = engine::synth;

// Calls f(t) for every sample time t in [0, seconds), in order (f may keep state).
template <class F>
Buffer Render(double seconds, F&& f) {
    Buffer b(sy::Frames(seconds));
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(f(sy::Seconds(i)));
    return b;
}

double Hz(double midi);

// Tuned percussion and metal.
Buffer Bell(double hz, double seconds, double brightness = 1.0);
Buffer Ting(double hz, double seconds, uint32_t seed);  // a coin or small metal piece
Buffer FmPing(double hz, double seconds, double ratio, double index);

// Pitched instruments: length is the whole note including its release.
Buffer Brass(double hz, double seconds, double brightness = 1.0);
Buffer Pad(double hz, double seconds, double brightness = 1.0);
Buffer PluckNote(double hz, double seconds, uint32_t seed, double tone = 0.5);
Buffer Bass(double hz, double seconds);
Buffer Flute(double hz, double seconds, uint32_t seed);
Buffer Strings(double hz, double seconds, double attack, double tremoloHz = 0);

// Drums.
Buffer Kick(double seconds = 0.45);
Buffer Snare(uint32_t seed, double seconds = 0.25);
Buffer Tom(double hz, double seconds = 0.45);
Buffer Timpani(double hz, double seconds = 1.4);
Buffer HiHat(uint32_t seed, double seconds = 0.06);

// Noises.
// Band-passed noise whose centre glides from f0 to f1 and whose level peaks at peakAt (0..1 of length).
Buffer Whoosh(double seconds, double f0, double f1, double peakAt, uint32_t seed, double q = 1.4);
// A rising sine chirp: a bubble or a water drop.
Buffer Bubble(double hz, double seconds);

// An explosion: a thump, a bright burst that darkens, crackle, and a low rumble.
struct BlastParams {
    double length = 1.5;
    double thumpFrom = 110, thumpTo = 35, thumpGain = 0.9, thumpTau = 0.2;
    double cutoffFrom = 5000, cutoffTo = 250;  // low-pass sweep of the burst
    double burstTau = 0.35;
    double crack = 0.8, crackTau = 0.012;      // the broadband shock at the very start
    double crackle = 0.4;                      // amount of bright crackle
    double rumbleGain = 0.6, rumbleTau = 0.6, rumbleCutoff = 180;
    uint32_t seed = 1;
};
Buffer Blast(const BlastParams& p);

// A source passing the listener in a straight line: Doppler factor and level over time.
struct FlyBy {
    double passTime = 1.5;  // seconds at the closest point
    double speed = 60;      // m/s
    double closest = 25;    // m
    double Distance(double t) const;
    double Doppler(double t) const;  // > 1 approaching, < 1 receding
    double Gain(double t) const;     // 1 at the closest point
};

// Dry signal plus a reverb tail of tailSeconds.
Buffer WithReverb(const Buffer& dry, float wet, float room, float damping, double tailSeconds);
// A seamless loop of loopFrames: tails past the end fold onto the start; the reverb runs over the loop
// twice so its state at the seam is that of a loop that has been playing all along.
Buffer MakeLoop(Buffer rendered, size_t loopFrames, float wet, float room, float damping);

// Mixing onto a time line measured in beats.
struct Score {
    double beatSeconds;
    Buffer out;
    explicit Score(double bpm) : beatSeconds(60.0 / bpm) {}
    double At(double beat) const { return beat * beatSeconds; }
    void Add(const Buffer& b, double beat, float gain = 1.f) { sy::MixInto(out, b, At(beat), gain); }
};

}  // namespace soundgen
