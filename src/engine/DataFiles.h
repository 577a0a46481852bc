#pragma once
// Files in the persistent data directory (the one given by --data-dir).
// Writes go to a temporary file in the same directory that is flushed to disk and then renamed over the
// target, so a crash leaves either the old file or the new one, never half a file.
// Names are plain file names inside the directory: an empty name, a name with a path separator or one
// containing ".." is refused with an error in the log. Until SetDirectory() is called every operation
// fails with an error (nothing is written to an unexpected place).
#include <optional>
#include <string>

namespace engine {

class DataFiles {
public:
    static void SetDirectory(const std::string& dir);  // created when missing
    static const std::string& Directory();
    // The full path of a name, or "" (logged) when the name is refused or no directory is set.
    static std::string PathOf(const std::string& name);
    static bool Exists(const std::string& name);
    // The whole contents; nullopt when the file does not exist (not logged) or cannot be read (logged):
    // only regular files up to MAX_TEXT_FILE_BYTES are read (engine/FileRead.h).
    static std::optional<std::string> ReadAll(const std::string& name);
    static bool WriteAll(const std::string& name, const std::string& contents);
    // True when the file is gone afterwards (also when it never existed).
    static bool Delete(const std::string& name);
};

}  // namespace engine
