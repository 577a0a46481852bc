#pragma once
// An OGG Vorbis decoder over bytes held in memory that hands out interleaved float frames a piece at a
// time, from any frame on: music is decoded this way while it plays instead of being held whole.
#include <cstdint>
#include <memory>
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
};

}  // namespace engine
