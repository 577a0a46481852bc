/*
 * Keeps one loaded clip per configured key, so Get is a plain map look-up that loads nothing.
 * LoadAll settles which language applies and LoadOne tries the folders for one key. The
 * subscription made in Start runs LoadAll again on a language change, and OnDestroy ends it.
 */
#include "localization/LocalizedAudios.h"

#include "audio/AudioClips.h"
#include "engine/Log.h"
#include "localization/Localization.h"

namespace Orvanta {

void LocalizedAudios::Awake() {
    Singleton<LocalizedAudios>::Awake();
    // Starts from an empty map; until LoadAll has run, Get warns and returns null even for a
    // configured key.
    _localizedAudiosDictionary.clear();
}

void LocalizedAudios::Start() {
    LoadAll();
    if (Localization* loc = Localization::Instance()) {
        listeningTo_ = loc;
        subscription_ = loc->OnChangeLanguage.Subscribe([this] { LoadAll(); });
    }
}

void LocalizedAudios::OnDestroy() {
    // The subscribed lambda holds a bare this, so it must be removed before this object goes. Zero
    // means nothing was subscribed.
    if (Localization* loc = listeningTo_.Get(); loc && subscription_ != 0) loc->OnChangeLanguage.Unsubscribe(subscription_);
    listeningTo_.Reset();
    subscription_ = 0;
}

void LocalizedAudios::LoadAll() {
    const Localization* loc = Localization::Instance();
    const SystemLanguage current = loc ? loc->language() : _defaultLanguage;
    // Assigning through the index operator replaces the clip of the previous language. A failed
    // load stores null under its key, so Get then returns null without its own warning; a key
    // listed twice keeps the clip of its last position.
    for (std::size_t i = 0; i < _keysList.size(); ++i) _localizedAudiosDictionary[_keysList[i]] = LoadOne(i, current);
}

engine::AudioClipPtr LocalizedAudios::LoadOne(std::size_t index, SystemLanguage current) const {
    const std::string& key = _keysList[index];
    // A key without a path (an unfinished list) cannot name a file in any language.
    const std::string path = index < _pathsList.size() ? _pathsList[index] : std::string();
    auto at = [&](SystemLanguage language) {
        if (path.empty()) return engine::AudioClipPtr();
        return AudioClips::TryLoad(_localizedAudiosDirectoryName + "/" + std::string(LanguageName(language)) + "/" + path);
    };
    if (auto clip = at(current)) return clip;
    engine::Log::Warning("AudioClip with key \"" + key + "\" and path \"" + path + "\" does not exist in " +
                         std::string(LanguageName(current)) + ". Getting AudioClip in " +
                         std::string(LanguageName(_defaultLanguage)) + ".");
    if (auto clip = at(_defaultLanguage)) return clip;
    engine::Log::Error("AudioClip with key \"" + key + "\" was deleted. Please use 'Load Audio Paths' Editor Button.");
    return nullptr;
}

engine::AudioClipPtr LocalizedAudios::Get(const std::string& key) const {
    auto it = _localizedAudiosDictionary.find(key);
    if (it == _localizedAudiosDictionary.end()) {
        engine::Log::Warning("Localized Audio with key \"" + key + "\" not found.");
        return nullptr;
    }
    return it->second;
}

}  // namespace Orvanta
