// soundgen: writes every sound of the game as an OGG Vorbis file into a folder.
//   soundgen <output folder> [--only name] [--verbose]
// The set is deterministic (fixed seeds), so a rebuild writes the same bytes. A "manifest.txt" listing
// the clips is written last; the build uses it as the sign that the set is complete.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Sounds.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

namespace soundgen {

// Turns a table of named recipes into one OGG file per clip. Worker threads first run the recipes,
// level the results and leave them in slots that share the table's indexes; once they have all
// joined, the main thread checks and writes the clips in table order, and a full run ends with the
// manifest. The table is built on the first call and lives until exit, so references to its rows
// stay valid. A row's name serves as clip name, file name, manifest line and --only key, so
// changing its spelling changes all four.
const std::vector<SoundDef>& AllSounds() {
    static const std::vector<SoundDef> sounds = {
        {"buttonClip", ButtonClip, 0.7f},
        {"tapClip", TapClip, 0.5f},
        {"OpenPopUpClip", OpenPopUpClip, 0.6f},
        {"ClosePopUpClip", ClosePopUpClip, 0.55f},
        {"selectAvatarClip", SelectAvatarClip, 0.7f},
        {"alertClip", AlertClip, 0.7f},
        {"AddPowerUpClip", AddPowerUpClip, 0.75f},
        {"powerUpMarkClip", PowerUpMarkClip, 0.7f},
        {"coinClip", CoinClip, 0.7f},
        {"spendCoinsClip", SpendCoinsClip, 0.75f},
        {"buyCoinsClip", BuyCoinsClip, 0.8f},
        {"starClip", StarClip, 0.7f},
        {"zoomInClip", ZoomInClip, 0.75f},
        {"missClip", MissClip, 0.85f},
        {"explosionClip0", ExplosionClip0, 0.9f},
        {"explosionClip1", ExplosionClip1, 0.9f},
        {"explosionClip2", ExplosionClip2, 0.9f},
        {"longExplosionClip", LongExplosionClip, 0.92f},
        {"fireClip", FireClip, 0.9f},
        {"atomicExplosioClip", AtomicExplosionClip, 0.95f},
        {"atomicFallingClip", AtomicFallingClip, 0.8f},
        {"attackOrderClip0", AttackOrderClip0, 0.8f},
        {"attackOrderClip1", AttackOrderClip1, 0.8f},
        {"attackOrderClip2", AttackOrderClip2, 0.8f},
        {"AttackSeagullClip", AttackSeagullClip, 0.75f},
        {"AttackDroneClip", AttackDroneClip, 0.75f},
        {"AttackPlaneClip", AttackPlaneClip, 0.8f},
        {"AttackJetClip", AttackJetClip, 0.85f},
        {"winClip", WinClip, 0.85f},
        {"loseClip", LoseClip, 0.8f},
        {"powerUpMusicClip", PowerUpMusicClip, 0.85f},
        {"splashIntroClip", SplashIntroClip, 0.85f},
        {"menuMusicClip", MenuMusicClip, 0.7f, true},
        {"gameMusicClip", GameMusicClip, 0.75f, true},
    };
    return sounds;
}

}  // namespace soundgen

// Exits with 2 for bad arguments, 1 when a clip, the folder or the manifest fails, and 0
// otherwise.
int main(int argc, char** argv) {
    using namespace soundgen;
    std::string outDir, only;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        // As the last argument, --only has no value to take and falls through to the usage
        // message, as does a second folder.
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (outDir.empty() && argv[i][0] != '-') {
            outDir = argv[i];
        } else {
            std::fprintf(stderr, "usage: soundgen <output folder> [--only name] [--verbose]\n");
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: soundgen <output folder> [--only name] [--verbose]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }

    // Clips are independent, so they are made side by side; files are written in list order.
    struct Made {
        engine::AudioClipPtr clip;
        double ms = 0;
        float rawPeak = 0;
    };
    const auto& sounds = AllSounds();
    std::vector<Made> made(sounds.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // Each next++ hands out an index once, 0 to 33 for the 34 rows, so a slot in made has a
        // single writer and needs no lock. A thread that finishes a short clip simply takes the
        // next one.
        for (size_t i = next++; i < sounds.size(); i = next++) {
            const auto& def = sounds[i];
            if (!only.empty() && def.name != only) continue;
            const auto clipStarted = std::chrono::steady_clock::now();
            // Recipes run at the same time on several threads, so one must not change state that
            // another uses.
            Buffer b = def.make();
            // Measured before levelling, which would hide how loud the recipe really came out, and
            // before the buffer is moved away.
            made[i].rawPeak = sy::Peak(b);
            sy::Normalize(b, def.peak);
            made[i].clip = engine::AudioClip::FromSamples(def.name, std::move(b));
            made[i].ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clipStarted).count();
        }
    };
    const auto started = std::chrono::steady_clock::now();
    {
        // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into
        // 1, and 64 into 16.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
        // Leaving this block destroys the pool, and each jthread joins as it goes, so made is
        // complete before the loop below reads it.
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    }

    std::string manifest;
    size_t bytes = 0;
    int written = 0;
    for (size_t i = 0; i < sounds.size(); ++i) {
        const auto& def = sounds[i];
        // Must match the worker's filter: a clip skipped there has a peak of 0 and would be
        // reported as silent here.
        if (!only.empty() && def.name != only) continue;
        const auto& m = made[i];
        // Written as a negated comparison so that NaN fails too; infinity is left to isfinite.
        // Stopping here keeps the files already written but never reaches the manifest.
        if (!(m.rawPeak > 1e-6f) || !std::isfinite(m.rawPeak) || !m.clip) {
            std::fprintf(stderr, "soundgen: %s came out silent or broken (peak %g)\n", def.name.c_str(),
                         static_cast<double>(m.rawPeak));
            return 1;
        }
        const auto base = std::filesystem::path(outDir) / def.name;
        // A WAV of the same name from an older build would be found before the OGG.
        std::filesystem::remove(base.string() + ".wav", ec);
        const std::string path = base.string() + ".ogg";
        // Music streams for minutes and carries less detail than the effects; both stay well above
        // what a phone speaker shows.
        if (!m.clip->SaveOgg(path, def.loop ? 0.1f : 0.3f)) return 1;
        bytes += std::filesystem::file_size(path, ec);
        manifest += def.name + "\n";
        ++written;
        if (verbose) {
            std::printf("%-20s %6.2f s  rms %.3f  %5.0f ms%s\n", def.name.c_str(), m.clip->Length(),
                        static_cast<double>(sy::Rms(m.clip->Samples())), m.ms, def.loop ? "  loop" : "");
        }
    }
    // The table is never empty, so only an --only name that matches no row leads here.
    if (written == 0) {
        std::fprintf(stderr, "soundgen: no clip named %s\n", only.c_str());
        return 1;
    }
    // A run with --only leaves the manifest alone, since one clip says nothing about the whole
    // set.
    if (only.empty()) {
        std::ofstream out(std::filesystem::path(outDir) / "manifest.txt", std::ios::trunc);
        out << manifest;
        // A failed open also leaves the stream in a failed state, so this test covers it too.
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write the manifest\n");
            return 1;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("soundgen: %d clips, %.1f MB, %.0f ms -> %s\n", written, static_cast<double>(bytes) / 1e6, ms,
                outDir.c_str());
    return 0;
}
