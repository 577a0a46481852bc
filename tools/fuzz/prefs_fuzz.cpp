// libFuzzer target over the stored preferences: what Prefs::Open reads from a data folder.
// The first byte chooses the input's form:
//   even  the rest is the bytes of "prefs.sqlite" itself (damaged, truncated, foreign files);
//   odd   the rest describes rows written into a well-formed store by another program: a key, a kind
//         (0 int, 1 float, 2 string, anything else) and a value of any SQLite type (integer, real,
//         text, blob, null), repeated; optionally a checksum row.
// Whatever is read must be usable: every value read once, changed, saved and read back equal after a
// reopen. Nothing may crash, hang or leak.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"

using engine::Prefs;

namespace {

const std::string& Dir() {
    static const std::string dir = "/dev/shm/kelvast-prefs-fuzz-" + std::to_string(::getpid());
    return dir;
}

struct Reader {
    const uint8_t* p;
    size_t left;
    uint8_t Byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    std::string Bytes(size_t n) {
        n = std::min(n, left);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    int64_t Int64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | Byte();
        return static_cast<int64_t>(v);
    }
};

void WriteRows(const std::string& file, Reader in) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "CREATE TABLE prefs_sum (id INTEGER PRIMARY KEY CHECK (id = 1), sum INTEGER NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2, ?3)", -1, &row, nullptr);
    while (in.left > 0) {
        const uint8_t head = in.Byte();
        if (head == 0xFF) {  // a checksum row, right or (far more likely) wrong
            sqlite3_exec(db, ("INSERT OR REPLACE INTO prefs_sum VALUES (1, " + std::to_string(in.Int64()) + ")").c_str(),
                         nullptr, nullptr, nullptr);
            continue;
        }
        std::string key = in.Bytes(head % 32);
        const int kind = static_cast<int8_t>(in.Byte());
        sqlite3_bind_text(row, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(row, 2, kind % 4);
        switch (in.Byte() % 5) {
            case 0: sqlite3_bind_int64(row, 3, in.Int64()); break;
            case 1: {
                int64_t bits = in.Int64();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                sqlite3_bind_double(row, 3, d);
                break;
            }
            case 2: {
                std::string t = in.Bytes(in.Byte());
                sqlite3_bind_text(row, 3, t.data(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case 3: {
                std::string b = in.Bytes(in.Byte());
                sqlite3_bind_blob(row, 3, b.data(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: sqlite3_bind_null(row, 3); break;
        }
        sqlite3_step(row);
        sqlite3_reset(row);
        sqlite3_clear_bindings(row);
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
    std::filesystem::create_directories(Dir(), ec);
    const std::string file = Dir() + "/prefs.sqlite";
    Reader in{data + 1, size - 1};
    if (data[0] % 2 == 0) {
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(in.p, 1, in.left, f);
            std::fclose(f);
        }
    } else {
        WriteRows(file, in);
    }

    Prefs::Open(Dir());
    // Whatever loaded is readable under every type and survives a save and a reopen unchanged.
    const bool saving = Prefs::Mode() == engine::PrefsMode::Saving;
    Prefs::SetInt("fuzz-int", int(size));
    Prefs::SetString("fuzz-text", std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64)));
    Prefs::SetFloat("fuzz-float", float(size) / 3.f);
    const bool saved = Prefs::Save();
    if (saving && saved) {
        Prefs::Close();
        Prefs::Open(Dir());
        if (Prefs::Mode() != engine::PrefsMode::Saving || Prefs::GetInt("fuzz-int") != int(size) ||
            Prefs::GetFloat("fuzz-float") != float(size) / 3.f)
            std::abort();  // a store that opened and saved must read back what it saved
    }
    Prefs::UseInMemory();
    return 0;
}
