/*
 * Exercises Prefs, a static key-value store that holds changes in memory until Save commits them
 * to a SQLite file, first in memory and then on disk through reopening, damage, locking and
 * process death. The disk tests typically set values, save, close, alter the folder behind the
 * store's back, then reopen and compare values, mode and log. Prefs is shared by the whole
 * process, so the fixtures put it back in memory in TearDown, and the tests of a run that dies
 * fork a child to play that run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "storage_temp_dir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

namespace {

// Switching to memory before and after each test drops whatever the shared store held, so no
// values pass between tests.
class PrefsMemory : public ::testing::Test {
protected:
    void SetUp() override { Prefs::UseInMemory(); }
    void TearDown() override { Prefs::UseInMemory(); }
};

TEST_F(PrefsMemory, GetSetHasDelete) {
    EXPECT_FALSE(Prefs::IsPersistent());
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetInt("missing", -4), -4);
    EXPECT_EQ(Prefs::GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(Prefs::GetString("missing", "def"), "def");
    EXPECT_FALSE(Prefs::HasKey("missing"));

    Prefs::SetInt("Audio", 1);
    Prefs::SetFloat("ftqjkn7Q5Xy9W4dy", 12.25f);
    Prefs::SetString("name", "Captain");
    EXPECT_TRUE(Prefs::HasKey("Audio"));
    EXPECT_EQ(Prefs::GetInt("Audio"), 1);
    EXPECT_EQ(Prefs::GetFloat("ftqjkn7Q5Xy9W4dy"), 12.25f);
    EXPECT_EQ(Prefs::GetString("name"), "Captain");

    Prefs::DeleteKey("Audio");
    Prefs::DeleteKey("never-set");
    EXPECT_FALSE(Prefs::HasKey("Audio"));
    EXPECT_EQ(Prefs::GetInt("Audio", 7), 7);
    // In memory mode chosen on purpose Save reports success, unlike the fallback after a failed
    // Open, where it returns false.
    EXPECT_TRUE(Prefs::Save());

    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("name"));
    EXPECT_FALSE(Prefs::HasKey("ftqjkn7Q5Xy9W4dy"));

    Prefs::SetInt("x", 1);
    Prefs::UseInMemory();
    EXPECT_FALSE(Prefs::HasKey("x")) << "UseInMemory starts empty";
}

TEST_F(PrefsMemory, EachKeyKeepsItsType) {
    Prefs::SetInt("i", 3);
    Prefs::SetFloat("f", 2.5f);
    Prefs::SetString("s", "7");
    // Reading as another type gives the default, never a conversion.
    EXPECT_EQ(Prefs::GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(Prefs::GetString("i", "d"), "d");
    EXPECT_EQ(Prefs::GetInt("f", -1), -1);
    EXPECT_EQ(Prefs::GetString("f", "d"), "d");
    EXPECT_EQ(Prefs::GetInt("s", -1), -1);
    EXPECT_EQ(Prefs::GetFloat("s", -1.f), -1.f);
    EXPECT_TRUE(Prefs::HasKey("s"));

    // Setting with another type replaces the value and its type.
    Prefs::SetString("i", "now text");
    EXPECT_EQ(Prefs::GetInt("i", -1), -1);
    EXPECT_EQ(Prefs::GetString("i"), "now text");
}

// TearDown runs before the destructor of dir, so Prefs has left the store by the time its folder
// is removed.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Prefs::Open(dir.str())); }
    void TearDown() override { Prefs::UseInMemory(); }
    // Opens again without a Close before it, which drops unsaved changes; tests that alter the
    // file themselves call Close first.
    bool Reopen() { return Prefs::Open(dir.str()); }
    std::string StorePath() const { return dir / "prefs.sqlite"; }

    engine_test::TempDir dir;
};

TEST_F(PrefsFile, SavedValuesSurviveAReopen) {
    EXPECT_TRUE(Prefs::IsPersistent());
    EXPECT_EQ(Prefs::FilePath(), StorePath());
    // The length counts 23 characters up to the dashes, the zero byte, the double quote and the
    // two UTF-8 bytes of the last letter: 23 + 1 + 1 + 2 = 27. Without it the string would end at
    // the zero byte and the rest would go untested.
    const std::string awkward = std::string("'; DROP TABLE prefs; --\0\"ü", 27);
    // The lowest int, written as a subtraction because 2147483648 does not fit an int before the
    // minus is applied.
    Prefs::SetInt("int", -2147483647 - 1);
    Prefs::SetFloat("float", 0.1f);
    Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Prefs::SetString("text", awkward);
    Prefs::SetString("empty", "");
    Prefs::SetInt(awkward, 5);  // keys are bound too
    ASSERT_TRUE(Prefs::Save());

    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Prefs::GetInt("int"), -2147483647 - 1);
    EXPECT_EQ(Prefs::GetFloat("float"), 0.1f);
    // NaN is unequal even to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
    EXPECT_EQ(Prefs::GetString("text"), awkward);
    EXPECT_TRUE(Prefs::HasKey("empty"));
    EXPECT_EQ(Prefs::GetInt(awkward), 5);
    EXPECT_EQ(Prefs::GetString("int", "typed"), "typed") << "the type survives the file";
}

TEST_F(PrefsFile, UnsavedChangesAreGoneAfterReopen) {
    Prefs::SetInt("kept", 1);
    Prefs::SetInt("deleted", 2);
    Prefs::SetInt("retyped", 3);
    ASSERT_TRUE(Prefs::Save());

    // One unsaved change of each kind: overwritten, added, deleted and stored with another type.
    // The reopen must undo all four.
    Prefs::SetInt("kept", 100);
    Prefs::SetInt("new", 4);
    Prefs::DeleteKey("deleted");
    Prefs::SetString("retyped", "x");
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Prefs::GetInt("kept"), 1);
    EXPECT_FALSE(Prefs::HasKey("new"));
    EXPECT_EQ(Prefs::GetInt("deleted"), 2);
    EXPECT_EQ(Prefs::GetInt("retyped"), 3);

    Prefs::DeleteAll();
    Prefs::Close();
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Prefs::GetInt("kept"), 1) << "Close saves nothing";
}

TEST_F(PrefsFile, DeletionsAndTypeChangesAreSaved) {
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    Prefs::SetInt("c", 3);
    ASSERT_TRUE(Prefs::Save());
    Prefs::DeleteKey("a");
    Prefs::SetFloat("b", 2.5f);
    ASSERT_TRUE(Prefs::Save());
    ASSERT_TRUE(Reopen());
    EXPECT_FALSE(Prefs::HasKey("a"));
    // The saved row for b must carry the new type as well as the new value, so the int read falls
    // back to its default.
    EXPECT_EQ(Prefs::GetInt("b", -1), -1);
    EXPECT_EQ(Prefs::GetFloat("b"), 2.5f);

    // DeleteAll then new values: only the new ones remain.
    Prefs::DeleteAll();
    // Clearing and setting end up in the same save, so the clear must take effect before the new
    // value is stored, or d would be lost too.
    Prefs::SetInt("d", 4);
    ASSERT_TRUE(Prefs::Save());
    ASSERT_TRUE(Reopen());
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_FALSE(Prefs::HasKey("c"));
    EXPECT_EQ(Prefs::GetInt("d"), 4);
}

TEST_F(PrefsFile, AFailedSaveKeepsTheChangesForTheNextOne) {
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());

    // Another connection holds the write lock, so the save cannot commit.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write
    // and leave the save free to commit.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Prefs::SetInt("a", 2);
    Prefs::SetInt("b", 3);
    {
        LogCapture log;
        EXPECT_FALSE(Prefs::Save());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "[Prefs.Save]"));
    }
    EXPECT_EQ(Prefs::GetInt("a"), 2) << "memory keeps the change";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Nothing is set again after the failure, so a and b can reach the file only if the failed
    // save left them pending.
    EXPECT_TRUE(Prefs::Save());
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Prefs::GetInt("a"), 2);
    EXPECT_EQ(Prefs::GetInt("b"), 3);
}

TEST_F(PrefsFile, AGarbageFileIsMovedAsideAndTheGameStartsEmpty) {
    Prefs::Close();
    const std::string garbage = "this is not a database, just bytes \x01\x02\x03" + std::string(5000, '\x7f');
    dir.Write("prefs.sqlite", garbage);
    dir.Write("prefs.sqlite-wal", "stale log");  // must not be replayed into the fresh store

    LogCapture log;
    EXPECT_TRUE(Reopen());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Prefs]"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "moved aside"));
    EXPECT_FALSE(Prefs::HasKey("anything"));

    // The old bytes are kept for inspection next to the new store.
    std::string aside;
    for (auto& e : std::filesystem::directory_iterator(dir.str())) {
        std::string name = e.path().filename();
        // A moved write-ahead log carries the same prefix, so names ending in -wal are skipped to
        // find the store itself.
        if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal")) aside = name;
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(dir.Read(aside), garbage);

    // The fresh store works.
    Prefs::SetInt("after", 1);
    ASSERT_TRUE(Prefs::Save());
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Prefs::GetInt("after"), 1);
}

TEST_F(PrefsFile, ADamagedDatabaseIsMovedAside) {
    for (int i = 0; i < 200; ++i) Prefs::SetString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    // Overwrite a page in the middle of an otherwise valid file.
    std::string bytes = dir.Read("prefs.sqlite");
    // Makes sure the overwritten range, bytes 4096 to 8191, lies well inside the file. The first
    // 4096 bytes stay intact, so the header still identifies a SQLite database and the damage has
    // to be found further in.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    for (size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = char(i * 7);
    dir.Write("prefs.sqlite", bytes);

    LogCapture log;
    EXPECT_TRUE(Reopen());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "moved aside"));
    EXPECT_FALSE(Prefs::HasKey("key0"));
}

TEST_F(PrefsFile, AnUncreatableStoreFallsBackToMemory) {
    Prefs::Close();
    std::filesystem::create_directory(dir / "blocked");
    dir.Write("blocked/notadir", "x");  // a file where the data directory should be
    LogCapture log;
    EXPECT_FALSE(Prefs::Open(dir / "blocked/notadir"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Prefs]"));
    EXPECT_FALSE(Prefs::IsPersistent());
    Prefs::SetInt("still", 1);
    EXPECT_EQ(Prefs::GetInt("still"), 1) << "the game goes on in memory";
    EXPECT_FALSE(Prefs::Save()) << "nothing was stored";
    // The failed Open must not replace or delete the file that stood in its way.
    EXPECT_EQ(dir.Read("blocked/notadir"), "x");
}

// A child saves whole rounds in a loop and is killed at a random moment. Every reopen must find an
// intact database whose values all come from one round, and no round the child saw committed may be lost.
TEST(PrefsCrash, KillDuringSavesNeverCorruptsOrTearsATransaction) {
    engine_test::TempDir dir;
    constexpr int KEYS = 40;
    // The loop ends after 20 runs or 1.5 s, whichever comes first; the last check demands that at
    // least 3 runs took place.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int runs = 0;
    // The round found in the store by the previous run; a later run must never find a lower one.
    int lastCommitted = 0;
    while (runs < 20 && std::chrono::steady_clock::now() < deadline) {
        ++runs;
        // The child sends the number of each saved round through this pipe, which tells the parent
        // what must have survived the kill.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves this branch only through _exit or the kill. Returning from the test
        // would run the destructor of dir and delete the folder the parent still uses. The codes
        // 2, 3 and 4 tell a failed open, save and report apart.
        if (child == 0) {
            close(fds[0]);
            engine::Log::SetEcho(false);
            if (!Prefs::Open(dir.str())) _exit(2);
            // Continues from the stored round, so the numbers keep rising across runs and a lost
            // commit shows as a step back.
            for (int round = Prefs::GetInt("round") + 1;; ++round) {
                if (round % 7 == 0) Prefs::DeleteAll();  // some rounds rewrite everything
                for (int k = 0; k < KEYS; ++k) Prefs::SetInt("k" + std::to_string(k), round);
                // The text grows and shrinks with the round, so the amount of data per save
                // varies: round 305 stores five x followed by 305.
                Prefs::SetString("text", std::string(size_t(round % 300), 'x') + std::to_string(round));
                Prefs::SetInt("round", round);
                if (!Prefs::Save()) _exit(3);
                // Reported after Save has returned, so a number in the pipe stands for a finished
                // commit. A kill between the two leaves the file one round ahead of the report,
                // which is why the parent checks for at least that round and not for equality.
                if (write(fds[1], &round, sizeof round) != sizeof round) _exit(4);
            }
        }
        // The parent must drop its copy of the write end, or its reads after the kill would wait
        // forever instead of reaching end of file.
        close(fds[1]);
        // Let it commit a few rounds, then kill it somewhere in the middle of one.
        int committed = 0, value = 0, seen = 0;
        while (seen < 3 && read(fds[0], &value, sizeof value) == sizeof value) committed = value, ++seen;
        // The delay differs from run to run but is repeatable: run 1 waits 100 + 733 = 833
        // microseconds, run 3 waits 100 + 2199 % 2000 = 299.
        std::this_thread::sleep_for(std::chrono::microseconds(100 + (runs * 733) % 2000));
        kill(child, SIGKILL);
        int status = 0;
        // With the child gone, the loop below drains what is left in the pipe, so committed ends
        // as the last round reported.
        waitpid(child, &status, 0);
        while (read(fds[0], &value, sizeof value) == sizeof value) committed = value;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);

        sqlite3* db = nullptr;
        // Plain SQLite looks at the file before Prefs does, because Prefs would move a damaged
        // store aside and start an empty one.
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        std::string check;
        // A sound database answers with the single row ok. Otherwise check holds the last problem
        // row, or stays empty if the statement fails, and both fail the comparison.
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** cols, char**) {
                *static_cast<std::string*>(out) = cols[0] ? cols[0] : "";
                return 0;
            },
            &check, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(check, "ok") << "run " << runs;

        LogCapture log;
        ASSERT_TRUE(Prefs::Open(dir.str()));
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        int round = Prefs::GetInt("round");
        ASSERT_GE(round, committed) << "a save the child saw succeed was lost";
        ASSERT_GE(round, lastCommitted);
        // Each round writes the same number under all keys, so one differing value means that
        // parts of two saves were mixed.
        for (int k = 0; k < KEYS; ++k) ASSERT_EQ(Prefs::GetInt("k" + std::to_string(k)), round) << "torn transaction";
        ASSERT_EQ(Prefs::GetString("text"), std::string(size_t(round % 300), 'x') + std::to_string(round));
        lastCommitted = round;
        // Leaves the folder so that the next child can open it; a store still open here would hold
        // the folder's lock.
        Prefs::UseInMemory();
    }
    EXPECT_GE(runs, 3);
}

}  // namespace

namespace {

// Reads one integer straight from the file, as another program would see it (committed values only).
std::optional<long long> OnDisk(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    // Stays empty for a missing key and equally for a file that cannot be opened or queried.
    std::optional<long long> value;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int64(s, 0);
        }
        // Reached after a failed prepare too, when s is null; finalizing a null statement does
        // nothing.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return value;
}

std::vector<std::string> MovedAside(const engine_test::TempDir& dir) {
    return Prefs::MovedAsideStores(dir.str());
}

}  // namespace

// A store that cannot be written (here its shared-memory file cannot be made, as on a full disk or a
// read-only mount) is not damaged: it stays where it is, its values are loaded, nothing is saved.
TEST_F(PrefsFile, AStoreThatCannotBeWrittenIsLoadedReadOnlyAndLeftInPlace) {
    Prefs::SetInt("coins", 125);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    const std::string before = dir.Read("prefs.sqlite");
    // A directory under the name of the write-ahead log keeps SQLite from creating that file,
    // while the main file stays readable.
    std::filesystem::create_directory(dir / "prefs.sqlite-wal");

    {
        LogCapture log;
        EXPECT_FALSE(Reopen());
        EXPECT_EQ(Prefs::Mode(), engine::PrefsMode::ReadOnly);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be written"));
        EXPECT_FALSE(log.Contains(LogLevel::Error, "moved aside"));
    }
    EXPECT_EQ(Prefs::GetInt("coins"), 125) << "the stored values are there";
    Prefs::SetInt("coins", 90);
    EXPECT_FALSE(Prefs::Save()) << "saving is off";
    EXPECT_TRUE(MovedAside(dir).empty());
    EXPECT_EQ(dir.Read("prefs.sqlite"), before) << "the file is left as it was";

    std::filesystem::remove(dir / "prefs.sqlite-wal");
    ASSERT_TRUE(Reopen());
    // The stored 125 is back, not the 90 set while saving was off, so that change lived in memory
    // only.
    EXPECT_EQ(Prefs::GetInt("coins"), 125);
}

// One copy at a time: the folder's lock keeps a second process (or a second opener) out.
TEST_F(PrefsFile, ASecondOpenerOfTheFolderIsToldItIsInUse) {
    Prefs::SetInt("matches", 25);
    ASSERT_TRUE(Prefs::Save());
    // flock belongs to the opened descriptor, not to the process, so a second open of the lock
    // file competes with Prefs just as another process would. LOCK_NB turns the wait for the lock
    // into an immediate failure.
    const int other = ::open((dir / "prefs.lock").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the open store holds the folder";

    Prefs::Close();
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "closing releases it";
    {
        LogCapture log;
        EXPECT_FALSE(Reopen());
        EXPECT_EQ(Prefs::Mode(), engine::PrefsMode::InUse);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is in use by another copy"));
    }
    // In this mode the stored values are not loaded, unlike in read-only mode.
    EXPECT_FALSE(Prefs::HasKey("matches"));
    Prefs::SetInt("matches", 20);
    EXPECT_FALSE(Prefs::Save());
    ::close(other);

    // Closing the other descriptor gave up its lock, so this open succeeds.
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Prefs::GetInt("matches"), 25) << "the other opener changed nothing";
}

// Every kind of damage is moved aside with an error, the moved file is kept as it was, named at every
// later open until it is dismissed, and never replaced by a later one.
TEST_F(PrefsFile, DamageIsMovedAsideNamedAtEveryOpenAndNeverOverwritten) {
    // A stored text that a flipped bit changes without breaking SQLite's structure.
    const std::string marker = "marker-0123456789-marker";
    auto flipInMarker = [&](std::string bytes) {
        size_t at = bytes.find(marker);
        // Index 10 of the marker is the digit 3 (0x33); flipping its lowest bit gives 2 (0x32),
        // still valid text of the same length. If the marker is not found the bytes come back
        // unchanged, and the case fails because nothing is moved aside.
        if (at != std::string::npos) bytes[at + 10] ^= 0x01;
        return bytes;
    };
    // Pairs a label for failure messages with a function that turns the bytes of a healthy store
    // into damaged ones.
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    const Case cases[] = {
        {"garbage", [](std::string) { return std::string("not a database \x01\x02") + std::string(3000, 'x'); }},
        {"empty file", [](std::string) { return std::string(); }},
        {"one bit of a value", flipInMarker},
        {"a page overwritten",
         [](std::string b) {
             for (size_t i = 4096; i < 2 * 4096 && i < b.size(); ++i) b[i] = char(i * 7);
             return b;
         }},
    };
    // The cases share one folder, so moved stores pile up: one after the first case, four after
    // the last.
    size_t asideBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen());
        // Each case starts from the empty store left by the previous one, so it is filled again
        // before being damaged.
        for (int i = 0; i < 200; ++i) Prefs::SetString("key" + std::to_string(i), std::string(60, char('a' + i % 26)));
        Prefs::SetString("text", marker);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Close();
        // Read after Close, so that no open connection can still change the file between this read
        // and the write below.
        const std::string damaged = c.damage(dir.Read("prefs.sqlite"));
        dir.Write("prefs.sqlite", damaged);
        {
            LogCapture log;
            EXPECT_TRUE(Reopen());
            EXPECT_TRUE(log.Contains(LogLevel::Error, "moved aside"));
            EXPECT_FALSE(Prefs::HasKey("text"));
        }
        auto aside = MovedAside(dir);
        ASSERT_EQ(aside.size(), asideBefore + 1) << "an earlier moved store is never replaced";
        asideBefore = aside.size();
        bool kept = false;
        // The list does not say which entry is the newest, so each one is compared with the
        // damaged bytes.
        for (const auto& a : aside) kept |= engine_test::ReadFile(a) == damaged;
        EXPECT_TRUE(kept) << "the damaged bytes are kept as they were";

        Prefs::Close();
        // A new capture, so the names logged by the open that moved the file do not count for this
        // later one.
        LogCapture later;
        ASSERT_TRUE(Reopen());
        for (const auto& a : aside) EXPECT_TRUE(later.Contains(LogLevel::Error, a)) << "named again: " << a;
        Prefs::Close();
    }
    EXPECT_EQ(Prefs::DismissMovedAside(dir.str()), int(asideBefore));
    LogCapture log;
    ASSERT_TRUE(Reopen());
    EXPECT_FALSE(log.Contains(LogLevel::Error, "kept as")) << "dismissed stores are no longer named";
    EXPECT_TRUE(MovedAside(dir).empty());
}

// Files written before the checksum existed (only the prefs table) load as they are, and save on.
TEST_F(PrefsFile, AStoreFromAnEarlierVersionLoads) {
    Prefs::Close();
    // SetUp has already created a store here; it must go so that the table below can be built from
    // nothing.
    std::filesystem::remove(StorePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
    // The second column is the type of the value: the row with 0 is read back by GetInt below and
    // the row with 2 by GetString.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                           "NOT NULL, value) WITHOUT ROWID; PRAGMA user_version=1;"
                           "INSERT INTO prefs VALUES ('dgfasf4a322dfasdf', 0, 125), ('name', 2, 'Nemo');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    LogCapture log;
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(Prefs::GetInt("dgfasf4a322dfasdf"), 125);
    EXPECT_EQ(Prefs::GetString("name"), "Nemo");
    Prefs::SetInt("dgfasf4a322dfasdf", 130);
    ASSERT_TRUE(Prefs::Save());
    ASSERT_TRUE(Reopen());
    EXPECT_EQ(Prefs::GetInt("dgfasf4a322dfasdf"), 130);
}

// A run that ends without closing the store (killed) leaves its mark: the next open checks fully.
TEST_F(PrefsFile, AfterAnUncleanEndTheStoreIsCheckedFully) {
    // Closed before the fork, so the child neither inherits an open store nor finds the folder
    // locked.
    Prefs::Close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::Log::SetEcho(false);
        _exit(Prefs::Open(dir.str()) ? 0 : 1);  // no destructors: as if killed
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit code 0 means the child did open the store; otherwise there would be no unclean end to
    // detect.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        LogCapture log;
        ASSERT_TRUE(Reopen());
        EXPECT_TRUE(log.Contains(LogLevel::Info, "did not end cleanly"));
    }
    // The second half repeats the open after a proper Close, which must remove the mark.
    Prefs::Close();
    LogCapture log;
    ASSERT_TRUE(Reopen());
    EXPECT_FALSE(log.Contains(LogLevel::Info, "did not end cleanly")) << "a clean close keeps the quick path";
}

// Changes of one event are one commit: nothing reaches the file until the last group ends.
TEST_F(PrefsFile, AGroupCommitsOnceAtItsEnd) {
    {
        Prefs::Group outer;
        Prefs::SetInt("played", 1);
        // Inside a group Save returns true although the commit is still to come.
        EXPECT_TRUE(Prefs::Save());
        {
            Prefs::Group inner;
            Prefs::SetInt("won", 1);
            Prefs::Save();
        }
        // The inner group has ended by now but the outer one is open, so its Save and its end must
        // both have left the file alone.
        EXPECT_EQ(OnDisk(StorePath(), "played"), std::nullopt) << "not committed inside the group";
    }
    // The end of the outer group commits both values without a further Save.
    EXPECT_EQ(OnDisk(StorePath(), "played"), 1);
    EXPECT_EQ(OnDisk(StorePath(), "won"), 1);
}
