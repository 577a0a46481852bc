#pragma once
// Persistent key-value preferences (ints, floats, strings under string keys). Main thread only.
// Every value lives in memory; changes stay there until Save(), which commits them to the store in one
// transaction. The on-disk store is SQLite in WAL mode, "prefs.sqlite" in the data directory; a crash
// (even a kill during a save) loses at most the unsaved changes.
// A corrupt or unreadable store is moved aside ("prefs.sqlite.corrupt-<unix time>", logged as an error)
// and the game starts with empty preferences.
// Each key keeps the type it was last set with: reading it as another type gives the default, and
// setting it with another type replaces it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore;

class Prefs {
public:
    // Opens (or creates) "prefs.sqlite" in dataDir (created when missing) and makes it the current store;
    // unsaved changes of the previous store are dropped. Returns false when no file store could be used
    // (the store is then in memory for this run, with the reason in the log); a corrupt file that was
    // moved aside and replaced by a fresh one still returns true.
    static bool Open(const std::string& dataDir);
    // A fresh, empty store that never touches disk; what tests use. Also the store before Open().
    static void UseInMemory();
    static void Close();  // saves nothing; drops the current store (an empty in-memory one follows)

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
    // the changes then stay pending for the next Save(). True for the store of UseInMemory(); false
    // (silently) for the in-memory stand-in of a file store that Open() could not use.
    static bool Save();

    // Whether the current store is a file, and its path ("" in memory).
    static bool IsPersistent();
    static std::string FilePath();
};

}  // namespace engine
