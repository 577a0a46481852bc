// Music: the two background loops, the end-of-match phrases and the short stings. The loops are rendered
// with their tails and folded back onto the start, so they run on without a seam.
#include <cmath>
#include <numbers>

#include "Sounds.h"

namespace soundgen {

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

struct Note {
    int midi;       // 0: rest
    double beats;
};

// Plays a melody line from a beat, one note after another.
template <class Make>
void Line(Score& s, double startBeat, const std::vector<Note>& notes, float gain, Make make) {
    double beat = startBeat;
    for (const auto& n : notes) {
        if (n.midi > 0) s.Add(make(Hz(n.midi), n.beats * s.beatSeconds), beat, gain);
        beat += n.beats;
    }
}

// Chord tones (MIDI) of one bar.
struct Chord {
    int root;                 // bass note
    std::vector<int> tones;   // upper voices
};

// A long, low noise bed like waves on a hull, swelling with a period that divides the loop.
Buffer Waves(double seconds, double loopSeconds, uint32_t seed) {
    sy::Noise noise(seed);
    sy::Biquad lp(sy::Biquad::Type::LowPass, 500, 0.7);
    sy::Biquad hp(sy::Biquad::Type::HighPass, 80, 0.7);
    const double period = loopSeconds / 4;
    return Render(seconds, [&](double t) {
        const double swell = std::pow(0.5 + 0.5 * std::sin(TWO_PI * t / period), 2.0);
        return (0.2 + 0.8 * swell) * hp.Process(lp.Process(0.6f * noise.Brown() + 0.3f * noise.Pink()));
    });
}

}  // namespace

Buffer WinClip() {
    // A bright fanfare: a rising brass call over C major, timpani underneath.
    Score s(132);
    Line(s, 0, {{67, 0.5}, {72, 0.5}, {76, 0.5}, {79, 1.0}, {76, 0.5}, {79, 2.5}}, 0.8f,
         [](double hz, double len) { return Brass(hz, len, 1.3); });
    Line(s, 0, {{64, 0.5}, {67, 0.5}, {72, 0.5}, {72, 1.0}, {72, 0.5}, {76, 2.5}}, 0.45f,
         [](double hz, double len) { return Brass(hz, len, 1.1); });
    for (int note : {48, 55, 60}) s.Add(Brass(Hz(note), 2.5 * s.beatSeconds, 0.8), 3.0, 0.3f);
    s.Add(Timpani(Hz(43), 1.0), 0, 0.6f);
    s.Add(Timpani(Hz(48), 1.6), 3.0, 0.8f);
    s.Add(Snare(77, 0.3), 3.0, 0.3f);
    for (int i = 0; i < 3; ++i) s.Add(Bell(Hz(96 + 4 * i), 0.6, 0.8), 3.0 + 0.25 * i, 0.12f);
    return WithReverb(s.out, 0.25f, 0.7f, 0.4f, 0.6);
}

Buffer LoseClip() {
    // A sad descending phrase: muted brass sliding down by semitones, the last note sagging with vibrato.
    Score s(100);
    const int notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) s.Add(Brass(Hz(notes[i]), 0.55, 0.45), i * 1.0, 0.8f);
    // The last note: longer, with a wide slow vibrato and a droop in pitch.
    sy::Oscillator a(sy::Wave::Saw), b(sy::Wave::Saw, 0.4);
    sy::Biquad lp(sy::Biquad::Type::LowPass, 900, 0.8);
    const double len = 1.5;
    auto last = Render(len, [&](double t) {
        const double hz = Hz(64) * (1.0 - 0.03 * (t / len)) * (1.0 + 0.012 * std::sin(TWO_PI * 4.5 * t) * std::min(1.0, t * 2));
        const double env = std::min(1.0, t / 0.04) * std::pow(std::max(0.0, 1.0 - t / len), 0.7);
        return env * lp.Process(static_cast<float>(0.5 * a.Next(hz) + 0.5 * b.Next(hz * 1.003)));
    });
    s.Add(last, 3.0, 0.8f);
    for (int note : {40, 47}) s.Add(Pad(Hz(note), 3.8, 0.6), 0.0, 0.25f);
    return WithReverb(s.out, 0.25f, 0.7f, 0.5f, 0.5);
}

Buffer PowerUpMusicClip() {
    // A tense sting: a dissonant low stab, a timpani roll swelling under a rising string tremolo,
    // and a final hit.
    Score s(120);
    for (int note : {38, 45, 51}) s.Add(Brass(Hz(note), 0.5, 0.9), 0, 0.45f);
    const int rollHits = 24;
    for (int i = 0; i < rollHits; ++i) {
        const double beat = 0.6 + i * 0.125;
        s.Add(Timpani(Hz(38), 0.5), beat, static_cast<float>(0.15 + 0.5 * i / rollHits));
    }
    sy::Oscillator o1(sy::Wave::Saw), o2(sy::Wave::Saw, 0.5);
    sy::Biquad lp(sy::Biquad::Type::LowPass, 3500, 0.7);
    const double riseLen = 3.4 * s.beatSeconds;
    auto tremolo = Render(riseLen, [&](double t) {
        const double hz = sy::ExpSweep(t, riseLen, Hz(74), Hz(81));
        const double env = std::pow(t / riseLen, 1.5) * (0.6 + 0.4 * std::sin(TWO_PI * 13 * t));
        return env * lp.Process(static_cast<float>(0.5 * o1.Next(hz) + 0.5 * o2.Next(hz * 1.006)));
    });
    s.Add(tremolo, 0.6, 0.35f);
    for (int note : {38, 50, 56, 62}) s.Add(Brass(Hz(note), 0.7, 1.2), 4.0, 0.4f);
    s.Add(Timpani(Hz(38), 1.2), 4.0, 0.9f);
    s.Add(Kick(0.5), 4.0, 0.6f);
    return WithReverb(s.out, 0.3f, 0.75f, 0.4f, 0.6);
}

Buffer SplashIntroClip() {
    // The logo sting: air rushing in, a bright plucked chord, a bell on top, sparkles fading out.
    Buffer out = Whoosh(0.5, 300, 3000, 0.9, 1201, 1.2);
    sy::ApplyGain(out, 0.5f);
    const int chord[] = {60, 67, 72, 76, 79};
    for (int i = 0; i < 5; ++i) {
        sy::MixInto(out, PluckNote(Hz(chord[i]), 1.3, 1210 + static_cast<uint32_t>(i), 0.7), 0.45 + i * 0.03, 0.5f);
    }
    sy::MixInto(out, Bell(Hz(84), 1.2, 0.8), 0.45, 0.35f);
    for (int i = 0; i < 4; ++i) sy::MixInto(out, Bell(Hz(91 + 5 * (i % 2) + i), 0.4, 0.6), 0.7 + 0.09 * i, 0.1f);
    sy::MixInto(out, Timpani(Hz(36), 1.0), 0.45, 0.5f);
    return WithReverb(out, 0.35f, 0.8f, 0.4f, 0.5);
}

Buffer MenuMusicClip() {
    // Calm and nautical: a waltz in D major, plucked harp arpeggios, a warm pad, a soft flute tune,
    // and the sea breathing underneath. 12 bars of 3/4 at 90 bpm: 24 s.
    constexpr double bpm = 90;
    constexpr int bars = 12;
    Score s(bpm);
    const double loopSeconds = bars * 3 * s.beatSeconds;
    const std::vector<Chord> chords = {
        {50, {62, 66, 69}}, {47, {62, 66, 71}}, {43, {62, 67, 71}}, {45, {61, 64, 69}},
        {50, {62, 66, 69}}, {43, {62, 67, 71}}, {40, {59, 64, 67}}, {45, {61, 64, 69}},
        {47, {62, 66, 71}}, {43, {62, 67, 71}}, {45, {61, 64, 69}}, {50, {62, 66, 69}},
    };
    for (int bar = 0; bar < bars; ++bar) {
        const auto& c = chords[static_cast<size_t>(bar)];
        const double b0 = bar * 3.0;
        s.Add(Bass(Hz(c.root), 1.6 * s.beatSeconds), b0, 0.55f);
        s.Add(Bass(Hz(c.root + 7), 0.9 * s.beatSeconds), b0 + 2, 0.35f);
        for (int tone : c.tones) s.Add(Pad(Hz(tone - 12), 3.4 * s.beatSeconds, 0.8), b0, 0.09f);
        // Harp: up and back down the chord in eighth notes.
        const int pattern[6] = {c.tones[0], c.tones[1], c.tones[2], c.tones[0] + 12, c.tones[2], c.tones[1]};
        for (int k = 0; k < 6; ++k) {
            s.Add(PluckNote(Hz(pattern[k]), 1.6, 3000u + static_cast<uint32_t>(bar * 6 + k), 0.45), b0 + 0.5 * k,
                  k == 0 ? 0.3f : 0.2f);
        }
    }
    const std::vector<Note> tune = {
        {69, 1}, {74, 1.5}, {76, 0.5}, {78, 2}, {74, 1}, {71, 1.5}, {74, 0.5}, {79, 1}, {76, 3},
        {78, 1}, {81, 1.5}, {78, 0.5}, {79, 1}, {83, 1}, {79, 1}, {76, 1.5}, {78, 0.5}, {79, 1}, {81, 2}, {76, 1},
        {78, 1}, {74, 1}, {71, 1}, {74, 1.5}, {76, 0.5}, {74, 1}, {73, 1}, {76, 1}, {69, 1}, {74, 3},
    };
    uint32_t seed = 5000;
    Line(s, 0, tune, 0.22f, [&](double hz, double len) { return Flute(hz, len * 0.95, seed++); });
    // A ship's bell at the top of the tune and at its second half.
    s.Add(Bell(Hz(74), 2.5, 0.6), 0, 0.08f);
    s.Add(Bell(Hz(74), 2.5, 0.6), 18, 0.06f);

    const size_t loop = sy::Frames(loopSeconds);
    Buffer music = MakeLoop(std::move(s.out), loop, 0.22f, 0.8f, 0.45f);
    Buffer sea = Waves(loopSeconds + 1.0, loopSeconds, 5100);
    sy::CrossfadeLoop(sea, loop, sy::Frames(1.0));
    sy::MixInto(music, sea, 0.0, 0.5f);
    return music;
}

Buffer GameMusicClip() {
    // Tense: A minor at 120 bpm, a driving bass ostinato, military snare, a ticking clock, low string
    // stabs and a brass theme. 12 bars of 4/4: 24 s.
    constexpr double bpm = 120;
    constexpr int bars = 12;
    Score s(bpm);
    const double loopSeconds = bars * 4 * s.beatSeconds;
    const std::vector<Chord> chords = {
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {59, 62, 67}}, {40, {59, 64, 67}},
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {38, {57, 62, 65}}, {40, {56, 59, 64}},
        {41, {57, 60, 65}}, {43, {59, 62, 67}}, {45, {57, 60, 64}}, {40, {56, 59, 64}},
    };
    for (int bar = 0; bar < bars; ++bar) {
        const auto& c = chords[static_cast<size_t>(bar)];
        const double b0 = bar * 4.0;
        // Bass in eighths: root, root, octave, root, root, fifth, root, octave.
        const int offsets[8] = {0, 0, 12, 0, 0, 7, 0, 12};
        for (int k = 0; k < 8; ++k) s.Add(Bass(Hz(c.root + offsets[k] - 12), 0.9 * 0.5 * s.beatSeconds), b0 + 0.5 * k, 0.45f);
        // Strings: a stab on one, a held chord on three.
        for (int tone : c.tones) {
            s.Add(Strings(Hz(tone), 0.4 * s.beatSeconds, 0.01), b0, 0.09f);
            s.Add(Strings(Hz(tone), 1.8 * s.beatSeconds, 0.08, 7.0), b0 + 2, 0.07f);
        }
        // Drums: kick on one and three, snare on two and four, a roll into every fourth bar.
        s.Add(Kick(), b0, 0.6f);
        s.Add(Kick(), b0 + 2, 0.5f);
        s.Add(Kick(), b0 + 3.5, 0.3f);
        s.Add(Snare(6000u + static_cast<uint32_t>(bar * 2), 0.25), b0 + 1, 0.3f);
        s.Add(Snare(6001u + static_cast<uint32_t>(bar * 2), 0.25), b0 + 3, 0.3f);
        if (bar % 4 == 3) {
            for (int k = 0; k < 8; ++k) {
                s.Add(Snare(6100u + static_cast<uint32_t>(bar * 8 + k), 0.12), b0 + 2 + 0.25 * k, 0.1f + 0.02f * k);
            }
        }
        // The clock: quiet sixteenths, accented on the beat.
        for (int k = 0; k < 16; ++k) {
            s.Add(HiHat(7000u + static_cast<uint32_t>(bar * 16 + k), k % 4 == 0 ? 0.06 : 0.03), b0 + 0.25 * k,
                  k % 4 == 0 ? 0.09f : 0.045f);
        }
    }
    const std::vector<Note> theme = {
        {69, 1.5}, {76, 0.5}, {76, 1}, {74, 1}, {72, 1.5}, {69, 0.5}, {72, 1}, {77, 1},
        {74, 1.5}, {71, 0.5}, {74, 1}, {79, 1}, {76, 3}, {0, 1},
        {81, 1.5}, {79, 0.5}, {76, 1}, {69, 1}, {77, 1.5}, {76, 0.5}, {72, 2},
        {74, 1}, {77, 1}, {81, 1}, {77, 1}, {80, 2}, {76, 1}, {71, 1},
        {72, 2}, {69, 1}, {72, 1}, {74, 2}, {71, 1}, {74, 1},
        {76, 1.5}, {74, 0.5}, {72, 1}, {71, 1}, {68, 1}, {71, 1}, {76, 2},
    };
    Line(s, 0, theme, 0.2f, [](double hz, double len) { return Brass(hz, len * 0.92, 0.9); });
    s.Add(Timpani(Hz(33), 1.5), 0, 0.4f);
    s.Add(Timpani(Hz(33), 1.5), 32, 0.35f);

    return MakeLoop(std::move(s.out), sy::Frames(loopSeconds), 0.18f, 0.7f, 0.5f);
}

}  // namespace soundgen
