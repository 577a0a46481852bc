// The game's sound files become clips by size: a short one is decoded whole when first played, a long
// one is a stream (decoded while it plays on a source of its own), and both play whole as one-shots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "audio/AudioClips.h"
#include "engine/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Synth.h"

namespace {

engine::AudioClipPtr Noise(float seconds) {
    engine::synth::Noise n(7);
    std::vector<float> s(static_cast<size_t>(seconds * 44100));
    for (auto& v : s) v = 0.4f * n.White();
    return engine::AudioClip::FromSamples("noise", std::move(s), 1);
}

}  // namespace

TEST(AudioClipsBySize, ShortSoundsDecodeWholeAndLongOnesStream) {
    const auto root = std::filesystem::temp_directory_path() / ("kelvast-clips-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sounds");
    engine::Resources::AddRoot(root.string());
    Orvanta::AudioClips::ClearCache();
    struct Case {
        const char* name;
        float seconds;
        bool streamed;
    } cases[] = {{"short", 0.1f, false}, {"long", 5.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = root / "Sounds" / (std::string(c.name) + ".ogg");
        ASSERT_TRUE(Noise(c.seconds)->SaveOgg(file.string()));
        ASSERT_EQ(std::filesystem::file_size(file) >= Orvanta::AudioClips::STREAMED_FROM_BYTES, c.streamed);
        engine::AudioClipPtr clip = Orvanta::AudioClips::Load(std::string("Sounds/") + c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->IsStreamed(), c.streamed);
        EXPECT_NEAR(clip->Length(), c.seconds, 0.01f);
        EXPECT_EQ(clip->HeldFrames(), c.streamed ? 0 : clip->Frames());
        engine::AudioMixer mixer;
        const int voice = mixer.CreateVoice();
        mixer.PlayOneShot(voice, clip);
        EXPECT_EQ(mixer.OneShotCount(voice), 1);
        EXPECT_EQ(clip->HeldFrames(), clip->Frames()) << "a one-shot holds the sound whole";
    }
    Orvanta::AudioClips::ClearCache();
    engine::Resources::ResetRoots();
    std::filesystem::remove_all(root);
}
