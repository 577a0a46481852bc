#pragma once
// Files in the persistent data directory (the one given by --data-dir).
// Writes go to a temporary file that is then renamed over the target, so a crash never leaves half a file.
// Names are plain file names inside the directory: a name with a path separator or ".." is refused.
#include <optional>
#include <string>

namespace engine {

class DataFiles {
public:
    static void SetDirectory(const std::string& dir);  // created when missing
    static const std::string& Directory();
    static std::string PathOf(const std::string& name);
    static bool Exists(const std::string& name);
    static std::optional<std::string> ReadAll(const std::string& name);
    static bool WriteAll(const std::string& name, const std::string& contents);
    static bool Delete(const std::string& name);
};

}  // namespace engine
