#pragma once
// Catalogues of sounds by name: SoundEffects (what AudioManager plays by name) and AudioLibrary (the
// same shape with a mixer group). Names are unique: the map is built from the list when the component
// is created, and a repeated name keeps its first entry with a warning.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace Orvanta {

struct SoundOptions {
    float _volume = 1;
    std::pair<float, float> _pitchRange{1.f, 1.f};  // (minimum, maximum)
};

struct SoundEffect {
    std::string _name;
    engine::AudioClipPtr _clip;
    SoundOptions _soundOptions;
};

using AudioOptions = SoundOptions;

struct AudioAsset {
    std::string _name;
    engine::AudioClipPtr _clip;
    std::string _mixer;  // mixer group
    AudioOptions _soundOptions;
};

class SoundEffects : public engine::Component {
public:
    std::vector<SoundEffect> _soundEffects;

    // The effect, or null with the warning: Sound effect "<id>" doesn't exist. An effect without a clip
    // is returned with the warning: Sound effect "<id>" clip is null.
    const SoundEffect* Get(std::string_view id);

protected:
    void Awake() override;

private:
    void Build();
    std::map<std::string, std::size_t, std::less<>> _soundEffectDictionary;
    bool built_ = false;
};

class AudioLibrary : public engine::Component {
public:
    std::vector<AudioAsset> _audioAssets;

    // As SoundEffects::Get, with "Audio asset " in the warnings.
    const AudioAsset* Get(std::string_view id);

protected:
    void Awake() override;

private:
    void Build();
    std::map<std::string, std::size_t, std::less<>> _audioAssetDictionary;
    bool built_ = false;
};

}  // namespace Orvanta
