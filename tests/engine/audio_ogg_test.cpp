// Compressed and lazily decoded clips: OGG Vorbis survives a round trip through the encoder with its
// length and loudness, a lazily loaded clip reads nothing until it is first needed, and a file that is
// missing or broken by then plays as silence with one error in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <unistd.h>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

using engine::AudioClip;
using engine::LogCapture;
using engine::LogLevel;

namespace {

engine::AudioClipPtr Tone(float seconds, int channels = 1) {
    std::vector<float> s(size_t(seconds * 44100) * size_t(channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(i / size_t(channels)) / 44100));
    return AudioClip::FromSamples("tone", std::move(s), channels);
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

TEST(OggClip, RoundTripKeepsLengthChannelsAndLoudnessAndIsSmall) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        auto tone = Tone(0.5f, channels);
        auto bytes = tone->EncodeOgg(0.3f);
        ASSERT_FALSE(bytes.empty());
        EXPECT_LT(bytes.size(), tone->EncodeWav().size() / 5);
        auto back = AudioClip::LoadOgg(bytes, "tone");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Channels(), channels);
        EXPECT_NEAR(back->Length(), 0.5f, 0.01f);
        EXPECT_NEAR(Peak(back->Samples()), 0.5f, 0.05f);
    }
    LogCapture log;
    const unsigned char junk[] = {'O', 'g', 'g', 'S', 0, 1, 2, 3};
    EXPECT_FALSE(AudioClip::LoadOgg(junk, "junk"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(OggClip, ALazyClipReadsItsFileOnlyWhenFirstNeeded) {
    const auto dir = std::filesystem::temp_directory_path() / ("kelvast-lazy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto ogg = (dir / "late.ogg").string(), wav = (dir / "late.wav").string();
    auto lateOgg = AudioClip::LoadFileLazily(ogg);
    auto lateWav = AudioClip::LoadFileLazily(wav);
    EXPECT_EQ(lateOgg->Name(), "late");
    EXPECT_FALSE(lateOgg->IsDecoded());
    // Written after the clips were made: they can only hear them if they had not read yet.
    ASSERT_TRUE(Tone(0.25f)->SaveOgg(ogg));
    ASSERT_TRUE(Tone(0.25f)->SaveWav(wav));
    for (const auto& clip : {lateOgg, lateWav}) {
        EXPECT_NEAR(clip->Length(), 0.25f, 0.01f);
        EXPECT_TRUE(clip->IsDecoded());
        EXPECT_NEAR(Peak(clip->Samples()), 0.5f, 0.05f);
    }

    LogCapture log;
    auto missing = AudioClip::LoadFileLazily((dir / "missing.ogg").string());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "nothing is read before it is needed";
    EXPECT_EQ(missing->Frames(), 0);
    EXPECT_EQ(missing->Frames(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "reported once, when first needed";
    // A path that is no file (a FIFO nobody writes to) is refused without waiting: silence.
    const auto pipe = dir / "pipe.ogg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(AudioClip::LoadFileLazily(pipe.string())->Frames(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    std::filesystem::remove_all(dir);
}

// A clip read from a file keeps its sound in 16 bits (half the memory of floats) and mixes exactly as
// the same sound held as floats would.
TEST(FileClip, IsHeldIn16BitsAndMixesLikeItsFloatSamples) {
    struct Case {
        const char* what;
        int channels;
        bool ogg;
    } cases[] = {{"mono WAV", 1, false}, {"stereo WAV", 2, false}, {"mono OGG", 1, true}, {"stereo OGG", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tone = Tone(0.3f, c.channels);
        auto bytes = c.ogg ? tone->EncodeOgg(0.3f) : tone->EncodeWav();
        auto file = c.ogg ? AudioClip::LoadOgg(bytes, "file") : AudioClip::LoadWav(bytes, "file");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->HeldBytes(), size_t(file->Frames()) * size_t(c.channels) * sizeof(int16_t));
        ASSERT_NE(file->HeldSamples().pcm16, nullptr);
        // The same sound as floats: what the file clip reads as.
        auto floats = AudioClip::FromSamples("floats", file->Samples(), c.channels);
        engine::AudioMixer a, b;
        const int va = a.CreateVoice(), vb = b.CreateVoice();
        a.SetPitch(va, 1.3f);
        b.SetPitch(vb, 1.3f);
        a.PlayOneShot(va, file, 0.8f);
        b.PlayOneShot(vb, floats, 0.8f);
        std::vector<float> outA(2 * 512), outB(outA.size());
        float loudest = 0;
        for (int k = 0; k < 30; ++k) {
            a.Mix(outA.data(), 512);
            b.Mix(outB.data(), 512);
            for (size_t i = 0; i < outA.size(); ++i) {
                ASSERT_NEAR(outA[i], outB[i], 1e-6f) << "block " << k << " sample " << i;
                loudest = std::max(loudest, std::fabs(outA[i]));
            }
        }
        EXPECT_GT(loudest, 0.3f);
    }
}
