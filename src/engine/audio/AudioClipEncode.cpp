// The OGG Vorbis encoder of clips, kept in a file of its own: only the build-time sound generator and the
// tests encode, so only they link libvorbisenc (the game decodes only).
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/FileWrite.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

#include <vorbis/vorbisenc.h>

namespace engine {

namespace {

std::string Label(const std::string& name) { return name.empty() ? std::string("<unnamed>") : name; }

}  // namespace

// Samples() runs first because channels_ is read directly below, and a lazily loaded clip has its
// real channel count only once it is decoded.
std::vector<unsigned char> AudioClip::EncodeOgg(float quality) const {
    const std::vector<float>& samples = Samples();
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels_, SAMPLE_RATE, std::clamp(quality, -0.1f, 1.f)) != 0) {
        vorbis_info_clear(&vi);
        Log::Error("[AudioClip] EncodeOgg " + Label(name_) + ": the encoder refused the format");
        // Only vi exists yet, so it alone is cleared; SaveOgg takes the empty result as failure.
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4B4C5653);  // a fixed serial number keeps the output the same on every build
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // The three header packets must lead the stream in this order. The flush after them closes
    // their page early, since Vorbis audio has to begin on a fresh page.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // A page only points into memory owned by os, so its bytes are copied out before the next call
    // on os.
    auto emit = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &page) != 0) emit();
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels_;
    constexpr int64_t BLOCK = 4096;
    // No condition here, as one extra pass must signal the end: 10000 frames give n = 4096, 4096,
    // 1808, then -2288, which submits 0.
    for (int64_t at = 0;; at += BLOCK) {
        const int64_t n = std::min(BLOCK, frames - at);
        if (n > 0) {
            // The encoder wants one array per channel, so the interleaved samples are split: frame
            // 5 of channel 1 in stereo comes from index 11.
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (int64_t i = 0; i < n; ++i)
                for (int c = 0; c < channels_; ++c)
                    buffer[c][i] = std::clamp(samples[size_t((at + i) * channels_ + c)], -1.f, 1.f);
        }
        vorbis_analysis_wrote(&vd, n > 0 ? int(n) : 0);  // 0: the end of the stream
        bool eos = false;
        // One write may complete several blocks or none, as the encoder holds samples back until
        // it has enough.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                // Gives a page only once enough packets have gathered; the rest waits in os for
                // later packets or the final flush.
                while (ogg_stream_pageout(&os, &page) != 0) {
                    emit();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n <= 0 || eos) break;
    }
    while (ogg_stream_flush(&os, &page) != 0) emit();
    // vb and vd refer to what was set up before them, so clearing runs backwards and vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

bool AudioClip::SaveOgg(const std::string& path, float quality) const {
    const auto bytes = EncodeOgg(quality);
    // Stays as the reason when encoding gave no bytes, because the write is then skipped.
    std::string why = "nothing to write";
    if (bytes.empty() ||
        !WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why)) {
        Log::Error("[AudioClip] SaveOgg " + Label(name_) + ": cannot write " + path + " (" + why + ")");
        return false;
    }
    return true;
}

}  // namespace engine
