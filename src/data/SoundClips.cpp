/*
 * Keeps one process-wide pointer to the registered clips, without owning them, and draws random
 * clips from lists.
 */
#include "data/SoundClips.h"

#include "engine/Random.h"

namespace Kelvast {

namespace {
SoundClips*& Registered() {
    static SoundClips* clips = nullptr;
    return clips;
}
}  // namespace

SoundClips* SoundClips::Scene() { return Registered(); }
void SoundClips::Register(SoundClips* clips) { Registered() = clips; }
void SoundClips::Unregister(const SoundClips* clips) {
    // A registry that goes away after another has registered leaves the newer one in place.
    if (Registered() == clips) Registered() = nullptr;
}

std::string SoundClips::Pick(const std::vector<std::string>& clips) {
    if (clips.empty()) return {};
    return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

}  // namespace Kelvast
