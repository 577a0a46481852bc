#pragma once
// Persistent key-value preferences (ints, floats, strings under string keys). Main thread only.
// Every value lives in memory; changes stay there until Save(), which commits them to the store in one
// transaction. The on-disk store is SQLite in WAL mode, "prefs.sqlite" in the data directory; a crash
// (even a kill during a save) loses at most the unsaved changes.
// Only a store SQLite finds damaged (or whose values fail their checksum, or an empty file) is moved
// aside ("prefs.sqlite.corrupt-<unix time>", never replacing an earlier one, logged as an error) and the
// game starts with empty preferences; every later open names the moved file in the log until it is
// moved back or dismissed. A store that cannot be written (full disk, read-only folder or mount) stays
// where it is: its values are loaded read-only and nothing is saved, which the log says.
// The data folder is locked ("prefs.lock") while a store is open: a second process gets PrefsMode::InUse.
// The lock file also marks a run in progress; after a run that did not end cleanly the next open runs
// SQLite's full integrity check instead of the quick one.
// Each key keeps the type it was last set with: reading it as another type gives the default, and
// setting it with another type replaces it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

namespace engine {

class PrefsStore;

enum class PrefsMode {
    Memory,       // UseInMemory(): no file, saves succeed (tests)
    Saving,       // a file store that saves
    ReadOnly,     // the file's values are loaded; nothing can be saved (full disk, read-only folder)
    InUse,        // another process holds the data folder; nothing loaded, nothing saved
    Unavailable,  // no store could be read or made; in memory, nothing saved
};

class Prefs {
public:
    // Opens (or creates) "prefs.sqlite" in dataDir (created when missing) and makes it the current store;
    // unsaved changes of the previous store are dropped. Returns true when the store saves (Mode() is
    // Saving); a damaged file that was moved aside and replaced by a fresh one still returns true.
    // Otherwise the reason is in the log and Mode() tells what the session has (read-only values, a
    // folder in use, or nothing).
    static bool Open(const std::string& dataDir);
    static PrefsMode Mode();
    // The earlier stores moved aside in dataDir, and dismissing them (renamed "prefs.sqlite.dismissed-*",
    // kept, no longer named at every open). Returns how many were dismissed.
    static std::vector<std::string> MovedAsideStores(const std::string& dataDir);
    static int DismissMovedAside(const std::string& dataDir);

    // Values that change for one event are committed together: while a Group lives, Save() only notes
    // that a save is wanted, and the last Group to end saves once.
    class Group {
    public:
        Group();
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
    };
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
    // (silently: Open() said why) for a store that does not save.
    static bool Save();

    // Whether the current store is a file that saves, and its path ("" when none is open).
    static bool IsPersistent();
    static std::string FilePath();
};

}  // namespace engine
