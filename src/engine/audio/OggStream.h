#pragma once
// An OGG Vorbis decoder that hands out interleaved float frames a piece at a time, from any frame on:
// music and long sounds are decoded this way while they play instead of being held whole. It reads
// bytes held in memory, or a file piece by piece (then nothing of the file is held but the decoder's
// own state, about 190 KB while it is open).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class OggStream {
public:
    using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

    OggStream();
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // False when the bytes are not an OGG Vorbis stream of one or two channels with a known length.
    bool Open(Bytes bytes);
    // The same over a regular file (read as engine::OpenRegularFile allows); *error (when given) says
    // why the file could not be opened, and stays empty when it opened but is not such a stream.
    bool OpenFile(const std::string& path, std::string* error = nullptr);
    // Lets the decoder and the file go (Open again to read more).
    void Close();
    bool IsOpen() const { return open_; }
    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    int64_t Frames() const { return frames_; }

    // Moves to a frame (clamped to the stream); false when the stream cannot seek there.
    bool Seek(int64_t frame);
    // Decodes up to maxFrames frames into out (interleaved, Channels() floats a frame); the number
    // decoded, 0 at the end of the stream, -1 when it is damaged.
    int64_t Read(float* out, int64_t maxFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool open_ = false;
    int channels_ = 0, rate_ = 0;
    int64_t frames_ = 0;
    bool Start();
};

}  // namespace engine
