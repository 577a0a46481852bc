// One-shots of streamed clips: they sound sample for sample like the same file decoded whole (long
// ones streamed, short ones decoded when played; overlapping plays; another pitch), hold their sound
// only while it sounds and decode it again when played again, and a file that is broken or goes away
// plays as silence with one line in the log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "storage_temp_dir.h"

using engine::AudioClip;
using engine::AudioMixer;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// A chord that changes over time, so that a sample taken from the wrong place shows.
engine::AudioClipPtr Chord(float seconds, int channels, double base = 220) {
    const int rate = 44100;
    std::vector<float> s(size_t(seconds * float(rate)) * size_t(channels));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i / size_t(channels)) / rate;
        const double f = base + 300 * t + 50 * double(i % size_t(channels));
        s[i] = 0.3f * float(std::sin(2 * std::numbers::pi * f * t) + 0.3 * std::sin(2 * std::numbers::pi * 3 * f * t));
    }
    return AudioClip::FromSamples("chord", std::move(s), channels);
}

std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// A mixer whose device has started (one-shots are heard), with one voice.
struct Device {
    AudioMixer mixer;
    int voice = mixer.CreateVoice();
    std::vector<float> out;
    Device() {
        out.resize(2);
        mixer.Mix(out.data(), 1);
    }
    // One "frame" of the game: Service(), then a device buffer.
    const std::vector<float>& Buffer(int frames) {
        mixer.Service();
        out.assign(size_t(frames) * 2, 0.f);
        mixer.Mix(out.data(), frames);
        return out;
    }
};

}  // namespace

TEST(StreamedOneShot, SoundsLikeTheWholeDecodeAndHoldsItsSoundOnlyWhileItSounds) {
    engine_test::TempDir dir;
    struct Case {
        const char* what;
        float seconds;
        int channels;
        float pitch;
        float second;  // seconds of output after which a second play starts; < 0: none
        int buffer;    // device buffer in frames, one Service() before each
    } cases[] = {
        {"long mono", 3.f, 1, 1, -1, 1024},
        {"long stereo, faster", 2.5f, 2, 1.3f, -1, 735},
        {"two overlapping plays of one long clip", 2.f, 1, 1, 0.4f, 512},
        {"long, slower, big buffers, overlapping", 1.6f, 1, 0.7f, 0.9f, 4096},
        {"two overlapping plays of one short clip", 0.7f, 1, 1, 0.2f, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "sound.ogg";
        ASSERT_TRUE(Chord(c.seconds, c.channels)->SaveOgg(path));
        auto whole = AudioClip::LoadOgg(Bytes(path), "whole");
        auto streamed = AudioClip::StreamFile(path);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(streamed->IsStreamed());
        const bool isLong = streamed->Frames() > AudioMixer::WHOLE_ONE_SHOT_FRAMES;
        const int64_t wholeBytes = streamed->Frames() * c.channels * 2;

        Device a, b;
        a.mixer.SetPitch(a.voice, c.pitch);
        b.mixer.SetPitch(b.voice, c.pitch);
        a.mixer.PlayOneShot(a.voice, whole, 0.9f);
        b.mixer.PlayOneShot(b.voice, streamed, 0.9f);
        const double outputSeconds = c.seconds / c.pitch + std::max(0.f, c.second);
        const int blocks = int(outputSeconds * 44100 / c.buffer) + 3;
        bool second = c.second < 0;
        int64_t mixed = 0;
        for (int k = 0; k < blocks; ++k) {
            if (!second && double(mixed) >= c.second * 44100) {
                second = true;
                a.mixer.PlayOneShot(a.voice, whole, 0.9f);
                b.mixer.PlayOneShot(b.voice, streamed, 0.9f);
                // A short sound is decoded once for both plays; a long one holds a ring per play.
                if (!isLong) {
                    EXPECT_EQ(b.mixer.StreamBytes(), wholeBytes);
                }
            }
            a.Buffer(c.buffer);
            b.Buffer(c.buffer);
            ASSERT_EQ(a.out, b.out) << "buffer " << k;
            if (isLong) {
                EXPECT_LT(b.mixer.StreamBytes(), wholeBytes) << "buffer " << k;
            }
            mixed += c.buffer;
        }
        EXPECT_EQ(b.mixer.OneShotCount(b.voice), 0);
        EXPECT_EQ(b.mixer.StreamUnderruns(), 0);
        b.mixer.Service();
        EXPECT_EQ(b.mixer.StreamBytes(), 0) << "let go once it ended";
        EXPECT_EQ(streamed->HeldFrames(), 0) << "the clip never held its sound decoded";
    }
}

TEST(StreamedOneShot, ASoundLetGoIsDecodedAgainAndAStoppedVoiceLetsItsStreamGo) {
    engine_test::TempDir dir;
    const std::string path = dir / "long.ogg";
    ASSERT_TRUE(Chord(2.f, 1)->SaveOgg(path));
    auto clip = AudioClip::StreamFile(path);
    Device d;
    std::vector<std::vector<float>> first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        d.mixer.PlayOneShot(d.voice, clip);
        for (int k = 0; k < 100; ++k) {
            const auto& out = d.Buffer(1024);
            if (round == 0) {
                first.push_back(out);
            } else {
                ASSERT_EQ(out, first[size_t(k)]) << "buffer " << k;
            }
        }
        d.mixer.Service();
        EXPECT_EQ(d.mixer.StreamBytes(), 0);
    }
    EXPECT_GT(Peak(first[10]), 0.2f);

    // The same clip as a voice's own: its ring lives while it plays.
    d.mixer.SetClip(d.voice, clip);
    d.mixer.SetLoop(d.voice, true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        d.mixer.Play(d.voice);
        d.Buffer(1024);
        EXPECT_EQ(d.mixer.StreamBytes(), AudioMixer::STREAM_RING_FRAMES * 2);
        EXPECT_GT(Peak(d.Buffer(1024)), 0.2f);
        d.mixer.Stop(d.voice);
        d.mixer.Service();
        EXPECT_EQ(d.mixer.StreamBytes(), 0);
    }
}

TEST(StreamedOneShot, ABrokenOrVanishingFilePlaysAsSilenceWithItsLogLine) {
    engine_test::TempDir dir;
    struct Case {
        const char* what;
        int when;  // buffer after which the file is spoilt; -1: before the first play, -2: never
        enum { Garbage, Delete, Stereo } how;
        const char* line;
        bool soundsFirst;  // some sound before the fault
    } cases[] = {
        {"not an OGG file at all", -2, Case::Garbage, "not an OGG Vorbis stream", false},
        {"gone before its first play", -1, Case::Delete, "[AudioMixer] cannot stream", false},
        {"gone while it plays", 5, Case::Delete, "cannot open its file again", true},
        {"swapped for a stereo file while it plays", 5, Case::Stereo, "cannot open its file again", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "sound.ogg";
        if (c.how == Case::Garbage) {
            std::ofstream f(path, std::ios::binary);
            std::string junk(20000, 'x');
            junk.replace(0, 4, "OggS");
            f << junk;
        } else {
            ASSERT_TRUE(Chord(3.f, 1)->SaveOgg(path));
        }
        const auto spoil = [&] {
            if (c.how == Case::Delete) std::filesystem::remove(path);
            if (c.how == Case::Stereo) {
                ASSERT_TRUE(Chord(3.f, 2)->SaveOgg(path));
            }
        };
        LogCapture log;
        auto clip = AudioClip::StreamFile(path);
        clip->Prepare();
        if (c.when == -1) spoil();
        Device d;
        d.mixer.PlayOneShot(d.voice, clip);
        float before = 0, after = 0;
        for (int k = 0; k < 200; ++k) {
            if (k == c.when) spoil();
            const float peak = Peak(d.Buffer(1024));
            if (k < 3) before = std::max(before, peak);
            if (k > 60) after = std::max(after, peak);
        }
        EXPECT_EQ(before > 0.1f, c.soundsFirst);
        EXPECT_EQ(after, 0.f) << "the rest is silent";
        EXPECT_EQ(d.mixer.OneShotCount(d.voice), 0);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.line));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

TEST(StreamedOneShot, AtMostEightLongOnesStreamAtOnceAndWithoutADeviceNoneDecodes) {
    engine_test::TempDir dir;
    ASSERT_TRUE(Chord(2.f, 1)->SaveOgg(dir / "long.ogg"));
    ASSERT_TRUE(Chord(0.5f, 1)->SaveOgg(dir / "short.ogg"));
    auto longClip = AudioClip::StreamFile(dir / "long.ogg");
    auto shortClip = AudioClip::StreamFile(dir / "short.ogg");
    {
        Device d;
        const int other = d.mixer.CreateVoice();
        d.mixer.PlayOneShot(other, longClip);  // the oldest, cut by the ninth
        for (int i = 0; i < AudioMixer::MAX_STREAMED_ONE_SHOTS; ++i) d.mixer.PlayOneShot(d.voice, longClip);
        for (int i = 0; i < 3; ++i) d.mixer.PlayOneShot(other, shortClip);  // short ones do not count
        EXPECT_EQ(d.mixer.OneShotCount(d.voice), AudioMixer::MAX_STREAMED_ONE_SHOTS);
        EXPECT_EQ(d.mixer.OneShotCount(other), 3);
    }
    {
        AudioMixer headless;  // Mix() never runs
        const int v = headless.CreateVoice();
        headless.PlayOneShot(v, longClip);
        headless.PlayOneShot(v, shortClip);
        headless.Service();
        EXPECT_EQ(headless.StreamBytes(), 0);
        EXPECT_EQ(headless.OneShotCount(v), 2);
        headless.Advance(1.0);
        EXPECT_EQ(headless.OneShotCount(v), 1) << "each ends after its length";
        headless.Advance(1.1);
        EXPECT_EQ(headless.OneShotCount(v), 0);
    }
}
