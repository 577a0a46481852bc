#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "storage_temp_dir.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

namespace {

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

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Prefs::Open(dir.str())); }
    void TearDown() override { Prefs::UseInMemory(); }
    bool Reopen() { return Prefs::Open(dir.str()); }
    std::string StorePath() const { return dir / "prefs.sqlite"; }

    engine_test::TempDir dir;
};

TEST_F(PrefsFile, SavedValuesSurviveAReopen) {
    EXPECT_TRUE(Prefs::IsPersistent());
    EXPECT_EQ(Prefs::FilePath(), StorePath());
    const std::string awkward = std::string("'; DROP TABLE prefs; --\0\"ü", 27);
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
    EXPECT_EQ(Prefs::GetInt("b", -1), -1);
    EXPECT_EQ(Prefs::GetFloat("b"), 2.5f);

    // DeleteAll then new values: only the new ones remain.
    Prefs::DeleteAll();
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
    EXPECT_EQ(dir.Read("blocked/notadir"), "x");
}

// A child saves whole rounds in a loop and is killed at a random moment. Every reopen must find an
// intact database whose values all come from one round, and no round the child saw committed may be lost.
TEST(PrefsCrash, KillDuringSavesNeverCorruptsOrTearsATransaction) {
    engine_test::TempDir dir;
    constexpr int KEYS = 40;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int runs = 0;
    int lastCommitted = 0;
    while (runs < 20 && std::chrono::steady_clock::now() < deadline) {
        ++runs;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            engine::Log::SetEcho(false);
            if (!Prefs::Open(dir.str())) _exit(2);
            for (int round = Prefs::GetInt("round") + 1;; ++round) {
                if (round % 7 == 0) Prefs::DeleteAll();  // some rounds rewrite everything
                for (int k = 0; k < KEYS; ++k) Prefs::SetInt("k" + std::to_string(k), round);
                Prefs::SetString("text", std::string(size_t(round % 300), 'x') + std::to_string(round));
                Prefs::SetInt("round", round);
                if (!Prefs::Save()) _exit(3);
                if (write(fds[1], &round, sizeof round) != sizeof round) _exit(4);
            }
        }
        close(fds[1]);
        // Let it commit a few rounds, then kill it somewhere in the middle of one.
        int committed = 0, value = 0, seen = 0;
        while (seen < 3 && read(fds[0], &value, sizeof value) == sizeof value) committed = value, ++seen;
        std::this_thread::sleep_for(std::chrono::microseconds(100 + (runs * 733) % 2000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(fds[0], &value, sizeof value) == sizeof value) committed = value;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        std::string check;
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
        for (int k = 0; k < KEYS; ++k) ASSERT_EQ(Prefs::GetInt("k" + std::to_string(k)), round) << "torn transaction";
        ASSERT_EQ(Prefs::GetString("text"), std::string(size_t(round % 300), 'x') + std::to_string(round));
        lastCommitted = round;
        Prefs::UseInMemory();
    }
    EXPECT_GE(runs, 3);
}

}  // namespace
