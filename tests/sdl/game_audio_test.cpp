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

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A match screen of 90 frames, with the log at warning level so that only problems are written. With a
// screenshot the frames run as fast as they can; without one the window paces them (90 frames at 60 a
// second: a second and a half of sound however fast the machine is).
std::string MatchRun(const std::string& exe, const TempDir& dir, bool screenshot = true) {
    return "KELVAST_LOG_ECHO=warning SDL_VIDEODRIVER=dummy " + exe + " --scene Match --frames 90" +
           (screenshot ? " --screenshot " + dir.File("shot.png") : std::string()) + " --data-dir " + dir.File("data") +
           " >" + dir.File("out.txt") + " 2>&1";
}

TEST(GameAudio, TheMatchScreenWritesSoundThroughTheDiskDriver) {
    std::string exe = Executable();
    if (exe.empty()) GTEST_SKIP() << "kelvast is not built";
    TempDir dir;
    const std::string raw = dir.File("sound.raw");
    ASSERT_EQ(Shell("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw + " " + MatchRun(exe, dir, false)), 0) << ReadAll(dir.File("out.txt"));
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
