// Streamed music: a voice playing a streamed clip sounds sample for sample like one playing the same
// file decoded whole (looping across the seam, at another pitch, after a jump), with Service() called
// once a "frame" between device buffers, and the clip is never held decoded; a file that cannot stream
// (a WAV file) is decoded whole instead.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "storage_temp_dir.h"

using engine::AudioClip;
using engine::AudioMixer;

namespace {

// A chord that changes over time, so that a sample taken from the wrong place shows.
engine::AudioClipPtr Chord(float seconds, int channels) {
    const int rate = 44100;
    std::vector<float> s(size_t(seconds * float(rate)) * size_t(channels));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i / size_t(channels)) / rate;
        const double f = 220 + 300 * t + 50 * double(i % size_t(channels));
        s[i] = 0.4f * float(std::sin(2 * std::numbers::pi * f * t) + 0.3 * std::sin(2 * std::numbers::pi * 3 * f * t));
    }
    return AudioClip::FromSamples("chord", std::move(s), channels);
}

std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(StreamedClip, PlaysLikeTheWholeDecodeAndIsNeverHeldWhole) {
    engine_test::TempDir dir;
    struct Case {
        const char* what;
        float seconds;
        int channels;
        bool loop;
        float pitch;
        float jumpTo;  // seconds; < 0: no jump
        int buffer;    // device buffer in frames, one Service() before each
    } cases[] = {
        {"stereo once through", 1.5f, 2, false, 1, -1, 1024},
        {"mono looping across the seam", 0.6f, 1, true, 1, -1, 512},
        {"stereo looping, faster, big buffers", 0.8f, 2, true, 1.7f, -1, 4096},
        {"stereo with a jump back", 2.5f, 2, false, 1, 0.4f, 735},
        {"mono slower with a jump forward", 3.f, 1, true, 0.6f, 2.2f, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "music.ogg";
        ASSERT_TRUE(Chord(c.seconds, c.channels)->SaveOgg(path));
        auto whole = AudioClip::LoadOgg(Bytes(path), "whole");
        auto streamed = AudioClip::StreamFile(path);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(streamed->IsStreamed());
        EXPECT_EQ(streamed->Frames(), whole->Frames());
        EXPECT_EQ(streamed->Channels(), whole->Channels());

        AudioMixer a, b;
        const int va = a.CreateVoice(), vb = b.CreateVoice();
        std::vector<float> outA(size_t(c.buffer) * 2), outB(outA.size());
        a.Mix(outA.data(), 1);  // a device has started on both
        b.Mix(outB.data(), 1);
        a.SetClip(va, whole);
        b.SetClip(vb, streamed);
        for (AudioMixer* m : {&a, &b}) {
            const int v = m == &a ? va : vb;
            m->SetLoop(v, c.loop);
            m->SetPitch(v, c.pitch);
            m->Play(v);
        }
        const int blocks = int(2.2f * c.seconds * 44100 / float(c.buffer)) + 2;
        for (int k = 0; k < blocks; ++k) {
            if (c.jumpTo >= 0 && k == blocks / 3) {
                a.SetTime(va, c.jumpTo);
                b.SetTime(vb, c.jumpTo);
            }
            b.Service();
            a.Mix(outA.data(), c.buffer);
            b.Mix(outB.data(), c.buffer);
            ASSERT_EQ(outA, outB) << "buffer " << k;
        }
        EXPECT_EQ(a.IsPlaying(va), b.IsPlaying(vb));
        EXPECT_EQ(b.StreamUnderruns(), 0);
        EXPECT_EQ(streamed->HeldFrames(), 0) << "the stream was never decoded whole";
    }
}

TEST(StreamedClip, AFileThatCannotStreamIsDecodedWhole) {
    engine_test::TempDir dir;
    ASSERT_TRUE(Chord(0.5f, 2)->SaveWav(dir / "music.wav"));
    {
        auto clip = AudioClip::StreamFile(dir / "music.wav");
        EXPECT_FALSE(clip->IsStreamed());
        EXPECT_NEAR(clip->Length(), 0.5f, 0.01f);
        EXPECT_EQ(clip->HeldFrames(), clip->Frames());
        AudioMixer m;
        const int v = m.CreateVoice();
        std::vector<float> out(2048);
        m.Mix(out.data(), 1);
        m.SetClip(v, clip);
        m.Play(v);
        m.Service();
        m.Mix(out.data(), 1024);
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f);
    }
}
