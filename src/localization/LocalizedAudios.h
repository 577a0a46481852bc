#pragma once
// Sound clips that differ by language: the resource "<_localizedAudiosDirectoryName>/<language>/<path>"
// for each configured key (with the defaults, "LocalizedAudios/Spanish/<path>"). All clips are loaded
// at Start and again on every language change; a clip missing in the current language is taken from
// _defaultLanguage's folder (warned), and one missing there too leaves an empty entry (an error).
// One instance lives for the whole run (a Singleton).
#include <map>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "framework/Singleton.h"
#include "localization/SystemLanguage.h"

namespace Orvanta {

class Localization;

class LocalizedAudios : public Singleton<LocalizedAudios> {
public:
    std::string _rootGameAssetsDirectoryName;                    // authoring only
    std::string _localizedAudiosDirectoryName = "LocalizedAudios";
    std::string _allowedFileExtensions = "mp3, ogg";             // authoring only
    SystemLanguage _defaultLanguage = SystemLanguage::English;
    std::vector<std::string> _keysList;
    std::vector<std::string> _pathsList;  // parallel to _keysList, without extension

    // The clip of the current language; null, with a warning, for a key that is not configured.
    engine::AudioClipPtr Get(const std::string& key) const;

    // Loads every key again in the current language.
    void LoadAll();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::AudioClipPtr LoadOne(std::size_t index, SystemLanguage current) const;

    std::map<std::string, engine::AudioClipPtr> _localizedAudiosDictionary;
    engine::Ref<Localization> listeningTo_;
    engine::SubscriptionId subscription_ = 0;
};

}  // namespace Orvanta
