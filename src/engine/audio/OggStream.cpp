/*
 * Decodes OGG Vorbis through libvorbisfile, which pulls its input by callbacks from an Impl
 * holding either shared bytes or a file descriptor. Both ways of opening drop the former source,
 * fill a new Impl and end in Start, which opens the decoder and checks the format. Seek and Read
 * refuse to work until that check has set open_.
 */
#include "engine/audio/OggStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "engine/FileRead.h"

namespace engine {

// The source is either bytes in memory or an open file descriptor (read with pread at pos).
struct OggStream::Impl {
    Bytes bytes;
    int fd = -1;
    int64_t size = 0;
    int64_t pos = 0;
    OggVorbis_File file{};
    // Set once ov_open_callbacks has succeeded; the destructor calls ov_clear only then.
    bool opened = false;

    static size_t ReadFn(void* out, size_t size, size_t count, void* source) {
        auto* in = static_cast<Impl*>(source);
        const size_t want = std::min<size_t>(size * count, static_cast<size_t>(std::max<int64_t>(0, in->size - in->pos)));
        size_t n = 0;
        if (in->bytes) {
            std::memcpy(out, in->bytes->data() + in->pos, want);
            n = want;
        } else {
            while (n < want) {
                // pread may return less than asked, so the loop continues from n. It ignores the
                // descriptor's own offset; pos is the only read position.
                const ssize_t got = ::pread(in->fd, static_cast<char*>(out) + n, want - n, static_cast<off_t>(in->pos + static_cast<int64_t>(n)));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;  // an error or a file cut short: the decoder sees the end
                n += static_cast<size_t>(got);
            }
        }
        in->pos += static_cast<int64_t>(n);
        // Like fread, the result counts items of the given size, not bytes.
        return size ? n / size : 0;
    }
    static int SeekFn(void* source, ogg_int64_t offset, int whence) {
        auto* in = static_cast<Impl*>(source);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? in->pos : in->size;
        const int64_t to = base + offset;
        // Landing exactly on size is allowed, because the library seeks to the end to find the
        // stream's length.
        if (to < 0 || to > in->size) return -1;
        in->pos = to;
        return 0;
    }
    static long TellFn(void* source) { return static_cast<long>(static_cast<Impl*>(source)->pos); }

    ~Impl() {
        if (opened) ov_clear(&file);
        if (fd >= 0) ::close(fd);
    }
};

OggStream::OggStream() = default;
OggStream::~OggStream() = default;

void OggStream::Close() {
    impl_.reset();
    open_ = false;
}

bool OggStream::Open(Bytes bytes) {
    Close();
    if (!bytes || bytes->empty()) return false;
    impl_ = std::make_unique<Impl>();
    // Taken before the next line moves bytes away.
    impl_->size = static_cast<int64_t>(bytes->size());
    impl_->bytes = std::move(bytes);
    return Start();
}

bool OggStream::OpenFile(const std::string& path, std::string* error) {
    Close();
    FileReadError why;
    size_t size = 0;
    const int fd = OpenRegularFile(path, MAX_BINARY_FILE_BYTES, &size, &why);
    if (fd < 0) {
        if (error) *error = why.message;
        return false;
    }
    impl_ = std::make_unique<Impl>();
    impl_->fd = fd;
    impl_->size = static_cast<int64_t>(size);
    return Start();
}

bool OggStream::Start() {
    // The null entry is the close callback: ov_clear leaves the source alone, and ~Impl closes the
    // descriptor after it.
    const ov_callbacks callbacks{Impl::ReadFn, Impl::SeekFn, nullptr, Impl::TellFn};
    if (impl_->size == 0 || ov_open_callbacks(impl_.get(), &impl_->file, nullptr, 0, callbacks) != 0) {
        Close();
        return false;
    }
    impl_->opened = true;
    const vorbis_info* info = ov_info(&impl_->file, -1);
    channels_ = info ? info->channels : 0;
    rate_ = info ? static_cast<int>(info->rate) : 0;
    // Negative when the length cannot be known, which the frames_ > 0 test below turns into a
    // refusal.
    frames_ = ov_pcm_total(&impl_->file, -1);
    open_ = (channels_ == 1 || channels_ == 2) && rate_ > 0 && frames_ > 0;
    return open_;
}

bool OggStream::Seek(int64_t frame) {
    if (!open_) return false;
    return ov_pcm_seek(&impl_->file, std::clamp<int64_t>(frame, 0, frames_)) == 0;
}

int64_t OggStream::Read(float* out, int64_t maxFrames) {
    if (!open_) return -1;
    int64_t got = 0;
    while (got < maxFrames) {
        float** pcm = nullptr;
        int section = 0;
        // One call may yield fewer frames than asked, hence the loop.
        const long n = ov_read_float(&impl_->file, &pcm, static_cast<int>(std::min<int64_t>(maxFrames - got, 4096)), &section);
        // A gap in the data is skipped and decoding goes on behind it.
        if (n == OV_HOLE) continue;
        // Frames already decoded are handed over first; -1 is returned only when the failure comes
        // before any.
        if (n < 0) return got > 0 ? got : -1;
        if (n == 0) break;
        // pcm holds one array per channel: in stereo, frame 3 of out lands in out[6] and out[7].
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels_; ++c) out[(got + i) * channels_ + c] = pcm[c][i];
        got += n;
    }
    return got;
}

}  // namespace engine
