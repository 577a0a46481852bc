#pragma once
// Packaged data by path under the asset root, like "Avatars/AvatarsData" or "Texts".
// A path may name the file with or without its extension; without one the known extensions are tried
// (.json .txt .csv .svg .png .wav .ogg). Loaded data is cached for the run.
// A missing or malformed resource reads as null with an error in the log, never a crash.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// A picture: where it lives and its natural size in pixels (from the SVG's width/height or viewBox, or
// the PNG header). The SDL backend rasterises it on demand at the drawn size.
struct Sprite {
    std::string path;       // resolved file path
    std::string name;       // the resource path it was asked for
    Vec2 size;              // natural size in pixels
    bool isSvg = false;
};
using SpritePtr = std::shared_ptr<const Sprite>;

class Resources {
public:
    // Extra roots are searched after the main one (for data generated at build time, e.g. sounds).
    static void SetRoot(const std::string& root);
    static void AddRoot(const std::string& root);
    static const std::string& Root();

    // Resolved file path of a resource, or nullopt (not logged: a probe).
    static std::optional<std::string> Resolve(const std::string& path);
    static std::optional<std::string> LoadText(const std::string& path);
    static std::optional<nlohmann::json> LoadJson(const std::string& path);
    static std::optional<std::vector<unsigned char>> LoadBytes(const std::string& path);
    static SpritePtr LoadSprite(const std::string& path);
    static void ClearCache();
};

}  // namespace engine
