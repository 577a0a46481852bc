// The game's sound files become clips by size: a short one is decoded whole when first played and kept,
// a longer one is a stream, which a one-shot plays without the clip ever holding it decoded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "audio/AudioClips.h"
#include "engine/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Synth.h"

namespace {

// Noise compresses badly, so the size of the encoded file grows with its length, which the size
// threshold in the test depends on. The fixed seed gives the same samples on every run.
engine::AudioClipPtr Noise(float seconds) {
    engine::synth::Noise n(7);
    std::vector<float> s(static_cast<size_t>(seconds * 44100));
    for (auto& v : s) v = 0.4f * n.White();
    return engine::AudioClip::FromSamples("noise", std::move(s), 1);
}

}  // namespace

TEST(AudioClipsBySize, ShortSoundsDecodeWholeAndLongerOnesStream) {
    // The process id keeps test runs that happen at the same time out of each other's files.
    const auto root = std::filesystem::temp_directory_path() / ("kelvast-clips-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sounds");
    engine::Resources::AddRoot(root.string());
    Orvanta::AudioClips::ClearCache();
    struct Case {
        const char* name;
        float seconds;
        bool streamed;
    } cases[] = {{"short", 0.1f, false}, {"middle", 1.5f, true}, {"long", 5.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = root / "Sounds" / (std::string(c.name) + ".ogg");
        ASSERT_TRUE(Noise(c.seconds)->SaveOgg(file.string()));
        // Checks the test's own premise: each file must lie on the intended side of the threshold,
        // otherwise the checks on streaming below would prove nothing.
        ASSERT_EQ(std::filesystem::file_size(file) >= Orvanta::AudioClips::STREAMED_FROM_BYTES, c.streamed);
        engine::AudioClipPtr clip = Orvanta::AudioClips::Load(std::string("Sounds/") + c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->IsStreamed(), c.streamed);
        EXPECT_NEAR(clip->Length(), c.seconds, 0.01f);
        // A streamed clip reports its full length but holds no decoded frames, while a short one
        // holds all of its frames.
        EXPECT_EQ(clip->HeldFrames(), c.streamed ? 0 : clip->Frames());
        engine::AudioMixer mixer;
        const int voice = mixer.CreateVoice();
        std::vector<float> out(2 * 4096);
        mixer.Mix(out.data(), 1);  // a device is running
        mixer.PlayOneShot(voice, clip);
        EXPECT_EQ(mixer.OneShotCount(voice), 1);
        mixer.Mix(out.data(), 4096);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        // The noise peaks near 0.4, so 0.2 leaves room for encoding losses and still rules out
        // silence.
        EXPECT_GT(peak, 0.2f) << "the one-shot sounds";
        EXPECT_EQ(clip->HeldFrames(), c.streamed ? 0 : clip->Frames()) << "only a short sound is kept decoded";
    }
    // Cached clips and the extra root go before the folder they came from is deleted.
    Orvanta::AudioClips::ClearCache();
    engine::Resources::ResetRoots();
    std::filesystem::remove_all(root);
}
