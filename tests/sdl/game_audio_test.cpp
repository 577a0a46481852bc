// The game executable's sound: a short run of the match screen writes audible output through SDL's disk
// driver, and a machine without a usable sound driver runs the same screen silently, without an error.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "SdlTestUtil.h"

using namespace sdltest;

namespace {

std::string Executable() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return {};
    self[n] = 0;
    auto path = std::filesystem::path(self).parent_path().parent_path() / "kelvast";
    return std::filesystem::exists(path) ? path.string() : std::string();
}

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A match screen of 90 frames, with the log at warning level so that only problems are written.
std::string MatchRun(const std::string& exe, const TempDir& dir) {
    return "KELVAST_LOG_ECHO=warning SDL_VIDEODRIVER=dummy " + exe + " --scene Match --frames 90 --screenshot " +
           dir.File("shot.png") + " --data-dir " + dir.File("data") + " >" + dir.File("out.txt") + " 2>&1";
}

TEST(GameAudio, TheMatchScreenWritesSoundThroughTheDiskDriver) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    const std::string raw = dir.File("sound.raw");
    ASSERT_EQ(Shell("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw + " " + MatchRun(exe, dir)), 0) << ReadAll(dir.File("out.txt"));
    const std::string bytes = ReadAll(raw);
    ASSERT_GT(bytes.size(), 4096u) << "the disk driver wrote next to nothing";
    // Silence is all zero bytes in every sample format; the match music is far from it.
    size_t nonZero = 0;
    for (char b : bytes) nonZero += b != 0;
    EXPECT_GT(nonZero, bytes.size() / 4) << nonZero << " of " << bytes.size() << " bytes are not silence";
    EXPECT_EQ(ReadAll(dir.File("out.txt")).find("ERROR"), std::string::npos) << ReadAll(dir.File("out.txt"));
}

TEST(GameAudio, WithoutASoundDriverTheGameRunsSilentlyAndExitsCleanly) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    EXPECT_EQ(Shell("SDL_AUDIODRIVER=no_such_sound_driver " + MatchRun(exe, dir)), 0) << ReadAll(dir.File("out.txt"));
    EXPECT_EQ(ReadAll(dir.File("out.txt")).find("ERROR"), std::string::npos) << ReadAll(dir.File("out.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("shot.png")));
}

}  // namespace
