// Reading outside files: only regular files within the caller's limit; nothing that can block or fill
// memory (a FIFO, a device, a directory, a huge file) is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "engine/FileRead.h"
#include "engine/FileWrite.h"
#include "storage_temp_dir.h"

namespace {

TEST(FileRead, OnlyRegularFilesWithinTheLimitAreRead) {
    engine_test::TempDir dir;
    dir.Write("small.json", "{\"a\": 1}");
    dir.Write("big.json", std::string(2000, 'x'));
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    struct Case {
        std::string path;
        bool read;
        bool missing;
        const char* why;
    };
    const Case cases[] = {
        {dir / "small.json", true, false, ""},
        {dir / "missing.json", false, true, "No such file"},
        {dir / "folder", false, false, "directory"},
        {dir / "pipe", false, false, "not a regular file"},  // a FIFO without a writer must not block
        {"/dev/zero", false, false, "not a regular file"},
        {dir / "big.json", false, false, "larger than the limit of 1000 bytes"},
        {"", false, true, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::FileReadError error;
        const auto start = std::chrono::steady_clock::now();
        auto text = engine::ReadRegularFile(c.path, 1000, &error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(text.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*text, "{\"a\": 1}");
        } else {
            EXPECT_EQ(error.missing, c.missing);
            EXPECT_NE(error.message.find(c.why), std::string::npos) << error.message;
        }
    }
}

// A whole file is written or the failure is reported: a full disk or a folder in the way never reads
// as saved, and a file made private is private from the start.
TEST(FileWrite, WritesEveryByteOrSaysWhyNot) {
    engine_test::TempDir dir;
    const std::string path = dir / "out.bin";
    ASSERT_TRUE(engine::WriteWholeFile(path, std::string(100000, 'a')));
    ASSERT_TRUE(engine::WriteWholeFile(path, "short"));  // truncated, not overwritten in front
    EXPECT_EQ(engine::ReadRegularFile(path, 1 << 20).value_or(""), "short");
    ASSERT_TRUE(engine::WriteWholeFile(dir / "token", "t", nullptr, 0600));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "token").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {"/dev/full", "No space left"},
        {dir / "folder", "Is a directory"},
        {dir / "none/x", "No such file"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        EXPECT_FALSE(engine::WriteWholeFile(c.path, "bytes", &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace
