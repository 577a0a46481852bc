#pragma once
// A sound held in memory: interleaved samples at the engine's one sample rate (44100 Hz), mono or
// stereo. A clip built from samples holds them as floats; one read from a file (WAV, OGG) holds them as
// 16-bit integers, the precision its file had, at half the memory. Samples() reads floats either way.
// Clips are immutable once built and shared between voices (and the audio thread) by pointer.
// Reading and writing 16-bit PCM WAV lives here too; a malformed file reads as null with an error in
// the log ("[AudioClip] ..."), never a crash.
#include <algorithm>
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
    // A clip played as a stream (music, long sounds): on first use only the file's header is read, and
    // while a voice or a one-shot plays it the mixer reads and decodes the file a piece at a time ahead
    // of the sound device, so neither its sound nor its file is held whole. An OGG Vorbis file at
    // 44100 Hz streams; any other file is decoded whole as by LoadFileLazily.
    static AudioClipPtr StreamFile(const std::string& path, std::string name = "");
    // Decodes OGG Vorbis bytes (mono or stereo, any rate). Null (logged) when they are not.
    static AudioClipPtr LoadOgg(std::span<const unsigned char> bytes, const std::string& name = "");
    // Encodes the clip as OGG Vorbis (variable bit rate, quality -0.1 to 1). Empty (logged) on failure.
    std::vector<unsigned char> EncodeOgg(float quality = 0.3f) const;
    bool SaveOgg(const std::string& path, float quality = 0.3f) const;

    // Decodes a lazily loaded clip now (no-op otherwise). Thread-safe; the mixer calls it before it
    // hands the clip to the audio thread.
    void Prepare() const;
    // Prepare(), and a stream decoded whole too (kept while the clip lives: for tools and tests, and for
    // a voice whose stream cannot be opened after all).
    void PrepareWhole() const {
        Prepare();
        if (streamed_) DecodeWhole();
    }
    // The decoded sound as it is held, for the audio thread: neither decodes nor allocates. One of the
    // two is set on a prepared clip with sound (16-bit for clips read from files); both are null for a
    // stream not decoded whole and for an empty clip.
    struct Held {
        const float* floats = nullptr;
        const int16_t* pcm16 = nullptr;
    };
    Held HeldSamples() const {
        if (!pcm_.empty()) return {nullptr, pcm_.data()};
        return {samples_.empty() ? nullptr : samples_.data(), nullptr};
    }
    bool IsDecoded() const;
    // Prepared as a stream: Frames() and Channels() come from its file's header, the mixer reads the
    // file while it plays, and Samples() decodes it whole only if something asks for that.
    bool IsStreamed() const {
        Prepare();
        return streamed_;
    }
    // The file of a clip made by StreamFile (empty for other clips).
    const std::string& StreamPath() const { return streamPath_; }
    // Sample frames held decoded in memory (0 for a stream that nothing decoded whole).
    int64_t HeldFrames() const {
        return static_cast<int64_t>(std::max(samples_.size(), pcm_.size())) / channels_;
    }
    // Bytes of decoded sound held in memory.
    size_t HeldBytes() const { return samples_.size() * sizeof(float) + pcm_.size() * sizeof(int16_t); }

    // 16-bit PCM WAV; samples are clamped to [-1, 1]. False (logged) when the file cannot be written.
    bool SaveWav(const std::string& path) const;
    std::vector<unsigned char> EncodeWav() const;

    const std::string& Name() const { return name_; }
    int SampleRate() const { return SAMPLE_RATE; }
    int Channels() const {
        Prepare();
        return channels_;
    }
    // The samples as floats. A clip read from a file makes (and keeps) a float copy on the first call:
    // for tools and tests; playback reads HeldSamples().
    const std::vector<float>& Samples() const;
    // Number of sample frames (one sample per channel each).
    int64_t Frames() const {
        Prepare();
        if (streamed_) return streamFrames_;
        return static_cast<int64_t>(pcm_.empty() ? samples_.size() : pcm_.size()) / channels_;
    }
    // Length in seconds.
    float Length() const { return static_cast<float>(static_cast<double>(Frames()) / SAMPLE_RATE); }

    // Sample of one channel at an integer frame; a mono clip answers the same for both channels.
    float At(int64_t frame, int channel) const {
        const size_t i = static_cast<size_t>(frame * channels_ + (channels_ == 2 ? channel : 0));
        return pcm_.empty() ? samples_[i] : static_cast<float>(pcm_[i]) / 32768.f;
    }

private:
    struct Key {};

public:
    // Built only through FromSamples / LoadWav, which check their input.
    AudioClip(Key, std::string name, std::vector<float> samples, int channels);
    AudioClip(Key, std::string name, std::vector<int16_t> pcm16, int channels);
    AudioClip(Key, std::string name, std::function<AudioClipPtr()> decode);
    AudioClip(Key, std::string name, std::string streamPath);

private:
    std::string name_;
    // Filled once: at construction, or by the first Prepare() of a lazily loaded clip.
    mutable std::vector<float> samples_;
    mutable std::vector<int16_t> pcm_;  // the sound of a clip read from a file (then samples_ is empty)
    mutable std::once_flag floatsMade_;  // samples_ made from pcm_ for Samples()
    mutable int channels_ = 1;
    mutable std::function<AudioClipPtr()> decode_;
    mutable std::once_flag decoded_;
    // A stream: its file, then (once prepared) whether it streams and its length.
    std::string streamPath_;
    mutable bool streamed_ = false;
    mutable int64_t streamFrames_ = 0;
    mutable std::once_flag wholeDecoded_;
    void DecodeWhole() const;
};

// 16-bit samples of floats (clamped to [-1, 1], rounded; NaN is 0).
int16_t ToPcm16(float sample);
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);

// Linear-interpolation resampling of interleaved samples; exposed for tools and tests.
std::vector<float> ResampleLinear(const std::vector<float>& samples, int channels, int fromRate, int toRate);

}  // namespace engine
