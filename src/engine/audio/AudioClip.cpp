/*
 * Turns WAV bytes, Ogg Vorbis bytes or raw float samples into mono or stereo clips at SAMPLE_RATE,
 * and writes a clip back out as 16-bit WAV. A clip is either built with its samples in place, as
 * floats or as 16-bit values, or carries a decode function that Prepare() runs once and then
 * drops. For a file that can be streamed, that function only records channels and length, and
 * DecodeWhole() can fill in the samples later. Samples() is the common way to floats whatever the
 * clip holds. Loaders log the reason and return null when they reject their input.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "engine/Log.h"
#include "engine/audio/OggStream.h"

#include <vorbis/vorbisfile.h>

namespace engine {

namespace {

// Rates outside this range are not audio files anyone writes; a tiny rate would also let a small file
// expand into gigabytes when resampled.
constexpr int MIN_SAMPLE_RATE = 4000;
constexpr int MAX_SAMPLE_RATE = 768000;
constexpr int64_t MAX_FRAMES = int64_t{3600} * 44100;  // an hour: far beyond any clip of the game
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters:
// bytes 44 AC (hex) give 0xAC44, which is 44100.
uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const unsigned char* p) {
    // Each byte is widened before its shift; a top byte of 0x80 or more shifted by 24 as a plain
    // int would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Little-endian writer into a buffer sized up front.
struct Writer {
    // Moves past each value written. Nothing here knows where the buffer ends, so its size must
    // cover every write.
    unsigned char* p;
    void U16(uint16_t v) {
        *p++ = static_cast<unsigned char>(v & 0xFF);
        *p++ = static_cast<unsigned char>(v >> 8);
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) *p++ = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
    // The tag must have four characters; its terminating zero is not written.
    void Tag(const char* tag) {
        std::memcpy(p, tag, 4);
        p += 4;
    }
};

std::string Label(const std::string& name) { return name.empty() ? std::string("<unnamed>") : name; }

// Logs and returns null in one call, so each rejection in LoadWav is a single return statement.
AudioClipPtr Fail(const std::string& name, const std::string& why) {
    Log::Error("[AudioClip] LoadWav " + Label(name) + ": " + why);
    return nullptr;
}

}  // namespace

// Full scale is lopsided in 16 bits: -1 becomes -32768, but 1 scales to 32768 and is held at
// 32767. NaN is caught first because it would pass through the clamps, and converting it to an
// integer is undefined.
int16_t ToPcm16(float v) {
    if (!(v == v)) return 0;  // NaN
    // The factor matches the 32768 divisor used when 16-bit samples become floats, so a value that
    // goes to float and back is unchanged.
    const float scaled = std::round(std::clamp(v, -1.f, 1.f) * 32768.f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.f, 32767.f));
}

AudioClip::AudioClip(Key, std::string name, std::vector<float> samples, int channels)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels) {}

AudioClip::AudioClip(Key, std::string name, std::vector<int16_t> pcm16, int channels)
    : name_(std::move(name)), pcm_(std::move(pcm16)), channels_(channels) {}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = ToPcm16(samples[i]);
    return out;
}

// A clip held as 16-bit values gets its float copy on the first call and keeps both from then on.
// With pcm_ empty, samples_ is returned as it stands, which may be empty.
const std::vector<float>& AudioClip::Samples() const {
    PrepareWhole();
    if (!pcm_.empty()) {
        std::call_once(floatsMade_, [this] {
            samples_.resize(pcm_.size());
            for (size_t i = 0; i < pcm_.size(); ++i) samples_[i] = static_cast<float>(pcm_[i]) / 32768.f;
        });
    }
    return samples_;
}

// Only the name and the decode function are set here; the channel count is known once Prepare()
// has run.
AudioClip::AudioClip(Key, std::string name, std::function<AudioClipPtr()> decode)
    : name_(std::move(name)), decode_(std::move(decode)) {}

// The decode function captures this and writes the stream fields directly, so the clip must stay
// at the address where it was built; StreamFile constructs it in place inside a shared pointer.
AudioClip::AudioClip(Key, std::string name, std::string streamPath)
    : name_(std::move(name)), streamPath_(std::move(streamPath)) {
    const std::string path = streamPath_;
    const std::string label = name_;
    // Runs once, on first use: a file that can be played piece by piece is only probed (its header and
    // length); any other is read and decoded whole.
    decode_ = [this, path, label]() -> AudioClipPtr {
        std::string error;
        {
            OggStream probe;
            // Only a file already at SAMPLE_RATE is streamed. An Ogg file at another rate opens
            // without an error, falls through to the whole read below and is resampled there.
            if (probe.OpenFile(path, &error) && probe.Rate() == SAMPLE_RATE && probe.Frames() < MAX_FRAMES) {
                channels_ = probe.Channels();
                streamFrames_ = probe.Frames();
                streamed_ = true;
                // Null is not a failure here: it tells Prepare() there are no samples to take
                // over, and the fields it would otherwise need are already set.
                return nullptr;
            }
        }
        // A failed open that leaves the error empty is not final: the file goes on to the whole
        // read, which is how a WAV file gets through.
        if (!error.empty()) {
            Log::Error("[AudioClip] cannot open " + path + ": " + error);
            return nullptr;
        }
        auto read = ReadRegularFile(path, MAX_BINARY_FILE_BYTES);
        if (!read) {
            Log::Error("[AudioClip] cannot open " + path);
            return nullptr;
        }
        const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(read->data()), read->size());
        // Ogg pages start with this tag. Anything else goes to LoadWav, which does its own header
        // check and logs what it rejects.
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return LoadOgg(bytes, label);
        return LoadWav(bytes, label);
    };
}

// Opens nothing, so a missing file still gives a clip and the error is logged on first use.
// Without a name, "music/theme.v2.ogg" becomes "theme.v2"; a dot in first place is kept, as in
// ".ogg".
AudioClipPtr AudioClip::StreamFile(const std::string& path, std::string name) {
    if (name.empty()) {
        name = path;
        if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
        if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    }
    return std::make_shared<const AudioClip>(Key{}, std::move(name), path);
}

// Needs streamFrames_ and channels_, so Prepare() must have run first. If the file can't be read
// or decoded, the resize fills the whole length with zeros: 44100 stereo frames become 88200
// silent samples. A longer result is cut, a shorter one padded.
void AudioClip::DecodeWhole() const {
    std::call_once(wholeDecoded_, [this] {
        std::vector<int16_t> pcm;
        auto read = ReadRegularFile(streamPath_, MAX_BINARY_FILE_BYTES);
        if (!read) Log::Error("[AudioClip] cannot open " + streamPath_);
        const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(read ? read->data() : nullptr),
                                                   read ? read->size() : 0);
        if (AudioClipPtr clip = read ? LoadOgg(bytes, name_) : nullptr) {
            // The clip was made just above and is held only here, so its buffer can be moved out
            // instead of copied.
            auto& decoded = const_cast<AudioClip&>(*clip);
            pcm = decoded.pcm_.empty() ? engine::ToPcm16(decoded.samples_) : std::move(decoded.pcm_);
        }
        // Held to the length the header gave (Frames() never changes once prepared).
        pcm.resize(static_cast<size_t>(streamFrames_ * channels_), 0);
        pcm_ = std::move(pcm);
    });
}

// The work happens on the first call only. A decode that returns null is not tried again, and the
// clip keeps its empty buffers.
void AudioClip::Prepare() const {
    if (!decode_) return;  // built decoded; decode_ is only ever cleared inside the once below
    std::call_once(decoded_, [this] {
        // Moved to a local so that the function and what it captured are released when this block
        // ends.
        auto decode = std::move(decode_);
        if (AudioClipPtr clip = decode()) {
            samples_ = std::move(const_cast<AudioClip&>(*clip).samples_);
            pcm_ = std::move(const_cast<AudioClip&>(*clip).pcm_);
            channels_ = clip->channels_;
        }
        // A moved-from std::function may still hold something, so it is cleared explicitly;
        // IsDecoded() and the early return above both test it.
        decode_ = nullptr;
    });
}

// Also true after a failed decode, and for a streamed clip whose file has only been probed.
bool AudioClip::IsDecoded() const { return !decode_; }

// Works on interleaved samples and blends the two nearest input frames. Going from 22050 to 44100,
// 100 frames become 200 with a step of 0.5, so output frame 3 sits at 1.5, halfway between input
// frames 1 and 2. Rates or channels it can't use return the input unchanged.
std::vector<float> ResampleLinear(const std::vector<float>& samples, int channels, int fromRate, int toRate) {
    if (fromRate == toRate || channels <= 0 || fromRate <= 0 || toRate <= 0) return samples;
    const int64_t inFrames = static_cast<int64_t>(samples.size()) / channels;
    if (inFrames == 0) return {};
    // At least one frame is kept, so a very short sound doesn't vanish: one frame going from
    // 192000 to 44100 would round to 0.
    const int64_t outFrames =
        std::max<int64_t>(1, static_cast<int64_t>(std::llround(static_cast<double>(inFrames) * toRate / fromRate)));
    std::vector<float> out(static_cast<size_t>(outFrames * channels));
    const double step = static_cast<double>(fromRate) / toRate;
    for (int64_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        // Both indices stop at the last frame. In the 100 to 200 case, output frame 199 sits at
        // 99.5, so both are 99 and the last sample is repeated instead of reading past the end.
        const int64_t i0 = std::min<int64_t>(static_cast<int64_t>(pos), inFrames - 1);
        const int64_t i1 = std::min<int64_t>(i0 + 1, inFrames - 1);
        const float frac = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            const float a = samples[static_cast<size_t>(i0 * channels + c)];
            const float b = samples[static_cast<size_t>(i1 * channels + c)];
            out[static_cast<size_t>(i * channels + c)] = a + (b - a) * frac;
        }
    }
    return out;
}

// Takes interleaved samples. Channels are checked first because the later checks divide by them.
// No samples at all is accepted and gives an empty clip.
AudioClipPtr AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels, int sampleRate) {
    if (channels != 1 && channels != 2) {
        Log::Error("[AudioClip] FromSamples " + Label(name) + ": " + std::to_string(channels) +
                   " channels (1 or 2 supported)");
        return nullptr;
    }
    if (samples.size() % static_cast<size_t>(channels) != 0) {
        Log::Error("[AudioClip] FromSamples " + Label(name) + ": sample count is not a whole number of frames");
        return nullptr;
    }
    if (sampleRate < MIN_SAMPLE_RATE || sampleRate > MAX_SAMPLE_RATE) {
        Log::Error("[AudioClip] FromSamples " + Label(name) + ": bad sample rate " + std::to_string(sampleRate));
        return nullptr;
    }
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    // The limit is scaled to the source rate so that it bounds playing time: with SAMPLE_RATE at
    // 44100, input at 22050 may have 79380000 frames, half of MAX_FRAMES.
    if (frames > MAX_FRAMES * sampleRate / SAMPLE_RATE) {
        Log::Error("[AudioClip] FromSamples " + Label(name) + ": longer than an hour");
        return nullptr;
    }
    if (sampleRate != SAMPLE_RATE) samples = ResampleLinear(samples, channels, sampleRate, SAMPLE_RATE);
    return std::make_shared<const AudioClip>(Key{}, std::move(name), std::move(samples), channels);
}

// Walks the chunks up to the first data chunk, then checks the format as a whole before touching a
// sample. Unknown chunks are skipped. The resulting clip holds 16-bit samples, also when it had to
// be resampled as floats on the way.
AudioClipPtr AudioClip::LoadWav(std::span<const unsigned char> bytes, const std::string& name) {
    const size_t size = bytes.size();
    const unsigned char* data = bytes.data();
    if (size < 12) return Fail(name, "file too short for a RIFF header (" + std::to_string(size) + " bytes)");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return Fail(name, "not a RIFF/WAVE file");
    }
    // The RIFF size is often wrong in files written by streaming tools, so the chunk walk is bounded by
    // the real byte count; each chunk's own size is checked against it instead.
    size_t pos = 12;
    bool haveFormat = false;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint16_t blockAlign = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    // Goes on only while a full 8-byte chunk header is left, so a few stray bytes at the end are
    // ignored. It also keeps body within size, so the subtraction below can't wrap.
    while (pos + 8 <= size) {
        const unsigned char* header = data + pos;
        const uint32_t chunkSize = ReadU32(header + 4);
        const size_t body = pos + 8;
        if (chunkSize > size - body) {
            return Fail(name, "chunk '" + std::string(reinterpret_cast<const char*>(header), 4) + "' size " +
                                  std::to_string(chunkSize) + " exceeds the file");
        }
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (chunkSize < 16) return Fail(name, "format chunk too short (" + std::to_string(chunkSize) + " bytes)");
            const unsigned char* f = data + body;
            uint16_t format = ReadU16(f);
            channels = ReadU16(f + 2);
            rate = ReadU32(f + 4);
            blockAlign = ReadU16(f + 12);
            bits = ReadU16(f + 14);
            if (format == FORMAT_EXTENSIBLE) {
                // The sub-format GUID starts with the plain format code.
                if (chunkSize < 40) return Fail(name, "extensible format chunk too short");
                // The code sits at offset 24, after the 16 basic bytes, the extension size, the
                // valid bits and the channel mask; the 16-byte GUID then ends at 40, the minimum
                // checked above.
                format = ReadU16(f + 24);
            }
            if (format != FORMAT_PCM) return Fail(name, "unsupported format code " + std::to_string(format) + " (PCM only)");
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return Fail(name, "data chunk before the format chunk");
            pcm = data + body;
            pcmBytes = chunkSize;
            break;
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
        pos = body + chunkSize + (chunkSize & 1u);
    }
    if (!haveFormat) return Fail(name, "no format chunk");
    // Tests the pointer, not the length: a data chunk of zero bytes is valid and gives an empty
    // clip.
    if (pcm == nullptr) return Fail(name, "no data chunk");
    if (channels != 1 && channels != 2) {
        return Fail(name, std::to_string(channels) + " channels (mono or stereo supported)");
    }
    if (bits != 16) return Fail(name, std::to_string(bits) + "-bit samples (16-bit supported)");
    // Two bytes per channel, so 2 for mono and 4 for stereo. Passing this also proves blockAlign
    // is not zero before the divisions below.
    if (blockAlign != channels * 2) return Fail(name, "block align " + std::to_string(blockAlign) + " does not match");
    if (rate < static_cast<uint32_t>(MIN_SAMPLE_RATE) || rate > static_cast<uint32_t>(MAX_SAMPLE_RATE)) {
        return Fail(name, "bad sample rate " + std::to_string(rate));
    }
    if (pcmBytes % blockAlign != 0) {
        return Fail(name, "data size " + std::to_string(pcmBytes) + " is not a whole number of frames");
    }
    if (static_cast<int64_t>(pcmBytes / blockAlign) > MAX_FRAMES) return Fail(name, "longer than an hour");
    if (rate == static_cast<uint32_t>(SAMPLE_RATE)) {
        // Held as the file has it.
        std::vector<int16_t> held(pcmBytes / 2);
        // Read as unsigned, then taken as signed: 0xFFFF becomes -1.
        for (size_t i = 0; i < held.size(); ++i) held[i] = static_cast<int16_t>(ReadU16(pcm + 2 * i));
        return std::make_shared<const AudioClip>(Key{}, name, std::move(held), channels);
    }
    std::vector<float> samples(pcmBytes / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(static_cast<int16_t>(ReadU16(pcm + 2 * i))) / 32768.f;
    }
    AudioClipPtr clip = FromSamples(name, std::move(samples), channels, static_cast<int>(rate));
    // FromSamples has already logged the reason.
    if (!clip) return nullptr;
    return std::make_shared<const AudioClip>(Key{}, name, engine::ToPcm16(clip->samples_), channels);
}

AudioClipPtr AudioClip::LoadWavFile(const std::string& path) {
    std::string name = path;
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    FileReadError error;
    auto data = ReadRegularFile(path, MAX_BINARY_FILE_BYTES, &error);
    if (!data) {
        Log::Error("[AudioClip] LoadWavFile: cannot read " + path + ": " + error.message);
        return nullptr;
    }
    std::vector<unsigned char> bytes(data->begin(), data->end());
    return LoadWav(bytes, name);
}

// Reads nothing yet, so a missing or damaged file shows up as a log line on first use and not as a
// null result here.
AudioClipPtr AudioClip::LoadFileLazily(const std::string& path, std::string name) {
    if (name.empty()) {
        name = path;
        if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
        if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    }
    // Captures its own copies of path and name, which must happen before name is moved into the
    // clip below.
    auto decode = [path, name]() -> AudioClipPtr {
        FileReadError why;
        const std::optional<std::string> read = ReadRegularFile(path, MAX_BINARY_FILE_BYTES, &why);
        if (!read) {
            Log::Error("[AudioClip] cannot open " + path + " (" + why.message + ")");
            return nullptr;
        }
        const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(read->data()), read->size());
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return LoadOgg(bytes, name);
        return LoadWav(bytes, name);
    };
    return std::make_shared<const AudioClip>(Key{}, std::move(name), std::move(decode));
}

namespace {

// A read position over bytes owned by the caller, which must outlive the Vorbis file reading them.
// OggRead and OggSeek keep pos at or below the size, so the remaining length never wraps.
struct OggInput {
    std::span<const unsigned char> bytes;
    size_t pos = 0;
};

// Follows fread: returns whole items, not bytes, and 0 at the end of the data, which the decoder
// takes as end of stream.
size_t OggRead(void* out, size_t size, size_t count, void* source) {
    auto* in = static_cast<OggInput*>(source);
    const size_t want = size * count;
    const size_t n = std::min(want, in->bytes.size() - in->pos);
    std::memcpy(out, in->bytes.data() + in->pos, n);
    in->pos += n;
    return size ? n / size : 0;
}

// Follows fseek: 0 on success, -1 with the position untouched when the target lies outside the
// data. The exact end is a valid target.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* in = static_cast<OggInput*>(source);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(in->pos) : int64_t(in->bytes.size());
    const int64_t to = base + offset;
    if (to < 0 || to > int64_t(in->bytes.size())) return -1;
    in->pos = size_t(to);
    return 0;
}

long OggTell(void* source) { return long(static_cast<OggInput*>(source)->pos); }

}  // namespace

AudioClipPtr AudioClip::LoadOgg(std::span<const unsigned char> bytes, const std::string& name) {
    OggInput input{bytes};
    OggVorbis_File file;
    // No close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    // A failed open leaves nothing to release. After a successful one, each way out has to call
    // ov_clear.
    if (ov_open_callbacks(&input, &file, nullptr, 0, callbacks) != 0) {
        Log::Error("[AudioClip] LoadOgg " + Label(name) + ": not an OGG Vorbis stream");
        return nullptr;
    }
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    const int rate = info ? int(info->rate) : 0;
    if (channels != 1 && channels != 2) {
        ov_clear(&file);
        Log::Error("[AudioClip] LoadOgg " + Label(name) + ": " + std::to_string(channels) + " channels");
        return nullptr;
    }
    // Decoded straight to 16 bits: the whole sound is never held as floats.
    std::vector<int16_t> samples;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // The total is only a hint for reserving memory; the loop below goes by what is really
    // decoded.
    if (total > 0 && total < MAX_FRAMES) samples.reserve(size_t(total) * size_t(channels));
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns the frames per channel, at most 4096, with one array for each channel. The
        // arrays belong to the decoder, so they are interleaved into samples before the next call.
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        // A hole is a gap in the data that decoding can continue after; other negative results end
        // the load.
        if (n == OV_HOLE) continue;
        if (n < 0) {
            ov_clear(&file);
            Log::Error("[AudioClip] LoadOgg " + Label(name) + ": damaged stream");
            return nullptr;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) samples.push_back(ToPcm16(pcm[c][i]));
        // Checked after each block, so a stream with a wrong or missing length can't grow without
        // bound. At SAMPLE_RATE the part decoded so far still becomes a clip.
        if (int64_t(samples.size()) > MAX_FRAMES * channels) break;
    }
    ov_clear(&file);
    if (rate == SAMPLE_RATE) return std::make_shared<const AudioClip>(Key{}, name, std::move(samples), channels);
    std::vector<float> floats(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) floats[i] = static_cast<float>(samples[i]) / 32768.f;
    samples = {};
    AudioClipPtr clip = FromSamples(name, std::move(floats), channels, rate);
    if (!clip) return nullptr;
    return std::make_shared<const AudioClip>(Key{}, name, engine::ToPcm16(clip->samples_), channels);
}

std::vector<unsigned char> AudioClip::EncodeWav() const {
    // Fetched before channels_ is used, since a lazy clip learns its channel count while decoding.
    const std::vector<float>& samples = Samples();
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data chunk's
    // header. One second of mono at 44100 has 88200 data bytes and makes a file of 88244.
    std::vector<unsigned char> out(44 + static_cast<size_t>(dataBytes));
    Writer w{out.data()};
    w.Tag("RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 plus the data.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(FORMAT_PCM);
    w.U16(static_cast<uint16_t>(channels_));
    w.U32(SAMPLE_RATE);
    // Bytes per second: stereo at 44100 gives 176400.
    w.U32(static_cast<uint32_t>(SAMPLE_RATE * channels_ * 2));
    w.U16(static_cast<uint16_t>(channels_ * 2));
    w.U16(16);
    w.Tag("data");
    w.U32(dataBytes);
    for (float v : samples) w.U16(static_cast<uint16_t>(ToPcm16(v)));
    return out;
}

// Encodes the whole file in memory before writing. A failed write is logged and reported as false.
bool AudioClip::SaveWav(const std::string& path) const {
    const auto bytes = EncodeWav();
    std::string why;
    if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why)) {
        Log::Error("[AudioClip] SaveWav " + Label(name_) + ": cannot write " + path + " (" + why + ")");
        return false;
    }
    return true;
}

}  // namespace engine
