/*
 * Drives an AudioMixer by hand, with no audio device, and checks samples, reported times and play
 * states against clips whose contents are known. Constant clips make gains readable from a single
 * sample, and ramps make the playback position readable. Time moves in two ways: Mix() yields
 * samples and Advance() yields none, so tests often jump with Advance() and then mix a few frames
 * to hear what is there. The expected numbers rely on voices starting at pitch 1 and full volume.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

using namespace engine;

namespace {

constexpr int RATE = AudioMixer::SAMPLE_RATE;

// With every sample equal, position and resampling cannot change the output, so a test sees only
// gains and summing. A nonzero value also marks the frames in which the clip sounds.
AudioClipPtr Constant(float value, int frames, const char* name = "dc") {
    return AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(frames), value));
}

// Sample i of the ramp is i / frames: its value tells where playback is.
AudioClipPtr Ramp(int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    // A ramp of RATE frames has a value equal to its time in seconds. The last sample stays just
    // below 1.
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / frames;
    return AudioClip::FromSamples("ramp", s);
}

class MixerTest : public ::testing::Test {
protected:
    // Mixes n frames and returns the left channel.
    std::vector<float> MixLeft(int n) {
        // Mix() writes interleaved stereo, so n frames need 2 * n floats and the left channel sits
        // at the even indices.
        std::vector<float> out(static_cast<size_t>(n) * 2);
        mixer.Mix(out.data(), n);
        std::vector<float> left(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) left[static_cast<size_t>(i)] = out[static_cast<size_t>(2 * i)];
        return left;
    }
    // The clip must be set before Play(), because setting a clip stops the voice.
    int PlayingVoice(AudioClipPtr clip) {
        int v = mixer.CreateVoice();
        mixer.SetClip(v, std::move(clip));
        mixer.Play(v);
        return v;
    }
    AudioMixer mixer;
};

}  // namespace

TEST_F(MixerTest, NonLoopingClipStopsAtItsEndAndRewinds) {
    int v = PlayingVoice(Constant(0.5f, RATE));
    mixer.Advance(0.5);
    EXPECT_TRUE(mixer.IsPlaying(v));
    EXPECT_NEAR(mixer.GetTime(v), 0.5f, 1e-4f);
    // 0.5 + 0.51 s passes the end of the one-second clip. The time then reads exactly 0, not the
    // clip's length.
    mixer.Advance(0.51);
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_EQ(mixer.GetTime(v), 0.f);
    auto out = MixLeft(64);
    EXPECT_EQ(out[0], 0.f);
}

TEST_F(MixerTest, PitchScalesPlayTimeAndResamples) {
    struct Case {
        float pitch;
        int framesUntilEnd;
    };
    // The expected count is in output frames: 4410 / 2 = 2205 and 4410 / 0.5 = 8820.
    for (const Case c : {Case{2.f, 2205}, Case{0.5f, 8820}, Case{1.f, 4410}}) {
        int v = PlayingVoice(Constant(0.25f, 4410));
        mixer.SetPitch(v, c.pitch);
        // Longer than the slowest case (8820 frames), so each clip ends inside this one buffer.
        auto out = MixLeft(10000);
        int sounding = 0;
        for (float s : out) sounding += s != 0.f;
        EXPECT_EQ(sounding, c.framesUntilEnd) << c.pitch;
        EXPECT_FALSE(mixer.IsPlaying(v));
        mixer.DestroyVoice(v);
    }
    // Half speed through a ramp lands between its samples: linear interpolation.
    int v = PlayingVoice(Ramp(1000));
    mixer.SetPitch(v, 0.5f);
    // Output frame k reads source position k * 0.5, so frame 7 falls at 3.5, halfway between 0.003
    // and 0.004.
    auto out = MixLeft(8);
    EXPECT_FLOAT_EQ(out[0], 0.f);
    EXPECT_FLOAT_EQ(out[1], 0.0005f);
    EXPECT_FLOAT_EQ(out[2], 0.001f);
    EXPECT_FLOAT_EQ(out[7], 0.0035f);
}

TEST_F(MixerTest, LoopingClipWrapsSeamlessly) {
    int v = PlayingVoice(Ramp(RATE));
    mixer.SetLoop(v, true);
    // Two whole passes of the one-second clip and 0.25 s of a third.
    mixer.Advance(2.25);
    EXPECT_TRUE(mixer.IsPlaying(v));
    EXPECT_NEAR(mixer.GetTime(v), 0.25f, 1e-4f);

    // A sine of whole periods played across the seam: the output is the same sine, with no jump.
    std::vector<float> sine(static_cast<size_t>(RATE));
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(std::sin(2 * std::numbers::pi * static_cast<double>(i) / 441.0));
    // SetClip() stops and rewinds the voice, so the start time has to be set after it.
    mixer.SetClip(v, AudioClip::FromSamples("sine", sine));
    mixer.SetLoop(v, true);
    // Starts 1000 frames before the end, which puts the seam in the middle of the 2000 frames
    // mixed below.
    mixer.SetTime(v, 1.f - 1000.f / RATE);
    mixer.Play(v);
    // Read back rather than assumed: the time is a float in seconds and may not land on a whole
    // frame, which would shift the expected phase.
    const double start = mixer.GetTime(v) * RATE;
    auto out = MixLeft(2000);
    for (size_t k = 0; k < out.size(); ++k) {
        ASSERT_NEAR(out[k], std::sin(2 * std::numbers::pi * (start + static_cast<double>(k)) / 441.0), 1e-3) << k;
    }
    EXPECT_TRUE(mixer.IsPlaying(v));
    EXPECT_NEAR(mixer.GetTime(v), 1000.f / RATE, 2e-5f);
}

TEST_F(MixerTest, OneShotsLayerOnTheVoiceAndStopCutsThem) {
    int v = PlayingVoice(Constant(0.25f, RATE));
    auto shot = Constant(0.1f, RATE / 2, "shot");
    mixer.PlayOneShot(v, shot, 1.f);
    // The same clip layered again at its own scale: 0.1 * 1 + 0.1 * 0.5 adds 0.15 to the voice's
    // 0.25.
    mixer.PlayOneShot(v, shot, 0.5f);
    EXPECT_EQ(mixer.OneShotCount(v), 2);
    EXPECT_NEAR(MixLeft(1)[0], 0.25f + 0.1f + 0.05f, 1e-6f);

    // Voice volume also scales one-shots already in flight: 0.5 * 0.4 = 0.2.
    mixer.SetVolume(v, 0.5f);
    EXPECT_NEAR(MixLeft(1)[0], 0.5f * (0.25f + 0.15f), 1e-6f);

    mixer.Stop(v);
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_FALSE(mixer.IsAnySoundPlaying(v));
    EXPECT_EQ(mixer.OneShotCount(v), 0);
    EXPECT_EQ(MixLeft(1)[0], 0.f);
}

TEST_F(MixerTest, OneShotsAloneDoNotCountAsPlayingAndFollowPitchAndPause) {
    int v = mixer.CreateVoice();
    mixer.PlayOneShot(v, Constant(0.2f, RATE), 1.f);
    // IsPlaying() speaks only for the voice's own clip, and this voice has none.
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_TRUE(mixer.IsAnySoundPlaying(v));

    mixer.SetPitch(v, 2.f);
    mixer.Pause(v, true);
    mixer.Advance(5.0);  // held while paused
    EXPECT_FALSE(mixer.IsAnySoundPlaying(v));
    EXPECT_EQ(MixLeft(1)[0], 0.f);
    EXPECT_EQ(mixer.OneShotCount(v), 1);

    mixer.Pause(v, false);
    EXPECT_TRUE(mixer.IsAnySoundPlaying(v));
    // 0.49 s at double speed uses 0.98 s of the clip. The next 0.02 s takes it to 1.02 s, past the
    // end.
    mixer.Advance(0.49);
    EXPECT_TRUE(mixer.IsAnySoundPlaying(v));
    mixer.Advance(0.02);  // a second of clip at double speed is over after half a second
    EXPECT_FALSE(mixer.IsAnySoundPlaying(v));
    EXPECT_EQ(mixer.OneShotCount(v), 0);
}

TEST_F(MixerTest, MuteSilencesButTimeMoves) {
    int v = PlayingVoice(Constant(0.5f, RATE));
    mixer.PlayOneShot(v, Constant(0.5f, RATE), 1.f);
    mixer.SetMute(v, true);
    auto out = MixLeft(RATE / 10);
    for (float s : out) ASSERT_EQ(s, 0.f);
    EXPECT_NEAR(mixer.GetTime(v), 0.1f, 1e-6f);
    mixer.SetMute(v, false);
    // 0.5 from the clip plus 0.5 from the one-shot: both kept running while muted.
    EXPECT_NEAR(MixLeft(1)[0], 1.f, 1e-6f);
}

TEST_F(MixerTest, PauseHoldsTheClipAndPlayRules) {
    int v = PlayingVoice(Ramp(RATE));
    mixer.Advance(0.25);
    mixer.Pause(v, true);
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_TRUE(mixer.IsPaused(v));
    mixer.Advance(1.0);
    EXPECT_NEAR(mixer.GetTime(v), 0.25f, 1e-4f);
    mixer.Pause(v, false);
    EXPECT_TRUE(mixer.IsPlaying(v));

    mixer.Play(v);  // already playing: restarts
    EXPECT_EQ(mixer.GetTime(v), 0.f);

    mixer.Stop(v);
    mixer.SetTime(v, 0.5f);
    mixer.Play(v);  // stopped: starts where SetTime put it
    EXPECT_NEAR(MixLeft(1)[0], 0.5f, 1e-4f);

    mixer.SetClip(v, Constant(0.1f, 100));  // a new clip stops and rewinds
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_EQ(mixer.GetTime(v), 0.f);
    mixer.SetTime(v, 99.f);  // clamped inside the clip
    // Strictly less, since a time equal to the length would lie one past the last frame.
    EXPECT_LT(mixer.GetTime(v), 100.f / RATE);
}

// The same scene moved on by real mixing and by Advance must agree frame for frame (within one frame).
TEST_F(MixerTest, AdvanceMovesPositionsLikeMix) {
    struct Case {
        float pitch;
        bool loop;
    };
    for (const Case c : {Case{1.f, false}, Case{2.5f, false}, Case{0.75f, false}, Case{1.3f, true}}) {
        AudioMixer mixed, advanced;
        auto clip = Constant(0.1f, 10000);
        auto shot = Constant(0.1f, 7000);
        int a = mixed.CreateVoice(), b = advanced.CreateVoice();
        for (auto [m, v] : {std::pair{&mixed, a}, std::pair{&advanced, b}}) {
            m->SetClip(v, clip);
            m->SetPitch(v, c.pitch);
            m->SetLoop(v, c.loop);
            m->Play(v);
            m->PlayOneShot(v, shot, 1.f);
        }
        std::vector<float> buffer(512 * 2);
        // 40 * 512 = 20480 output frames outlast the slowest non-looping case (10000 / 0.75, about
        // 13333), so the ends are compared too. The looping case covers 26624 source frames and
        // wraps twice.
        for (int step = 0; step < 40; ++step) {
            mixed.Mix(buffer.data(), 512);
            // 512.0 keeps the division in floating point; with integers the step would be 0.
            advanced.Advance(512.0 / RATE);
            // One output frame moves the position by pitch source frames, so the tolerance grows
            // with the pitch.
            ASSERT_NEAR(mixed.GetTime(a), advanced.GetTime(b), 1.5f * c.pitch / RATE) << c.pitch << " step " << step;
            ASSERT_EQ(mixed.IsPlaying(a), advanced.IsPlaying(b)) << c.pitch << " step " << step;
            ASSERT_EQ(mixed.IsAnySoundPlaying(a), advanced.IsAnySoundPlaying(b)) << c.pitch << " step " << step;
        }
    }
    // Frame-rate steps add up without drift: sixty steps of 1/60 s are one second.
    int v = PlayingVoice(Constant(0.1f, 2 * RATE));
    for (int i = 0; i < 60; ++i) mixer.Advance(1.0 / 60);
    EXPECT_NEAR(mixer.GetTime(v), 1.f, 1.f / RATE);
}

TEST_F(MixerTest, MasterVolumeChannelsAndClamping) {
    // Two interleaved frames, left 0.5 and right -0.25, so swapped or blended channels would show.
    auto stereo = AudioClip::FromSamples("lr", {0.5f, -0.25f, 0.5f, -0.25f}, 2);
    int v = PlayingVoice(stereo);
    std::vector<float> out(4);
    mixer.Mix(out.data(), 2);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], -0.25f);
    mixer.DestroyVoice(v);

    v = mixer.CreateVoice();
    for (int i = 0; i < 3; ++i) mixer.PlayOneShot(v, Constant(0.5f, 100), 1.f);
    mixer.Mix(out.data(), 2);
    EXPECT_FLOAT_EQ(out[0], 1.f);  // 1.5 clamped
    EXPECT_FLOAT_EQ(out[1], 1.f);  // mono on both sides
    mixer.SetMasterVolume(0.25f);
    mixer.Mix(out.data(), 2);
    // 1.5 * 0.25 = 0.375 shows that the master volume applies before clamping; clamping first
    // would give 0.25.
    EXPECT_FLOAT_EQ(out[0], 0.375f);
}

TEST_F(MixerTest, VoiceBookkeepingAndBadInput) {
    LogCapture capture;
    int a = mixer.CreateVoice();
    int b = mixer.CreateVoice();
    EXPECT_NE(a, b);
    EXPECT_EQ(mixer.VoiceCount(), 2);
    mixer.DestroyVoice(a);
    int c = mixer.CreateVoice();
    EXPECT_NE(c, a);  // ids are not reused
    EXPECT_FALSE(mixer.IsVoice(a));
    mixer.Play(a);
    EXPECT_FALSE(mixer.IsPlaying(a));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "[AudioMixer] Play: unknown voice"));

    // Refused values leave the earlier pitch, here the initial 1. NAN needs its own case because
    // every ordered comparison with it is false.
    for (float bad : {0.f, -1.f, NAN}) mixer.SetPitch(b, bad);
    EXPECT_EQ(mixer.GetPitch(b), 1.f);
    // A pitch that is too high is limited, not refused.
    mixer.SetPitch(b, 100.f);
    EXPECT_EQ(mixer.GetPitch(b), AudioMixer::MAX_PITCH);

    mixer.SetClip(b, nullptr);
    mixer.Play(b);
    EXPECT_FALSE(mixer.IsPlaying(b));
    mixer.PlayOneShot(b, nullptr, 1.f);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "[AudioMixer] PlayOneShot: no clip"));

    // A full voice replaces its oldest one-shot rather than growing.
    for (int i = 0; i < AudioMixer::MAX_ONE_SHOTS_PER_VOICE + 8; ++i) mixer.PlayOneShot(b, Constant(0.01f, 1000), 1.f);
    // No time passes between the plays, so none of the one-shots can have ended by itself: the
    // count holds only through replacement.
    EXPECT_EQ(mixer.OneShotCount(b), AudioMixer::MAX_ONE_SHOTS_PER_VOICE);
}
