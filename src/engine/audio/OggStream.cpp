#include "engine/audio/OggStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

namespace engine {

struct OggStream::Impl {
    Bytes bytes;
    size_t pos = 0;
    OggVorbis_File file{};
    bool opened = false;

    static size_t ReadFn(void* out, size_t size, size_t count, void* source) {
        auto* in = static_cast<Impl*>(source);
        const size_t n = std::min(size * count, in->bytes->size() - in->pos);
        std::memcpy(out, in->bytes->data() + in->pos, n);
        in->pos += n;
        return size ? n / size : 0;
    }
    static int SeekFn(void* source, ogg_int64_t offset, int whence) {
        auto* in = static_cast<Impl*>(source);
        const int64_t size = static_cast<int64_t>(in->bytes->size());
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(in->pos) : size;
        const int64_t to = base + offset;
        if (to < 0 || to > size) return -1;
        in->pos = static_cast<size_t>(to);
        return 0;
    }
    static long TellFn(void* source) { return static_cast<long>(static_cast<Impl*>(source)->pos); }

    ~Impl() {
        if (opened) ov_clear(&file);
    }
};

OggStream::OggStream() : impl_(std::make_unique<Impl>()) {}
OggStream::~OggStream() = default;

bool OggStream::Open(Bytes bytes) {
    impl_ = std::make_unique<Impl>();
    open_ = false;
    if (!bytes || bytes->empty()) return false;
    impl_->bytes = std::move(bytes);
    const ov_callbacks callbacks{Impl::ReadFn, Impl::SeekFn, nullptr, Impl::TellFn};
    if (ov_open_callbacks(impl_.get(), &impl_->file, nullptr, 0, callbacks) != 0) return false;
    impl_->opened = true;
    const vorbis_info* info = ov_info(&impl_->file, -1);
    channels_ = info ? info->channels : 0;
    rate_ = info ? static_cast<int>(info->rate) : 0;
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
        const long n = ov_read_float(&impl_->file, &pcm, static_cast<int>(std::min<int64_t>(maxFrames - got, 4096)), &section);
        if (n == OV_HOLE) continue;
        if (n < 0) return got > 0 ? got : -1;
        if (n == 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels_; ++c) out[(got + i) * channels_ + c] = pcm[c][i];
        got += n;
    }
    return got;
}

}  // namespace engine
