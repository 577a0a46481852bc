// The sound device: SDL's driver or the dummy one, never a failure; the software mixer's output
// reaching the device (SDL's disk driver writes it to a file).
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SdlTestUtil.h"
#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/backend/sdl/AudioDevice.h"

using namespace engine;
using namespace sdltest;

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // The old value is copied because setenv may invalidate the pointer getenv returned. The name
    // is kept as a bare pointer, so it must outlive the object, as the string literals here do.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A 440 Hz sine that peaks at 0.5, the level the loudness checks look for. One second holds 440
// whole cycles, so a looped Tone(1) joins without a jump.
AudioClipPtr Tone(float seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * AudioClip::SAMPLE_RATE));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(2 * PI * 440.f * static_cast<float>(i) / AudioClip::SAMPLE_RATE);
    return AudioClip::FromSamples("tone", std::move(samples));
}

TEST(SdlAudio, OpensTheDummyDriverAndTheBackendSaysItMixes) {
    auto backend = MakeBackend(540, 960, true);
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->HasAudioDevice());
    // The test chooses no driver itself, so this name depends on the environment it is started in.
    EXPECT_EQ(backend->audioDriver(), "dummy");
    auto silent = MakeBackend(540, 960, false);
    EXPECT_FALSE(silent->HasAudioDevice());
}

TEST(SdlAudio, AnUnusableDriverFallsBackOnTheDummyOne) {
    // Declared before the device, so the variable is in place at Open and is restored only after
    // the device is destroyed.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    sdl::AudioDevice device;
    ASSERT_TRUE(device.Open());
    EXPECT_EQ(device.driver(), "dummy");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "audio device: dummy driver"));
    EXPECT_EQ(log.Count(LogLevel::Info), 1);
    device.Close();
    EXPECT_FALSE(device.isOpen());
}

TEST(SdlAudio, TheMixerIsHeardOnTheDevice) {
    TempDir dir;
    std::string file = dir.File("out.raw");
    {
        // SDL reads both variables when the device opens, so they must be set before Open.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv out("SDL_DISKAUDIOFILE", file);
        sdl::AudioDevice device;
        ASSERT_TRUE(device.Open());
        ASSERT_EQ(device.driver(), "disk");
        AudioMixer& mixer = AudioMixer::Get();
        int voice = mixer.CreateVoice();
        mixer.SetClip(voice, Tone(1));
        mixer.SetLoop(voice, true);
        mixer.Play(voice);
        // The device pulls sound in real time, not by engine steps, so the test has to wait while
        // samples reach the file.
        SDL_Delay(300);
        // Closing comes before the voice is destroyed, so the device no longer plays it, and
        // before the file is read below.
        device.Close();
        mixer.DestroyVoice(voice);
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    // The device runs in 32-bit floats, as the mixer writes them.
    float loudest = 0;
    // Whole samples only: one to three stray bytes at the end are ignored.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        float f;
        std::memcpy(&f, &bytes[i], 4);
        loudest = std::max(loudest, std::fabs(f));
    }
    EXPECT_NEAR(loudest, 0.5f, 0.02f);
}

TEST(SdlAudio, DecodesSoundFilesThroughTheDevice) {
    sdl::AudioDevice device;
    ASSERT_TRUE(device.Open());
    auto tone = Tone(0.5f);
    std::vector<unsigned char> wav = tone->EncodeWav();
    auto decoded = device.Decode(wav, "tone");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Channels(), 2);
    EXPECT_NEAR(decoded->Length(), 0.5f, 0.01f);
    EXPECT_NEAR(decoded->At(100, 0), tone->At(100, 0), 1e-3f);
    // OGG Vorbis (a quarter second of 440 Hz at half volume, made with sox).
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "data" / "tone440.ogg", std::ios::binary);
    std::vector<unsigned char> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as an empty vector, so it is caught here and not as a decoding failure.
    ASSERT_FALSE(ogg.empty());
    auto vorbis = device.Decode(ogg, "tone440");
    ASSERT_TRUE(vorbis);
    EXPECT_NEAR(vorbis->Length(), 0.25f, 0.01f);
    float loudest = 0;
    for (float f : vorbis->Samples()) loudest = std::max(loudest, std::fabs(f));
    EXPECT_NEAR(loudest, 0.5f, 0.05f);

    // The capture starts here, so the single error counted belongs to the junk bytes alone.
    LogCapture log;
    const unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(device.Decode(junk, "junk"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
