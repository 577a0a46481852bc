#include "engine/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr const char* FILE_NAME = "prefs.sqlite";
constexpr const char* LOCK_NAME = "prefs.lock";
constexpr const char* ASIDE_INFIX = ".corrupt-";
constexpr const char* DISMISSED_INFIX = ".dismissed-";
constexpr int SCHEMA_VERSION = 1;
// Written into the lock file while a store is open; a run that ends without closing leaves it there.
constexpr const char* RUNNING_MARK = "open";

// Stored kinds; part of the file format.
enum Kind : int { KIND_INT = 0, KIND_FLOAT = 1, KIND_STRING = 2 };

using Value = std::variant<int, float, std::string>;

// Lookups by string_view without building a std::string for every Get.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
};

// A hash of one stored row. The store keeps the sum of its rows' hashes next to them, so a value changed
// on disk (a flipped bit SQLite's structure checks cannot see) is found when the store is opened.
uint64_t RowHash(std::string_view key, const Value& value) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t size) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(key.data(), key.size());
    const unsigned char kind = static_cast<unsigned char>(0xF0 | value.index());
    mix(&kind, 1);
    if (auto* i = std::get_if<int>(&value)) {
        const uint32_t v = static_cast<uint32_t>(*i);
        mix(&v, sizeof v);
    } else if (auto* f = std::get_if<float>(&value)) {
        // A NaN reads back as the quiet NaN, whatever its payload was.
        const uint32_t v = *f != *f ? 0x7fc00000u : std::bit_cast<uint32_t>(*f);
        mix(&v, sizeof v);
    } else {
        const auto& t = std::get<std::string>(value);
        mix(t.data(), t.size());
    }
    return h;
}

bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    // Floats compare by bits: -0 and 0 differ when read back, NaN equals the same NaN.
    if (auto* fa = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

// Finalises a statement when it goes out of scope.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

// The preferences of one run: every value in memory, plus the keys changed since the last save.
// The map always holds the whole current state (saved and unsaved), so reads never touch the disk.
class PrefsStore {
public:
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;
    std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty;
    bool clearAll = false;  // DeleteAll() since the last save: the table is emptied first
    PrefsMode mode = PrefsMode::Memory;
    int groupDepth = 0;        // open Prefs::Group scopes
    bool savePending = false;  // Save() was asked for inside a group

    // Disk side; all null for the in-memory store. A read-only store has a db but no write statements.
    sqlite3* db = nullptr;
    Statement begin, commit, rollback, upsert, erase, clear, sum;
    std::string path;
    int lockFd = -1;          // the data folder's lock, held while the store is open
    bool markWritten = false;  // the lock file holds the running mark of this run

    ~PrefsStore() {
        Reset();
        ReleaseLock();
    }

    // Back to an empty store without a file. Statements go before the connection, which SQLite
    // refuses to close while any is alive.
    void Reset() {
        for (Statement* s : {&begin, &commit, &rollback, &upsert, &erase, &clear, &sum}) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
        values.clear();
        dirty.clear();
        clearAll = false;
    }

    // A store closed on purpose (or at the end of the process) clears the running mark: the next open
    // takes the quick path. A killed run leaves the mark, and the next open checks the store fully.
    void ReleaseLock() {
        if (lockFd < 0) return;
        if (markWritten) {
            // Should this fail, the next open merely checks the store fully.
            [[maybe_unused]] int ignored = ::ftruncate(lockFd, 0);
        }
        ::close(lockFd);
        lockFd = -1;
    }

    uint64_t Sum() const {
        uint64_t total = 0;
        for (const auto& [key, value] : values) total += RowHash(key, value);
        return total;
    }

    void Set(std::string_view key, Value value) {
        auto it = values.find(key);
        if (it != values.end()) {
            if (SameValue(it->second, value)) return;  // nothing to write
            it->second = std::move(value);
        } else {
            values.emplace(std::string(key), std::move(value));
        }
        if (!dirty.contains(key)) dirty.emplace(key);
    }

    void Delete(std::string_view key) {
        auto it = values.find(key);
        if (it == values.end()) return;  // not in memory means not on disk either
        values.erase(it);
        if (!dirty.contains(key)) dirty.emplace(key);
    }

    void DeleteAll() {
        values.clear();
        dirty.clear();
        clearAll = true;
    }

    bool Save();
};

namespace {

std::unique_ptr<PrefsStore>& Current() {
    static std::unique_ptr<PrefsStore> store = std::make_unique<PrefsStore>();
    return store;
}

// Why opening failed, kept for the log and to tell a corrupt file from a busy one.
struct OpenError {
    int code = SQLITE_OK;
    std::string message;
};

bool Fail(sqlite3* db, OpenError& error, const std::string& what) {
    error.code = db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
    error.message = what + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    return false;
}

bool Prepare(sqlite3* db, const char* sql, Statement& out, OpenError& error) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &out.stmt, nullptr) != SQLITE_OK)
        return Fail(db, error, std::string("prepare \"") + sql + "\"");
    return true;
}

// Runs a statement that may return rows and hands each row to onRow.
template <class F>
bool Query(sqlite3* db, const char* sql, OpenError& error, F&& onRow) {
    Statement s;
    if (!Prepare(db, sql, s, error)) return false;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) onRow(s.stmt);
    if (rc != SQLITE_DONE) return Fail(db, error, sql);
    return true;
}

bool Exec(sqlite3* db, const char* sql, OpenError& error) {
    return Query(db, sql, error, [](sqlite3_stmt*) {});
}

void LoadRow(PrefsStore& store, sqlite3_stmt* row) {
    auto key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    std::string k(key ? key : "", size_t(sqlite3_column_bytes(row, 0)));
    switch (sqlite3_column_int(row, 1)) {
        case KIND_INT: {
            sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (v >= INT32_MIN && v <= INT32_MAX) store.values.emplace(std::move(k), int(v));
            break;
        }
        case KIND_FLOAT: {
            // SQLite stores a NaN as NULL. Doubles beyond the float range can only come from another
            // writer; they read as infinities rather than as undefined conversions.
            constexpr float INF = std::numeric_limits<float>::infinity();
            double d = sqlite3_column_double(row, 2);
            float v = sqlite3_column_type(row, 2) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                      : d > std::numeric_limits<float>::max()    ? INF
                      : d < -std::numeric_limits<float>::max()   ? -INF
                                                                 : float(d);
            store.values.emplace(std::move(k), v);
            break;
        }
        case KIND_STRING: {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            store.values.emplace(std::move(k), std::string(text ? text : "", size_t(sqlite3_column_bytes(row, 2))));
            break;
        }
        default: Log::Warning("[Prefs] skipping key \"" + k + "\" of an unknown kind"); break;
    }
}

// SQLite's answer that the file itself is damaged (as opposed to a disk that is full, read-only or
// failing, which says nothing about the data in the file).
bool IsDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A file: URI for a path (SQLite takes the query part for options).
std::string UriOf(const std::string& path, const char* options) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        } else {
            uri += char(c);
        }
    }
    return uri + "?" + options;
}

// How a store is opened.
enum class Access { ReadWrite, ReadOnly, Immutable };

// Opens the file, checks it and reads every value. Leaves the store without a db on failure.
// fullCheck runs SQLite's complete integrity check instead of the quick one (after a run that did not
// end cleanly); the stored sum of the rows is checked either way.
bool TryOpen(const std::string& path, PrefsStore& store, OpenError& error, Access access, bool fullCheck) {
    sqlite3* db = nullptr;
    int rc;
    if (access == Access::ReadWrite) {
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    } else {
        // Immutable reads the main file only: the last resort where not even a read-only connection can
        // set up its shared memory (a full disk, a read-only mount without the side files).
        std::string uri = UriOf(path, access == Access::ReadOnly ? "mode=ro" : "immutable=1");
        rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    store.db = db;
    if (rc != SQLITE_OK) return Fail(db, error, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);

    if (access == Access::ReadWrite) {
        // A file SQLite could only open for reading (write-protected) is not a store that saves.
        if (sqlite3_db_readonly(db, "main") == 1) {
            error.code = SQLITE_READONLY;
            error.message = "open: the file is read-only";
            return false;
        }
        std::string mode;
        if (!Query(db, "PRAGMA journal_mode=WAL", error, [&](sqlite3_stmt* r) {
                auto t = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
                mode = t ? t : "";
            }))
            return false;
        if (mode != "wal") Log::Warning("[Prefs] WAL mode unavailable, using journal mode \"" + mode + "\"");
        // FULL: a committed save survives a power cut too, not only a crash of the game.
        if (!Exec(db, "PRAGMA synchronous=FULL", error)) return false;
    }

    std::string check;
    if (!Query(db, fullCheck ? "PRAGMA integrity_check" : "PRAGMA quick_check", error, [&](sqlite3_stmt* r) {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
            if (check.empty()) check = t ? t : "";
        }))
        return false;
    if (check != "ok") {
        error.code = SQLITE_CORRUPT;
        error.message = "integrity check: " + check;
        return false;
    }

    if (access == Access::ReadWrite) {
        if (!Exec(db,
                  "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                  " WITHOUT ROWID",
                  error) ||
            !Exec(db, "CREATE TABLE IF NOT EXISTS prefs_sum (id INTEGER PRIMARY KEY CHECK (id = 1), sum INTEGER NOT NULL)",
                  error))
            return false;
        int version = 0;
        if (!Query(db, "PRAGMA user_version", error, [&](sqlite3_stmt* r) { version = sqlite3_column_int(r, 0); }))
            return false;
        if (version == 0 && !Exec(db, ("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str(), error))
            return false;

        if (!Prepare(db, "BEGIN IMMEDIATE", store.begin, error) || !Prepare(db, "COMMIT", store.commit, error) ||
            !Prepare(db, "ROLLBACK", store.rollback, error) ||
            !Prepare(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", store.upsert, error) ||
            !Prepare(db, "DELETE FROM prefs WHERE key = ?1", store.erase, error) ||
            !Prepare(db, "DELETE FROM prefs", store.clear, error) ||
            !Prepare(db, "INSERT OR REPLACE INTO prefs_sum (id, sum) VALUES (1, ?1)", store.sum, error))
            return false;
    }

    // A read-only open of a file that never had a table reads as empty.
    bool hasPrefs = false, hasSum = false;
    if (!Query(db, "SELECT name FROM sqlite_master WHERE type = 'table'", error, [&](sqlite3_stmt* r) {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
            std::string_view name = t ? t : "";
            hasPrefs |= name == "prefs";
            hasSum |= name == "prefs_sum";
        }))
        return false;
    store.values.clear();
    if (hasPrefs && !Query(db, "SELECT key, kind, value FROM prefs", error, [&](sqlite3_stmt* r) { LoadRow(store, r); }))
        return false;
    // Files written before the sum existed have no row; the next save adds it.
    std::optional<uint64_t> stored;
    if (hasSum && !Query(db, "SELECT sum FROM prefs_sum WHERE id = 1", error, [&](sqlite3_stmt* r) {
            stored = static_cast<uint64_t>(sqlite3_column_int64(r, 0));
        }))
        return false;
    if (stored && *stored != store.Sum()) {
        store.values.clear();
        error.code = SQLITE_CORRUPT;
        error.message = "the stored values do not match their checksum";
        return false;
    }
    store.path = path;
    return true;
}

// Renames from to to unless to exists; never replaces a file.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Renames the store (and its WAL side files) out of the way; returns the new name or "". An earlier
// store moved aside is never replaced.
std::string MoveAside(const std::string& path) {
    std::string base = path + ASIDE_INFIX + std::to_string(std::time(nullptr));
    std::string target;
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        if (RenameNoReplace(path, candidate)) {
            target = candidate;
            break;
        }
        if (errno != EEXIST) return {};
    }
    if (target.empty()) return {};
    std::error_code ec;
    for (const char* side : {"-wal", "-shm"}) {
        std::string from = path + side;
        if (std::filesystem::exists(from, ec) && !RenameNoReplace(from, target + side)) ::unlink(from.c_str());
    }
    return target;
}

// Makes a new, empty store under a temporary name and renames it into place, so that a kill while it is
// made never leaves a half-made (or empty) file under the store's name.
bool CreateFresh(const std::string& path, OpenError& error) {
    // Half-made stores of runs killed while making one (the folder's lock is ours: nobody else makes one).
    std::error_code ec;
    const auto dir = std::filesystem::path(path).parent_path();
    const std::string prefix = std::filesystem::path(path).filename().string() + ".new-";
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix)) ::unlink(it->path().c_str());
    std::string temp = path + ".new-" + std::to_string(::getpid());
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK;
    if (ok) sqlite3_extended_result_codes(db, 1);
    ok = ok && Exec(db,
                    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                    error) &&
         Exec(db, "CREATE TABLE prefs_sum (id INTEGER PRIMARY KEY CHECK (id = 1), sum INTEGER NOT NULL)", error) &&
         Exec(db, ("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str(), error);
    if (!ok && error.message.empty()) Fail(db, error, "create");
    sqlite3_close(db);
    if (ok && !RenameNoReplace(temp, path)) {
        error.code = SQLITE_CANTOPEN;
        error.message = std::string("rename into place: ") + std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Earlier stores moved aside in dir, oldest first.
std::vector<std::string> FindMovedAside(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    const std::string prefix = std::string(FILE_NAME) + ASIDE_INFIX;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

bool PrefsStore::Save() {
    if (groupDepth > 0) {
        savePending = true;
        return true;
    }
    if (mode != PrefsMode::Saving) {
        dirty.clear();
        clearAll = false;
        // A store that could not be opened for writing must not report the changes as stored; the
        // reason was logged once when opening.
        return mode == PrefsMode::Memory;
    }
    if (dirty.empty() && !clearAll) return true;

    auto step = [&](sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    };
    bool ok = step(begin.stmt);
    if (ok && clearAll) ok = step(clear.stmt);
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
        const std::string& key = *it;
        auto v = values.find(key);
        if (v == values.end()) {
            sqlite3_bind_text(erase.stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
            ok = step(erase.stmt);
            continue;
        }
        sqlite3_bind_text(upsert.stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (auto* i = std::get_if<int>(&v->second)) {
            sqlite3_bind_int(upsert.stmt, 2, KIND_INT);
            sqlite3_bind_int(upsert.stmt, 3, *i);
        } else if (auto* f = std::get_if<float>(&v->second)) {
            sqlite3_bind_int(upsert.stmt, 2, KIND_FLOAT);
            sqlite3_bind_double(upsert.stmt, 3, double(*f));
        } else {
            const auto& s = std::get<std::string>(v->second);
            sqlite3_bind_int(upsert.stmt, 2, KIND_STRING);
            sqlite3_bind_text(upsert.stmt, 3, s.data(), int(s.size()), SQLITE_STATIC);
        }
        ok = step(upsert.stmt);
    }
    if (ok) {
        sqlite3_bind_int64(sum.stmt, 1, static_cast<sqlite3_int64>(Sum()));
        ok = step(sum.stmt);
    }
    if (ok) ok = step(commit.stmt);
    if (!ok) {
        std::string message = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) step(rollback.stmt);
        Log::Error("[Prefs.Save] could not write \"" + path + "\": " + message + "; changes kept for the next save");
        return false;
    }
    dirty.clear();
    clearAll = false;
    return true;
}

namespace {

// Takes the data folder's lock. Exclusive for a store that saves; where the lock file cannot be opened
// for writing (a read-only folder) a shared lock on it, or none, and the store is then read-only.
// Returns the descriptor (or -1), and whether another process holds the folder.
int TakeLock(const std::string& dir, bool& exclusive, bool& inUse, bool& uncleanEnd) {
    exclusive = inUse = uncleanEnd = false;
    std::string path = (std::filesystem::path(dir) / LOCK_NAME).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    bool writable = fd >= 0;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        inUse = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    char mark[8] = {};
    ssize_t n = ::pread(fd, mark, sizeof mark - 1, 0);
    uncleanEnd = n > 0 && std::strncmp(mark, RUNNING_MARK, std::strlen(RUNNING_MARK)) == 0;
    if (writable) {
        exclusive = true;
        // A failed write (a full disk) only means that a kill of this run goes unnoticed next time.
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] ssize_t ignored = ::pwrite(fd, RUNNING_MARK, std::strlen(RUNNING_MARK), 0);
        }
    }
    return fd;
}

void NameMovedAside(const std::string& dir) {
    for (const std::string& aside : FindMovedAside(dir))
        Log::Error("[Prefs] an earlier preferences store was damaged and is kept as \"" + aside +
                   "\"; the progress in it is not in the current store (move it back over \"" "prefs.sqlite"
                   "\" with the game closed to restore it, or dismiss it)");
}

}  // namespace

bool Prefs::Open(const std::string& dataDir) {
    // Drop the old store first (and its lock) so that reopening the same folder never meets ourselves.
    Current() = std::make_unique<PrefsStore>();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string path = (std::filesystem::path(dataDir) / FILE_NAME).string();

    auto store = std::make_unique<PrefsStore>();
    bool exclusive = false, inUse = false, uncleanEnd = false;
    store->lockFd = TakeLock(dataDir, exclusive, inUse, uncleanEnd);
    store->markWritten = exclusive;
    auto without = [&](PrefsMode mode) {
        store->Reset();
        store->path.clear();
        store->mode = mode;
        Current() = std::move(store);
        NameMovedAside(dataDir);
        return false;
    };
    if (inUse) {
        Log::Error("[Prefs] the data folder \"" + dataDir +
                   "\" is in use by another copy of the game; its preferences are not opened here");
        return without(PrefsMode::InUse);
    }
    if (uncleanEnd) Log::Info("[Prefs] the last run did not end cleanly; checking \"" + path + "\" fully");

    // Falls back on reading the store without writing: its values are there, nothing is saved.
    auto readOnly = [&](const std::string& why) {
        OpenError roError;
        store->Reset();
        if (TryOpen(path, *store, roError, Access::ReadOnly, uncleanEnd) ||
            (store->Reset(), !IsDamage(roError.code) &&
                                 TryOpen(path, *store, roError, Access::Immutable, uncleanEnd))) {
            Log::Error("[Prefs] preferences store \"" + path + "\" cannot be written (" + why +
                       "); its values are loaded read-only and nothing is saved this session");
            store->mode = PrefsMode::ReadOnly;
            Current() = std::move(store);
            NameMovedAside(dataDir);
            return false;
        }
        Log::Error("[Prefs] preferences store \"" + path + "\" cannot be written (" + why + ") nor read (" +
                   roError.message + "); it is left as it is and nothing is saved this session");
        return without(PrefsMode::Unavailable);
    };

    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exclusive) {
        if (!exists) {
            Log::Error("[Prefs] cannot create \"" + path + "\" (the data folder is not writable); nothing is saved "
                       "this session");
            return without(PrefsMode::Unavailable);
        }
        return readOnly("the data folder is not writable");
    }

    OpenError error;
    bool damaged = false;
    if (exists && S_ISREG(st.st_mode) && st.st_size == 0) {
        // SQLite would take an empty file for a new store; ours are never empty (they are made whole
        // under another name), so this one lost its contents.
        damaged = true;
        error.message = "the file is empty (0 bytes)";
    } else if (!exists) {
        if (!CreateFresh(path, error)) {
            Log::Error("[Prefs] cannot create \"" + path + "\" (" + error.message + "); nothing is saved this session");
            return without(PrefsMode::Unavailable);
        }
    }
    if (!damaged && !TryOpen(path, *store, error, Access::ReadWrite, uncleanEnd)) {
        if (!IsDamage(error.code)) {
            // A full disk, a read-only file, a busy or failing device: the data may be whole. Keep it.
            return readOnly(error.message);
        }
        damaged = true;
    }
    if (damaged) {
        store->Reset();
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            Log::Error("[Prefs] preferences store \"" + path + "\" is damaged (" + error.message +
                       ") and could not be moved aside; nothing is saved this session");
            return without(PrefsMode::Unavailable);
        }
        Log::Error("[Prefs] preferences store \"" + path + "\" is damaged (" + error.message +
                   "); moved aside to \"" + aside + "\", starting with empty preferences");
        OpenError retry;
        if (!CreateFresh(path, retry) || !TryOpen(path, *store, retry, Access::ReadWrite, false)) {
            Log::Error("[Prefs] cannot create \"" + path + "\" (" + retry.message + "); nothing is saved this session");
            return without(PrefsMode::Unavailable);
        }
    }
    store->mode = PrefsMode::Saving;
    Current() = std::move(store);
    NameMovedAside(dataDir);
    return true;
}

void Prefs::UseInMemory() { Current() = std::make_unique<PrefsStore>(); }

void Prefs::Close() { Current() = std::make_unique<PrefsStore>(); }

namespace {

// The stored value of the key when it holds a T; null when it is missing or of another kind.
template <class T>
const T* Stored(std::string_view key) {
    auto& values = Current()->values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    const int* v = Stored<int>(key);
    return v ? *v : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    const float* v = Stored<float>(key);
    return v ? *v : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* v = Stored<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) { Current()->Set(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Current()->Set(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Current()->Set(key, std::string(value)); }
bool Prefs::HasKey(std::string_view key) { return Current()->values.contains(key); }
void Prefs::DeleteKey(std::string_view key) { Current()->Delete(key); }
void Prefs::DeleteAll() { Current()->DeleteAll(); }
bool Prefs::Save() { return Current()->Save(); }

bool Prefs::IsPersistent() { return Current()->mode == PrefsMode::Saving; }
std::string Prefs::FilePath() { return Current()->path; }
PrefsMode Prefs::Mode() { return Current()->mode; }

std::vector<std::string> Prefs::MovedAsideStores(const std::string& dataDir) { return FindMovedAside(dataDir); }

int Prefs::DismissMovedAside(const std::string& dataDir) {
    int dismissed = 0;
    for (const std::string& aside : FindMovedAside(dataDir)) {
        std::string target = aside;
        target.replace(target.rfind(ASIDE_INFIX), std::strlen(ASIDE_INFIX), DISMISSED_INFIX);
        if (RenameNoReplace(aside, target)) {
            ++dismissed;
            std::error_code ec;
            for (const char* side : {"-wal", "-shm"})
                if (std::filesystem::exists(aside + side, ec)) RenameNoReplace(aside + side, target + side);
        }
    }
    return dismissed;
}

Prefs::Group::Group() { ++Current()->groupDepth; }

Prefs::Group::~Group() {
    PrefsStore& store = *Current();
    if (store.groupDepth > 0 && --store.groupDepth == 0 && store.savePending) {
        store.savePending = false;
        store.Save();
    }
}

}  // namespace engine
