/*
 * Checks how audio clips are read from WAV bytes, written back and built from raw samples. A
 * WavLayout describes a file, Build turns it into bytes, and LoadWav must return either a matching
 * clip or null with a logged error. The default layout is a valid mono file of four samples, so a
 * test changes just the fields it is about. Apart from the round trip, which goes through a
 * temporary file, valid and broken inputs are built in memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first, as RIFF requires, and anything above 16 bits is dropped.
void U16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
// Also low byte first: 44100 is 0xAC44 and becomes 44 AC 00 00.
void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
// Copies exactly four characters without a terminator, so shorter names need padding, as in "fmt "
// with its space.
void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
}

// A WAV file built field by field, so each case can break exactly one thing.
struct WavLayout {
    const char* riff = "RIFF";
    const char* wave = "WAVE";
    // 1 is plain PCM, 3 is floating point and 0xFFFE is the extensible format.
    uint32_t format = 1;
    uint32_t channels = 1;
    uint32_t rate = 44100;
    uint32_t bits = 16;
    int blockAlign = -1;                  // -1: channels * bits / 8
    uint32_t fmtSize = 16;
    std::vector<int16_t> samples = {0, 1000, -1000, 32767};
    // Wider than the 32-bit field it fills, so that 0xFFFFFFFF can be asked for and -1 still means
    // unset.
    int64_t dataSizeField = -1;           // -1: the real size
    int extraDataBytes = 0;               // bytes appended to the data, e.g. to make it odd
    bool dataBeforeFormat = false;
    bool withData = true;
    bool oddChunkFirst = false;           // a 3-byte LIST chunk (padded) before the format
};

// The default layout gives 52 bytes: 12 of RIFF header, 24 of format chunk and 16 of data chunk,
// half of it samples.
Bytes Build(const WavLayout& s) {
    Bytes fmt;
    Tag(fmt, "fmt ");
    U32(fmt, s.fmtSize);
    U16(fmt, s.format);
    U16(fmt, s.channels);
    U32(fmt, s.rate);
    // Mono 16-bit gives 1 * 16 / 8 = 2 bytes per frame, stereo gives 4.
    const uint32_t align = s.blockAlign >= 0 ? static_cast<uint32_t>(s.blockAlign) : s.channels * s.bits / 8;
    U32(fmt, s.rate * align);
    U16(fmt, align);
    U16(fmt, s.bits);
    // A size of 40 adds 24 zero bytes. A huge size stops at 48 of them, so the field claims far
    // more than the buffer holds.
    for (uint32_t i = 16; i < s.fmtSize && i < 64; ++i) fmt.push_back(0);  // huge sizes stay a lie
    // The 8 bytes of chunk header stay. A size of 14 cuts off the bits-per-sample field.
    if (s.fmtSize < 16) fmt.resize(8 + s.fmtSize);

    Bytes data;
    Tag(data, "data");
    // Samples are written as two bytes each whatever bits says, so layouts with other depths must
    // choose counts that still fill whole frames.
    const uint32_t realSize = static_cast<uint32_t>(s.samples.size() * 2 + static_cast<size_t>(s.extraDataBytes));
    U32(data, s.dataSizeField >= 0 ? static_cast<uint32_t>(s.dataSizeField) : realSize);
    for (int16_t v : s.samples) U16(data, static_cast<uint16_t>(v));
    for (int i = 0; i < s.extraDataBytes; ++i) data.push_back(0);

    Bytes body;
    Tag(body, s.wave);
    if (s.oddChunkFirst) {
        Tag(body, "LIST");
        U32(body, 3);
        // The size field says 3 but four bytes follow, since RIFF pads chunks to even length. A
        // reader that skips only 3 would look for the next tag one byte too early.
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    if (s.dataBeforeFormat) {
        if (s.withData) body.insert(body.end(), data.begin(), data.end());
        body.insert(body.end(), fmt.begin(), fmt.end());
    } else {
        body.insert(body.end(), fmt.begin(), fmt.end());
        if (s.withData) body.insert(body.end(), data.begin(), data.end());
    }
    Bytes out;
    Tag(out, s.riff);
    // Counts everything after this field, including the WAVE tag: 44 for the default layout.
    U32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

TEST(AudioClipTest, WavRoundTripKeepsSamplesChannelsAndLength) {
    // Values on the 16-bit grid come back exactly; out-of-range ones are clamped.
    std::vector<float> samples;
    // Multiples of 1/32768 are exact in a float, which allows the exact comparison after the round
    // trip.
    for (int i = 0; i < 2000; ++i) samples.push_back(static_cast<float>((i * 37) % 65536 - 32768) / 32768.f);
    samples.push_back(1.5f);
    samples.push_back(-3.f);
    auto clip = AudioClip::FromSamples("tone", samples, 2);
    ASSERT_TRUE(clip);
    // 2002 samples in two channels make 1001 frames.
    EXPECT_EQ(clip->Frames(), 1001);
    EXPECT_FLOAT_EQ(clip->Length(), 1001.f / 44100.f);

    const auto path = (std::filesystem::temp_directory_path() / "kelvast_audio_roundtrip.wav").string();
    ASSERT_TRUE(clip->SaveWav(path));
    auto back = AudioClip::LoadWavFile(path);
    // Removed before the checks, so that a failing assertion does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), "kelvast_audio_roundtrip");
    EXPECT_EQ(back->Channels(), 2);
    EXPECT_EQ(back->SampleRate(), 44100);
    ASSERT_EQ(back->Samples().size(), samples.size());
    // Leaves out the last two samples, which were clamped and are checked separately.
    for (size_t i = 0; i + 2 < samples.size(); ++i) ASSERT_EQ(back->Samples()[i], samples[i]) << i;
    // The largest 16-bit value is 32767, so the positive limit falls just short of 1 while the
    // negative one reaches -1.
    EXPECT_FLOAT_EQ(back->Samples()[2000], 32767.f / 32768.f);
    EXPECT_FLOAT_EQ(back->Samples()[2001], -1.f);
}

TEST(AudioClipTest, MalformedWavReadsAsNullWithAnError) {
    struct Case {
        const char* name;
        WavLayout layout;
        size_t truncateTo = 0;  // 0: keep whole
    };
    std::vector<Case> cases;
    // Starts each case from a fresh valid layout, so changes never add up between cases.
    auto add = [&](const char* name, auto change, size_t truncateTo = 0) {
        WavLayout s;
        change(s);
        cases.push_back({name, s, truncateTo});
    };
    // Byte 30 lies inside the format chunk, ten bytes into its body.
    add("truncated header", [](WavLayout&) {}, 30);
    add("only the RIFF tag", [](WavLayout&) {}, 4);
    add("not RIFF", [](WavLayout& s) { s.riff = "RIFX"; });
    add("not WAVE", [](WavLayout& s) { s.wave = "AVI "; });
    // Added to an offset in 32 bits, this size would wrap round and seem to fit.
    add("huge data size", [](WavLayout& s) { s.dataSizeField = 0xFFFFFFFF; });
    // Claims 10 bytes where 8 follow.
    add("data size past the end", [](WavLayout& s) { s.dataSizeField = 10; });
    add("huge format size", [](WavLayout& s) { s.fmtSize = 0x7FFFFFF0; s.withData = false; });
    add("short format chunk", [](WavLayout& s) { s.fmtSize = 14; });
    // The block align is given because the computed one would be 0, a second fault that could hide
    // the first.
    add("zero channels", [](WavLayout& s) { s.channels = 0; s.blockAlign = 2; });
    // Three samples fill one whole frame, leaving the channel count as the only thing wrong.
    add("three channels", [](WavLayout& s) { s.channels = 3; s.samples = {1, 2, 3}; });
    add("8-bit", [](WavLayout& s) { s.bits = 8; });
    add("24-bit", [](WavLayout& s) { s.bits = 24; s.samples = {1, 2, 3}; });
    add("float format", [](WavLayout& s) { s.format = 3; s.bits = 32; });
    add("block align mismatch", [](WavLayout& s) { s.blockAlign = 3; });
    add("zero sample rate", [](WavLayout& s) { s.rate = 0; });
    add("1 Hz sample rate", [](WavLayout& s) { s.rate = 1; });  // would expand 44100-fold
    add("odd data size", [](WavLayout& s) { s.extraDataBytes = 1; });
    // Six bytes do not divide into stereo frames of 4.
    add("half a stereo frame", [](WavLayout& s) { s.channels = 2; s.samples = {1, 2, 3}; });
    add("data before format", [](WavLayout& s) { s.dataBeforeFormat = true; });
    add("no data chunk", [](WavLayout& s) { s.withData = false; });

    for (const auto& c : cases) {
        Bytes bytes = Build(c.layout);
        if (c.truncateTo) bytes.resize(c.truncateTo);
        // A new capture for each case, so an error logged by an earlier one cannot satisfy the
        // check.
        LogCapture capture;
        EXPECT_EQ(AudioClip::LoadWav(bytes, "bad"), nullptr) << c.name;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "[AudioClip]")) << c.name;
    }
    LogCapture capture;
    EXPECT_EQ(AudioClip::LoadWav(Bytes{}), nullptr);
    EXPECT_EQ(AudioClip::LoadWavFile("/nonexistent/kelvast.wav"), nullptr);
    // Each failed load logs exactly one error.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
}

TEST(AudioClipTest, EveryTruncationOfAValidFileIsHandled) {
    // Under the sanitizers this catches any read past the buffer while walking chunks.
    WavLayout layout;
    layout.oddChunkFirst = true;
    const Bytes full = Build(layout);
    LogCapture capture;
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        auto clip = AudioClip::LoadWav(cut);
        if (clip) {
            // A cut file may give null or a shorter clip, but never all four frames.
            EXPECT_LT(clip->Frames(), 4) << n;
        }
    }
    EXPECT_TRUE(AudioClip::LoadWav(full));
}

TEST(AudioClipTest, ReadsPaddedChunksAndExtensibleFormat) {
    WavLayout layout;
    layout.oddChunkFirst = true;
    auto clip = AudioClip::LoadWav(Build(layout), "padded");
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->Frames(), 4);
    EXPECT_FLOAT_EQ(clip->Samples()[1], 1000.f / 32768.f);
    EXPECT_FLOAT_EQ(clip->Samples()[3], 32767.f / 32768.f);

    // WAVE_FORMAT_EXTENSIBLE carrying PCM, as some editors write even for plain 16-bit files.
    WavLayout ext;
    ext.format = 0xFFFE;
    ext.fmtSize = 40;
    Bytes bytes = Build(ext);
    // Comes to 44, where the sub-format begins. Build leaves zeros there, so the PCM code 1 has to
    // be written in by hand.
    const size_t subFormat = 12 + 8 + 24;  // RIFF header, fmt chunk header, offset in the fmt body
    bytes[subFormat] = 1;
    bytes[subFormat + 1] = 0;
    EXPECT_TRUE(AudioClip::LoadWav(bytes, "ext"));
}

TEST(AudioClipTest, OtherRatesAreResampledTo44100) {
    struct Case {
        uint32_t rate;
        uint32_t channels;
        size_t expectedFrames;
    };
    // Frames scale by 44100 / rate: 4 mono frames at 22050 become 8, 2 stereo frames at 11025
    // become 8, and 4 at 88200 become 2.
    for (const Case c : {Case{22050, 1, 8}, Case{11025, 2, 8}, Case{88200, 1, 2}}) {
        WavLayout layout;
        layout.rate = c.rate;
        layout.channels = c.channels;
        layout.samples = c.channels == 1 ? std::vector<int16_t>{0, 8192, 16384, 24576}
                                       : std::vector<int16_t>{0, -100, 8192, -100};
        auto clip = AudioClip::LoadWav(Build(layout), "r");
        ASSERT_TRUE(clip) << c.rate;
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_EQ(clip->Channels(), static_cast<int>(c.channels));
        EXPECT_EQ(static_cast<size_t>(clip->Frames()), c.expectedFrames) << c.rate;
    }
    // 22050 -> 44100: every second output frame lies halfway between two input frames.
    WavLayout half;
    half.rate = 22050;
    half.samples = {0, 8192, 16384, 24576};
    auto clip = AudioClip::LoadWav(Build(half));
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Samples()[1], 4096.f / 32768.f);
    EXPECT_FLOAT_EQ(clip->Samples()[2], 8192.f / 32768.f);
    // Output frame 5 lies between input frames 2 and 3: (16384 + 24576) / 2 = 20480.
    EXPECT_FLOAT_EQ(clip->Samples()[5], 20480.f / 32768.f);
}

TEST(AudioClipTest, FromSamplesRejectsWhatItCannotHold) {
    LogCapture capture;
    // Three samples cannot fill whole stereo frames. The next two calls fail on the channel count
    // and on a sample rate of 0.
    EXPECT_EQ(AudioClip::FromSamples("x", {0.f, 0.f, 0.f}, 2), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("x", {0.f}, 3), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("x", {0.f}, 1, 0), nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error), 3);
    // No samples at all is valid and gives a clip of zero frames, not null.
    auto empty = AudioClip::FromSamples("empty", {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Frames(), 0);
    // Encoded, an empty clip still has its headers, so it loads again, unlike an empty byte
    // buffer.
    EXPECT_TRUE(AudioClip::LoadWav(empty->EncodeWav()));
}
