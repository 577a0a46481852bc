#pragma once
// Sound clips by resource path ("Sounds/missClip"): OGG Vorbis or WAV files under the asset roots,
// decoded on first use and kept for the run. A path that names no sound reads as null, logged once per path.
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

namespace Orvanta {

class AudioClips {
public:
    // Sound files of at least this size (about half a second of the game's sounds) are loaded as
    // streams (engine::AudioClip::StreamFile): held decoded only while they sound (a one-shot of up to
    // a second decoded whole when played, a longer one or one on a source of its own a piece at a time).
    // Smaller ones, the taps and clicks played all the time, are decoded whole when first played and kept.
    static constexpr uintmax_t STREAMED_FROM_BYTES = 6 * 1024;
    // The clip, or null with the warning "[AudioClips] WARNING: no sound '<path>'" (once per path).
    static engine::AudioClipPtr Load(const std::string& path);
    // The same without the warning: for callers that look in several places.
    static engine::AudioClipPtr TryLoad(const std::string& path);
    // A music track: streamed while it plays instead of decoded whole (kept for the run like the
    // others, under its own entry). Null with the same warning when there is no such sound.
    static engine::AudioClipPtr LoadMusic(const std::string& path);
    // Forgets the decoded clips (tests that change the asset roots).
    static void ClearCache();
};

}  // namespace Orvanta
