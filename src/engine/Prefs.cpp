#include "engine/Prefs.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr const char* FILE_NAME = "prefs.sqlite";
constexpr int SCHEMA_VERSION = 1;

// Stored kinds; part of the file format.
enum Kind : int { KIND_INT = 0, KIND_FLOAT = 1, KIND_STRING = 2 };

using Value = std::variant<int, float, std::string>;

// Lookups by string_view without building a std::string for every Get.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
};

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
    bool fallback = false;  // in memory only because the file store could not be used

    // Disk side; all null for the in-memory store.
    sqlite3* db = nullptr;
    Statement begin, commit, rollback, upsert, erase, clear;
    std::string path;

    ~PrefsStore() { Reset(); }

    // Back to an empty store without a file. Statements go before the connection, which SQLite
    // refuses to close while any is alive.
    void Reset() {
        for (Statement* s : {&begin, &commit, &rollback, &upsert, &erase, &clear}) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
        values.clear();
        dirty.clear();
        clearAll = false;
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

// Opens the file, checks it and reads every value. Leaves the store without a db on failure.
bool TryOpen(const std::string& path, PrefsStore& store, OpenError& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    store.db = db;
    if (rc != SQLITE_OK) return Fail(db, error, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);

    std::string mode;
    if (!Query(db, "PRAGMA journal_mode=WAL", error, [&](sqlite3_stmt* r) {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
            mode = t ? t : "";
        }))
        return false;
    if (mode != "wal") Log::Warning("[Prefs] WAL mode unavailable, using journal mode \"" + mode + "\"");
    // FULL: a committed save survives a power cut too, not only a crash of the game.
    if (!Exec(db, "PRAGMA synchronous=FULL", error)) return false;

    std::string check;
    if (!Query(db, "PRAGMA quick_check", error, [&](sqlite3_stmt* r) {
            auto t = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
            if (check.empty()) check = t ? t : "";
        }))
        return false;
    if (check != "ok") {
        error.code = SQLITE_CORRUPT;
        error.message = "integrity check: " + check;
        return false;
    }

    if (!Exec(db,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
              " WITHOUT ROWID",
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
        !Prepare(db, "DELETE FROM prefs", store.clear, error))
        return false;

    store.values.clear();
    if (!Query(db, "SELECT key, kind, value FROM prefs", error, [&](sqlite3_stmt* r) { LoadRow(store, r); }))
        return false;
    store.path = path;
    return true;
}

// Renames the store (and its WAL side files) out of the way; returns the new name or "".
std::string MoveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + std::to_string(std::time(nullptr));
    std::string target = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) return {};
    for (const char* side : {"-wal", "-shm"}) {
        std::string from = path + side;
        if (std::filesystem::exists(from, ec)) std::rename(from.c_str(), (target + side).c_str());
    }
    return target;
}

bool IsBusy(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

bool PrefsStore::Save() {
    if (!db) {
        dirty.clear();
        clearAll = false;
        // A stand-in for a file that failed to open must not report the changes as stored; the reason
        // was logged once when opening.
        return !fallback;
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

bool Prefs::Open(const std::string& dataDir) {
    // Drop the old store first so that reopening the same file never meets our own connection.
    Current() = std::make_unique<PrefsStore>();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string path = (std::filesystem::path(dataDir) / FILE_NAME).string();

    auto store = std::make_unique<PrefsStore>();
    auto fallBack = [] {
        Current()->fallback = true;
        return false;
    };
    OpenError error;
    if (!TryOpen(path, *store, error)) {
        store->Reset();
        if (IsBusy(error.code)) {
            // Another process holds the file: it is not ours to move. Run on memory for this session.
            Log::Error("[Prefs] preferences store \"" + path + "\" is busy (" + error.message +
                       "); using in-memory preferences");
            return fallBack();
        }
        std::error_code existsError;
        if (!std::filesystem::exists(path, existsError)) {
            Log::Error("[Prefs] cannot create \"" + path + "\" (" + error.message + "); using in-memory preferences");
            return fallBack();
        }
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            Log::Error("[Prefs] preferences store \"" + path + "\" is unreadable (" + error.message +
                       ") and could not be moved aside; using in-memory preferences");
            return fallBack();
        }
        Log::Error("[Prefs] preferences store \"" + path + "\" is corrupt or unreadable (" + error.message +
                   "); moved aside to \"" + aside + "\", starting with empty preferences");
        OpenError retry;
        if (!TryOpen(path, *store, retry)) {
            store->Reset();
            Log::Error("[Prefs] cannot create \"" + path + "\" (" + retry.message + "); using in-memory preferences");
            return fallBack();
        }
    }
    Current() = std::move(store);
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

bool Prefs::IsPersistent() { return Current()->db != nullptr; }
std::string Prefs::FilePath() { return Current()->path; }

}  // namespace engine
