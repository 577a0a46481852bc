// The audio device mixes on its own thread while the game controls voices on the main thread. This
// drives both at once; run it under ASan and TSan to catch races, use-after-free of clips and torn state.
// Streamed clips (a long and a short file) take part too, with Service() decoding them between calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Synth.h"
#include "storage_temp_dir.h"

using namespace engine;

namespace {

AudioClipPtr Tone(double hz, int frames, uint32_t seed) {
    synth::Oscillator osc(synth::Wave::Saw);
    synth::Noise noise(seed);
    std::vector<float> s(static_cast<size_t>(frames));
    for (auto& v : s) v = 0.3f * osc.Next(hz) + 0.05f * noise.White();
    return AudioClip::FromSamples("tone", std::move(s));
}

}  // namespace

TEST(AudioThreadTest, MixingOnASecondThreadWhileTheMainThreadControlsVoices) {
    engine_test::TempDir dir;
    ASSERT_TRUE(Tone(300, 44100 * 2, 3)->SaveOgg(dir / "long.ogg"));
    ASSERT_TRUE(Tone(500, 30000, 4)->SaveOgg(dir / "short.ogg"));
    const AudioClipPtr streamed[] = {AudioClip::StreamFile(dir / "long.ogg"), AudioClip::StreamFile(dir / "short.ogg")};
    AudioMixer mixer;
    std::atomic<bool> stop{false};
    std::atomic<int> buffers{0};
    std::atomic<bool> badSample{false};

    std::thread audio([&] {
        std::vector<float> out(256 * 2);
        while (!stop.load()) {
            mixer.Mix(out.data(), 256);
            for (float s : out) {
                if (!std::isfinite(s) || s < -1.f || s > 1.f) badSample = true;
            }
            buffers.fetch_add(1);
        }
    });

    LogCapture capture;  // unknown-voice warnings are expected here, not failures
    synth::Noise dice(7);
    std::vector<int> voices;
    for (int i = 0; i < 6; ++i) voices.push_back(mixer.CreateVoice());
    for (int round = 0; round < 4000 || buffers.load() < 50; ++round) {
        // Fresh clips every time: the main thread drops the last reference while the mixer may be
        // reading the previous one.
        const int v = voices[static_cast<size_t>(dice.Range(0, static_cast<int>(voices.size())))];
        switch (dice.Range(0, 13)) {
            case 0: mixer.SetClip(v, Tone(dice.Uniform(100, 900), dice.Range(1, 3000), dice.NextU32())); break;
            case 1: mixer.Play(v); break;
            case 2: mixer.Stop(v); break;
            case 3: mixer.PlayOneShot(v, Tone(dice.Uniform(200, 2000), dice.Range(1, 2000), 1), dice.Uniform(0, 2)); break;
            case 4: mixer.SetPitch(v, dice.Uniform(0.1f, 4.f)); break;
            case 5: mixer.SetTime(v, dice.Uniform(0, 0.1f)); break;
            case 6: mixer.Pause(v, dice.Range(0, 2) == 1); break;
            case 7: mixer.SetLoop(v, dice.Range(0, 2) == 1); break;
            case 8: mixer.SetMute(v, dice.Range(0, 4) == 0); break;
            case 9: {
                mixer.DestroyVoice(v);
                voices[static_cast<size_t>(dice.Range(0, static_cast<int>(voices.size())))] = mixer.CreateVoice();
                break;
            }
            case 10: mixer.SetClip(v, streamed[dice.Range(0, 2)]); break;
            case 11: mixer.PlayOneShot(v, streamed[dice.Range(0, 2)], dice.Uniform(0, 1)); break;
            default: {
                (void)mixer.IsPlaying(v);
                (void)mixer.GetTime(v);
                (void)mixer.IsAnySoundPlaying(v);
                mixer.SetMasterVolume(dice.Uniform(0.5f, 1.f));
                break;
            }
        }
        if (round % 8 == 0) mixer.Service();
        if (round % 64 == 0) std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_FALSE(badSample.load());
    EXPECT_GE(buffers.load(), 50);
}
