// Checks the sound set that tools/soundgen writes at build time: every clip the game names is there,
// loads, is audible and unclipped, has a sane length, and a few of them have the shape they should.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The folder of generated assets: the environment wins, then what the build said.
std::string GeneratedSounds() {
    if (const char* env = std::getenv("KELVAST_GENERATED_ASSETS"); env && *env) return (fs::path(env) / "Sounds").string();
#ifdef KELVAST_GENERATED_ASSET_DIR
    return (fs::path(KELVAST_GENERATED_ASSET_DIR) / "Sounds").string();
#else
    return {};
#endif
}

struct Expected {
    const char* name;
    float minSeconds, maxSeconds;
};

// Every clip the game plays or holds, with the length it should roughly have.
const std::vector<Expected>& ExpectedClips() {
    static const std::vector<Expected> clips = {
        {"buttonClip", 0.05f, 0.4f},        {"tapClip", 0.03f, 0.3f},
        {"OpenPopUpClip", 0.1f, 0.8f},      {"ClosePopUpClip", 0.1f, 0.8f},
        {"selectAvatarClip", 0.2f, 1.2f},   {"alertClip", 0.4f, 2.f},
        {"AddPowerUpClip", 0.3f, 1.5f},     {"powerUpMarkClip", 0.2f, 1.2f},
        {"coinClip", 0.15f, 0.8f},          {"spendCoinsClip", 0.5f, 2.f},
        {"buyCoinsClip", 0.6f, 2.5f},       {"starClip", 0.3f, 1.5f},
        {"zoomInClip", 0.6f, 2.5f},         {"missClip", 0.5f, 2.f},
        {"explosionClip0", 0.8f, 3.f},      {"explosionClip1", 0.8f, 3.f},
        {"explosionClip2", 0.8f, 3.f},      {"longExplosionClip", 3.f, 8.f},
        {"fireClip", 0.5f, 2.5f},           {"atomicExplosioClip", 3.f, 9.f},
        {"atomicFallingClip", 1.5f, 2.6f},  {"attackOrderClip0", 0.4f, 2.f},
        {"attackOrderClip1", 0.4f, 2.f},    {"attackOrderClip2", 0.4f, 2.f},
        {"AttackSeagullClip", 1.f, 4.f},    {"AttackDroneClip", 1.5f, 5.f},
        {"AttackPlaneClip", 1.5f, 5.f},     {"AttackJetClip", 1.5f, 5.f},
        {"winClip", 1.f, 5.f},              {"loseClip", 1.f, 5.f},
        {"powerUpMusicClip", 1.f, 5.f},     {"splashIntroClip", 0.8f, 3.f},
        {"menuMusicClip", 16.f, 30.f},      {"gameMusicClip", 16.f, 30.f},
    };
    return clips;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Zero crossings per second: a rough pitch of a dominant tone.
double CrossingRate(const std::vector<float>& s, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings * 44100.0 / static_cast<double>(to - from);
}

// Share of the signal's energy above roughly 4 kHz (what a one-pole low-pass removes).
double HighShare(const std::vector<float>& s, size_t from, size_t to) {
    const float a = 1.f - std::exp(-2.f * 3.14159265f * 4000.f / 44100.f);
    float low = 0;
    double all = 0, high = 0;
    for (size_t i = from; i < to; ++i) {
        low += a * (s[i] - low);
        all += static_cast<double>(s[i]) * s[i];
        high += static_cast<double>(s[i] - low) * (s[i] - low);
    }
    return all > 0 ? high / all : 0;
}

class SoundSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = GeneratedSounds();
        if (dir_.empty()) GTEST_SKIP() << "no generated asset folder configured";
        ASSERT_TRUE(fs::is_directory(dir_)) << dir_ << " is missing: build the kelvast_sounds target";
    }
    AudioClipPtr Load(const std::string& name) {
        std::ifstream in(fs::path(dir_) / (name + ".ogg"), std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return AudioClip::LoadOgg(bytes, name);
    }
    static size_t At(double seconds) { return static_cast<size_t>(seconds * 44100); }
    std::string dir_;
};

}  // namespace

TEST_F(SoundSetTest, EveryClipLoadsIsAudibleUnclippedAndOfSaneLength) {
    LogCapture capture;
    uintmax_t totalBytes = 0;
    for (const auto& e : ExpectedClips()) {
        SCOPED_TRACE(e.name);
        const fs::path file = fs::path(dir_) / (std::string(e.name) + ".ogg");
        ASSERT_TRUE(fs::exists(file));
        totalBytes += fs::file_size(file);
        auto clip = Load(e.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_GE(clip->Length(), e.minSeconds);
        EXPECT_LE(clip->Length(), e.maxSeconds);
        const auto& s = clip->Samples();
        EXPECT_GT(Peak(s), 0.3f);
        EXPECT_LT(Peak(s), 0.99f);  // headroom: nothing sits at full scale
        EXPECT_GT(Rms(s), 0.02f);
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_LT(totalBytes, 2u * 1000 * 1000);  // compressed: the whole set ships in under 2 MB

    // The manifest, written last by the generator, lists exactly this set.
    std::ifstream manifest(fs::path(dir_) / "manifest.txt");
    std::map<std::string, int> listed;
    for (std::string line; std::getline(manifest, line);) ++listed[line];
    EXPECT_EQ(listed.size(), ExpectedClips().size());
    for (const auto& e : ExpectedClips()) EXPECT_EQ(listed[e.name], 1) << e.name;
}

TEST_F(SoundSetTest, MusicLoopsRunOnWithoutASeam) {
    for (const char* name : {"menuMusicClip", "gameMusicClip"}) {
        SCOPED_TRACE(name);
        auto clip = Load(name);
        ASSERT_TRUE(clip);
        const auto& s = clip->Samples();
        // No fade at either end: the last and first moments are as full as the piece.
        const float overall = Rms(s);
        EXPECT_GT(Rms(s, 0, At(0.1)), 0.3f * overall);
        EXPECT_GT(Rms(s, s.size() - At(0.1)), 0.3f * overall);
        // The step across the seam is no larger than the steps inside the piece.
        float largestStep = 0;
        for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
        EXPECT_LT(std::fabs(s.front() - s.back()), 0.15f);
    }
}

TEST_F(SoundSetTest, ClipsHaveTheShapeOfWhatTheyAre) {
    // The bomb's whistle falls; the zoom rises.
    auto falling = Load("atomicFallingClip");
    ASSERT_TRUE(falling);
    const auto& f = falling->Samples();
    EXPECT_GT(CrossingRate(f, At(0.1), At(0.4)), 2.0 * CrossingRate(f, f.size() - At(0.35), f.size() - At(0.05)));

    auto zoom = Load("zoomInClip");
    ASSERT_TRUE(zoom);
    const auto& z = zoom->Samples();
    EXPECT_LT(CrossingRate(z, At(0.2), At(0.5)), 0.5 * CrossingRate(z, z.size() - At(0.4), z.size() - At(0.1)));

    // Explosions and the gun start with a broadband crack and end dark.
    for (const char* name : {"explosionClip0", "explosionClip1", "explosionClip2", "longExplosionClip", "atomicExplosioClip", "fireClip"}) {
        SCOPED_TRACE(name);
        auto clip = Load(name);
        ASSERT_TRUE(clip);
        const auto& s = clip->Samples();
        const double onset = HighShare(s, 0, At(0.02));
        EXPECT_GT(onset, 0.03);
        EXPECT_LT(HighShare(s, s.size() / 2, s.size()), 0.25 * onset);
    }

    // Attack sounds begin at once; effects end in silence rather than being cut off.
    for (const char* name : {"fireClip", "buttonClip", "explosionClip0", "missClip", "coinClip"}) {
        SCOPED_TRACE(name);
        auto clip = Load(name);
        ASSERT_TRUE(clip);
        const auto& s = clip->Samples();
        EXPECT_GT(Peak(s, 0, At(0.03)), 0.3f * Peak(s));
        EXPECT_LT(Peak(s, s.size() - At(0.005)), 0.05f);
    }
}
