#include "audio/AudioClips.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Orvanta {

namespace {

struct Cache {
    std::map<std::string, engine::AudioClipPtr, std::less<>> clips;
    std::set<std::string, std::less<>> reported;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

engine::AudioClipPtr AudioClips::TryLoad(const std::string& path) {
    Cache& cache = TheCache();
    if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second;
    // A probe first: a missing file is an answer here, not an error of the resource loader.
    if (path.empty()) return nullptr;
    auto file = engine::Resources::Resolve(path);
    if (!file) return nullptr;
    // Decoded when first played: a run pays only for the sounds it plays. A longer sound is a stream,
    // held decoded only while it sounds.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(*file, ec);
    engine::AudioClipPtr clip = !ec && bytes >= STREAMED_FROM_BYTES ? engine::AudioClip::StreamFile(*file, path)
                                                                   : engine::AudioClip::LoadFileLazily(*file, path);
    cache.clips.emplace(path, clip);  // misses are not kept: a file may appear later
    return clip;
}

engine::AudioClipPtr AudioClips::LoadMusic(const std::string& path) {
    Cache& cache = TheCache();
    const std::string key = "music:" + path;
    if (auto it = cache.clips.find(key); it != cache.clips.end()) return it->second;
    auto file = path.empty() ? std::nullopt : engine::Resources::Resolve(path);
    if (!file) {
        if (cache.reported.insert(path).second) engine::Log::Warning("[AudioClips] WARNING: no sound '" + path + "'");
        return nullptr;
    }
    engine::AudioClipPtr clip = engine::AudioClip::StreamFile(*file, path);
    cache.clips.emplace(key, clip);
    return clip;
}

engine::AudioClipPtr AudioClips::Load(const std::string& path) {
    engine::AudioClipPtr clip = TryLoad(path);
    if (!clip && TheCache().reported.insert(path).second)
        engine::Log::Warning("[AudioClips] WARNING: no sound '" + path + "'");
    return clip;
}

void AudioClips::ClearCache() {
    TheCache().clips.clear();
    TheCache().reported.clear();
}

}  // namespace Orvanta
