#pragma once
// Packaged data by path under the asset root, like "Avatars/AvatarsData" or "Texts".
// A path may name the file with or without its extension; without one the known extensions are tried
// (.json .txt .csv .svg .png .wav .ogg, in that order). The main root is searched first, then the extra
// roots in the order they were added. A path that tries to leave its root (an absolute path or a ".."
// part) is refused. Loaded data is cached for the run (misses are not, so a file that appears later is
// found). A missing or malformed resource reads as null with an error "[Resources] ..." in the log,
// never a crash. Main thread only.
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
    // The main root defaults to $KELVAST_ASSETS when set, else the build's asset folder.
    // Changing the roots clears the cache. Extra roots are searched after the main one (for data
    // generated at build time, e.g. sounds).
    static void SetRoot(const std::string& root);
    static void AddRoot(const std::string& root);
    static const std::string& Root();
    // Back to the default root with no extra roots (tests that changed them).
    static void ResetRoots();

    // Resolved file path of a resource, or nullopt (not logged: a probe; a refused path is logged).
    static std::optional<std::string> Resolve(const std::string& path);
    // Text with a leading UTF-8 byte-order mark removed.
    static std::optional<std::string> LoadText(const std::string& path);
    static std::optional<nlohmann::json> LoadJson(const std::string& path);
    static std::optional<std::vector<unsigned char>> LoadBytes(const std::string& path);
    // SVG or PNG; anything else, a picture whose size cannot be read, a PNG with a side over 4096 pixels,
    // an SVG over MAX_SVG_FILE_BYTES or one cut short (no closing </svg>) is null, with an error.
    static SpritePtr LoadSprite(const std::string& path);
    static void ClearCache();
};

}  // namespace engine
