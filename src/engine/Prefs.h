#pragma once
// Persistent key-value preferences (ints, floats, strings under string keys).
// Changes live in memory until Save(), which commits them to the store in one transaction.
// The on-disk store is SQLite in WAL mode in the data directory; a crash loses at most unsaved changes.
// A corrupt or unreadable store is moved aside (logged as an error) and the game starts empty.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore;

class Prefs {
public:
    // Opens (or creates) "prefs.sqlite" in dataDir and makes it the current store.
    static bool Open(const std::string& dataDir);
    // A store that never touches disk; what tests use. Also the store before Open().
    static void UseInMemory();
    static void Close();  // saves nothing; drops the current store

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Commits every pending change atomically. Returns false (and logs) when the write failed;
    // the changes then stay pending for the next Save().
    static bool Save();
};

}  // namespace engine
