#pragma once
// A sound held in memory: interleaved float samples at the engine's one sample rate (44100 Hz), mono or
// stereo. Clips are immutable once built and shared between voices (and the audio thread) by pointer.
// Reading and writing 16-bit PCM WAV lives here too; a malformed file reads as null with an error in
// the log ("[AudioClip] ..."), never a crash.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int SAMPLE_RATE = 44100;

    // Samples are interleaved when channels is 2. A sampleRate other than 44100 is resampled (linear
    // interpolation). Returns null (logged) for channels other than 1 or 2, a sample count that is not a
    // whole number of frames, a sample rate outside 4000..768000, or more than an hour of sound.
    static AudioClipPtr FromSamples(std::string name, std::vector<float> samples, int channels = 1,
                                    int sampleRate = SAMPLE_RATE);

    // Decodes a 16-bit PCM WAV file (RIFF/WAVE; mono or stereo; any rate, resampled to 44100).
    static AudioClipPtr LoadWav(std::span<const unsigned char> bytes, const std::string& name = "");
    // Reads the file and decodes it; the clip's name is the file name without folder and extension.
    static AudioClipPtr LoadWavFile(const std::string& path);

    // A clip decoded on first use: nothing is read until its sound is needed (the mixer asks for it on
    // the main thread when the clip is first played). The file is 16-bit PCM WAV or OGG Vorbis; one that
    // cannot be read or decoded logs its error then and plays as silence.
    static AudioClipPtr LoadFileLazily(const std::string& path, std::string name = "");
    // Decodes OGG Vorbis bytes (mono or stereo, any rate). Null (logged) when they are not.
    static AudioClipPtr LoadOgg(std::span<const unsigned char> bytes, const std::string& name = "");
    // Encodes the clip as OGG Vorbis (variable bit rate, quality -0.1 to 1). Empty (logged) on failure.
    std::vector<unsigned char> EncodeOgg(float quality = 0.3f) const;
    bool SaveOgg(const std::string& path, float quality = 0.3f) const;

    // Decodes a lazily loaded clip now (no-op otherwise). Thread-safe; the mixer calls it before it
    // hands the clip to the audio thread.
    void Prepare() const;
    bool IsDecoded() const;

    // 16-bit PCM WAV; samples are clamped to [-1, 1]. False (logged) when the file cannot be written.
    bool SaveWav(const std::string& path) const;
    std::vector<unsigned char> EncodeWav() const;

    const std::string& Name() const { return name_; }
    int SampleRate() const { return SAMPLE_RATE; }
    int Channels() const {
        Prepare();
        return channels_;
    }
    const std::vector<float>& Samples() const {
        Prepare();
        return samples_;
    }
    // Number of sample frames (one sample per channel each).
    int64_t Frames() const {
        Prepare();
        return static_cast<int64_t>(samples_.size()) / channels_;
    }
    // Length in seconds.
    float Length() const { return static_cast<float>(static_cast<double>(Frames()) / SAMPLE_RATE); }

    // Sample of one channel at an integer frame; a mono clip answers the same for both channels.
    float At(int64_t frame, int channel) const {
        return samples_[static_cast<size_t>(frame * channels_ + (channels_ == 2 ? channel : 0))];
    }

private:
    struct Key {};

public:
    // Built only through FromSamples / LoadWav, which check their input.
    AudioClip(Key, std::string name, std::vector<float> samples, int channels);
    AudioClip(Key, std::string name, std::function<AudioClipPtr()> decode);

private:
    std::string name_;
    // Filled once: at construction, or by the first Prepare() of a lazily loaded clip.
    mutable std::vector<float> samples_;
    mutable int channels_ = 1;
    mutable std::function<AudioClipPtr()> decode_;
    mutable std::once_flag decoded_;
};

// Linear-interpolation resampling of interleaved samples; exposed for tools and tests.
std::vector<float> ResampleLinear(const std::vector<float>& samples, int channels, int fromRate, int toRate);

}  // namespace engine
