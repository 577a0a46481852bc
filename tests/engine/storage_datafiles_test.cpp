/*
 * Checks DataFiles against a temporary directory: round trips, names that would escape it and
 * failures of the file system. The directory is static state, so the fixture points it at a folder
 * of its own and clears it afterwards. Results are judged by return values, by the captured error
 * log and by a listing that would show leftover files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/DataFiles.h"
#include "engine/Log.h"
#include "storage_temp_dir.h"

using engine::DataFiles;
using engine::LogCapture;
using engine::LogLevel;

namespace {

class DataFilesTest : public ::testing::Test {
protected:
    // The data folder is one level below the TempDir, which leaves room for a sibling file that an
    // escaping name such as ../outside would reach.
    void SetUp() override { DataFiles::SetDirectory(dir.str() + "/data"); }
    void TearDown() override { DataFiles::SetDirectory(""); }

    // Every entry of the data directory, to see stray temporary files.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.str() + "/data")) names.push_back(e.path().filename());
        // The iteration order of a directory is unspecified, so the names are sorted before they
        // are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    engine_test::TempDir dir;
};

TEST_F(DataFilesTest, WriteReadReplaceDelete) {
    EXPECT_TRUE(std::filesystem::is_directory(dir.str() + "/data")) << "directory created on SetDirectory";
    EXPECT_EQ(DataFiles::PathOf("Economy.json"), dir.str() + "/data/Economy.json");

    LogCapture log;
    EXPECT_FALSE(DataFiles::Exists("Economy.json"));
    EXPECT_EQ(DataFiles::ReadAll("Economy.json"), std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a missing file is an answer, not an error";

    // The explicit length keeps all five bytes; built from the literal alone, the string would end
    // at the zero byte after the a.
    std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(DataFiles::WriteAll("Economy.json", binary));
    EXPECT_TRUE(DataFiles::Exists("Economy.json"));
    EXPECT_EQ(DataFiles::ReadAll("Economy.json"), binary);

    ASSERT_TRUE(DataFiles::WriteAll("Economy.json", "shorter"));
    EXPECT_EQ(DataFiles::ReadAll("Economy.json"), "shorter");
    ASSERT_TRUE(DataFiles::WriteAll("Empty", ""));
    EXPECT_EQ(DataFiles::ReadAll("Empty"), "");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Economy.json", "Empty"})) << "no temporary file left";

    EXPECT_TRUE(DataFiles::Delete("Economy.json"));
    EXPECT_FALSE(DataFiles::Exists("Economy.json"));
    EXPECT_TRUE(DataFiles::Delete("Economy.json")) << "deleting what is gone succeeds";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(DataFilesTest, NamesThatLeaveTheDirectoryAreRefused) {
    dir.Write("outside", "secret");
    // The name a..b would stay inside the directory, yet it is expected to be refused like the
    // others.
    const char* names[] = {"", ".", "..", "../outside", "sub/file", "sub\\file", "a..b", "/etc/passwd"};
    for (const char* name : names) {
        LogCapture log;
        EXPECT_EQ(DataFiles::PathOf(name), "") << name;
        EXPECT_FALSE(DataFiles::Exists(name)) << name;
        EXPECT_EQ(DataFiles::ReadAll(name), std::nullopt) << name;
        EXPECT_FALSE(DataFiles::WriteAll(name, "x")) << name;
        EXPECT_FALSE(DataFiles::Delete(name)) << name;
        // Each of the five calls above logs one error, and the capture is new for each name, so
        // the count starts from zero.
        EXPECT_EQ(log.Count(LogLevel::Error), 5) << name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "[DataFiles.")) << name;
    }
    EXPECT_EQ(dir.Read("outside"), "secret");
    EXPECT_TRUE(Listing().empty());
}

TEST_F(DataFilesTest, FailuresAreLoggedAndLeaveNoTemporaryFile) {
    // A directory where the file should be: the rename cannot replace it.
    std::filesystem::create_directory(dir.str() + "/data/Taken");
    LogCapture log;
    EXPECT_FALSE(DataFiles::WriteAll("Taken", "x"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[DataFiles.WriteAll]"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Taken"}));
    EXPECT_FALSE(DataFiles::Exists("Taken")) << "a directory is not a data file";

    // The data directory vanished under us.
    std::filesystem::remove_all(dir.str() + "/data");
    // Cleared so that the next match must come from the second failing write.
    log.Clear();
    EXPECT_FALSE(DataFiles::WriteAll("Economy.json", "x"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[DataFiles.WriteAll]"));
}

TEST(DataFiles, WithoutADirectoryNothingIsWritten) {
    DataFiles::SetDirectory("");
    LogCapture log;
    EXPECT_FALSE(DataFiles::WriteAll("Economy.json", "x"));
    // A bare relative name would land in the working directory, so this rules out a fallback to
    // it.
    EXPECT_FALSE(std::filesystem::exists("Economy.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no data directory"));
}

}  // namespace
