#pragma once
// A sound held in memory: interleaved float samples at the engine's one sample rate (44100 Hz), mono or
// stereo. Clips are immutable once built and shared between voices (and the audio thread) by pointer.
// Reading and writing 16-bit PCM WAV lives here too; a malformed file reads as null with an error in
// the log ("[AudioClip] ..."), never a crash.
#include <cstdint>
#include <memory>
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

    // 16-bit PCM WAV; samples are clamped to [-1, 1]. False (logged) when the file cannot be written.
    bool SaveWav(const std::string& path) const;
    std::vector<unsigned char> EncodeWav() const;

    const std::string& Name() const { return name_; }
    int SampleRate() const { return SAMPLE_RATE; }
    int Channels() const { return channels_; }
    const std::vector<float>& Samples() const { return samples_; }
    // Number of sample frames (one sample per channel each).
    int64_t Frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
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

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
};

// Linear-interpolation resampling of interleaved samples; exposed for tools and tests.
std::vector<float> ResampleLinear(const std::vector<float>& samples, int channels, int fromRate, int toRate);

}  // namespace engine
