/*
 * Runs an AudioSource inside a test Engine and checks it from two sides: what the component
 * reports, and what the shared AudioMixer holds for its voice. A source is given its clip and
 * settings, then played, and the clip moves on as the engine is stepped.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

using namespace engine;

namespace {
AudioClipPtr Tone(float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * AudioClip::SAMPLE_RATE), 0.25f);
    return AudioClip::FromSamples("tone", std::move(s));
}
}  // namespace

TEST(AudioSourceTest, SettingsMadeBeforeWakingReachTheVoiceAndPlaybackFollowsEngineTime) {
    Engine engine(EngineConfig::ForTests());
    GameObject* g;
    AudioSource* src;
    {
        World::BuildScope scope(engine.world());
        g = engine.world().Create("speaker");
        src = g->AddComponent<AudioSource>();
        src->SetClip(Tone(0.5f));
        src->SetVolume(0.3f);
        src->SetPitch(2.f);
    }
    ASSERT_NE(src->voice(), 0);
    EXPECT_FLOAT_EQ(AudioMixer::Get().GetVolume(src->voice()), 0.3f);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    engine.StepSeconds(0.2f, 0.05f);  // pitch 2: half a second of clip lasts a quarter of a second
    EXPECT_TRUE(src->isPlaying());
    // Brings the total to 0.3 s, past the 0.25 s that the clip lasts at pitch 2.
    engine.StepSeconds(0.1f, 0.05f);
    EXPECT_FALSE(src->isPlaying());
}

TEST(AudioSourceTest, ADisabledSourceIsSilentAndADestroyedOneFreesItsVoice) {
    Engine engine(EngineConfig::ForTests());
    GameObject* g = engine.world().Create("speaker");
    auto* src = g->AddComponent<AudioSource>();
    src->SetClip(Tone(2));
    src->Play();
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    src->PlayOneShot(Tone(1));
    EXPECT_FALSE(AudioMixer::Get().IsAnySoundPlaying(src->voice()));
    src->SetEnabled(true);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    // Taken while the source is alive. The mixer is shared and may hold other voices, so the test
    // compares counts instead of expecting zero.
    int voices = AudioMixer::Get().VoiceCount();
    engine.world().Destroy(g);
    engine.Step(0.016f);
    EXPECT_EQ(AudioMixer::Get().VoiceCount(), voices - 1);
}
