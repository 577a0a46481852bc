/*
 * Finds sound entries by name for two catalogues that share the same index and lookup templates.
 * Each index maps a name to a position in its list and is built on waking or at the first Get, so
 * a list changed later needs another Build.
 */
#include "audio/SoundEffects.h"

#include "engine/Log.h"

namespace Orvanta {

namespace {

// For hit, miss, hit the index holds hit at 0 and miss at 1, and the third entry only causes a
// warning.
template <class Entry>
void BuildIndex(const std::vector<Entry>& list, std::map<std::string, std::size_t, std::less<>>& index,
                const char* what) {
    index.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!index.emplace(list[i]._name, i).second)
            engine::Log::Warning(std::string(what) + "\"" + list[i]._name + "\" is listed twice; the first one is kept.");
    }
}

template <class Entry>
const Entry* Find(const std::vector<Entry>& list, const std::map<std::string, std::size_t, std::less<>>& index,
                  std::string_view id, const char* what) {
    auto it = index.find(id);
    // The size check covers a list that has become shorter since the index was built.
    if (it == index.end() || it->second >= list.size()) {
        engine::Log::Warning(std::string(what) + "\"" + std::string(id) + "\" doesn't exist.");
        return nullptr;
    }
    const Entry& entry = list[it->second];
    // The entry is still returned, so the caller must check _clip itself.
    if (!entry._clip) engine::Log::Warning(std::string(what) + "\"" + std::string(id) + "\" clip is null.");
    return &entry;
}

}  // namespace

void SoundEffects::Awake() { Build(); }

void SoundEffects::Build() {
    BuildIndex(_soundEffects, _soundEffectDictionary, "Sound effect ");
    built_ = true;
}

const SoundEffect* SoundEffects::Get(std::string_view id) {
    if (!built_) Build();  // asked before it woke (a manager in the same build)
    return Find(_soundEffects, _soundEffectDictionary, id, "Sound effect ");
}

void AudioLibrary::Awake() { Build(); }

// Starts from an empty index each time, so waking after an early Get picks up entries added in
// between.
void AudioLibrary::Build() {
    BuildIndex(_audioAssets, _audioAssetDictionary, "Audio asset ");
    built_ = true;
}

const AudioAsset* AudioLibrary::Get(std::string_view id) {
    if (!built_) Build();
    return Find(_audioAssets, _audioAssetDictionary, id, "Audio asset ");
}

}  // namespace Orvanta
