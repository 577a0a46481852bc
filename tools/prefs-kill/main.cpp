// prefs-kill: the two halves of the kill test of the save hook (scripts/kill-loop.sh).
//
//   prefs-kill write DIR
// runs an engine on DIR that changes scene every few frames through the scene loader, so that the save
// hook flushes the preferences at each change. Before a change it writes a counter, a text made from
// it and a few keys of bulk; after the flush it prints "flushed N" (N the counter). Between flushes it
// writes the next counter without flushing (what a kill may lose). It runs until it is killed.
//
//   prefs-kill check DIR [N]
// opens DIR as the game does and prints "counter=C text_ok=1 moved_aside=0". Exit 1 when the store was
// moved aside (it was unreadable), the text does not belong to the counter, or C < N (a flushed value
// was lost); 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "framework/DataSaver.h"
#include "framework/SceneLoader.h"

namespace {

constexpr const char* COUNTER = "kill.counter";
constexpr const char* TEXT = "kill.text";

std::string TextFor(int n) { return "value-" + std::to_string(n) + "-" + std::string(n % 97, 'x'); }

size_t MovedAside(const std::string& dir) {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("prefs.sqlite.corrupt", 0) == 0) ++n;
    return n;
}

int Write(const std::string& dir) {
    engine::EngineConfig config;
    config.dataDir = dir;
    config.seed = 1;
    engine::Engine eng(config);
    int counter = engine::Prefs::GetInt(COUNTER, 0);
    engine::SceneManager::SetAsyncLoadFrames(1);
    engine::SceneManager::Register("A", [](engine::World&) {});
    engine::SceneManager::Register("B", [](engine::World&) {});
    engine::SceneManager::LoadSceneNow("A");
    Orvanta::SceneLoader* loader = Orvanta::SceneLoader::Install(eng.world());
    Orvanta::DataSaver::Install(eng.world());
    loader->useAuxLoadingScene = false;
    int flushedCounter = counter;
    engine::Subscription writeState(Orvanta::DataSaver::OnSavePreferences, [&] {
        ++counter;
        engine::Prefs::SetInt(COUNTER, counter);
        engine::Prefs::SetString(TEXT, TextFor(counter));
        for (int k = 0; k < 8; ++k) engine::Prefs::SetString("kill.bulk" + std::to_string(k), TextFor(counter + k));
        flushedCounter = counter;
    });
    eng.StepFrames(1);
    for (int frame = 0;; ++frame) {
        eng.Step(1.f / 60);
        if (frame % 3 == 0 && !loader->IsLoading()) {
            const int before = Orvanta::DataSaver::Instance()->saves();
            loader->LoadScene(loader->loadedScene == "A" ? "B" : "A");
            if (Orvanta::DataSaver::Instance()->saves() > before) {
                std::printf("flushed %d\n", flushedCounter);
                std::fflush(stdout);
            }
            // Written after the flush and not saved: a kill may lose it, a later flush keeps it.
            engine::Prefs::SetInt(COUNTER, counter + 1000000);
            engine::Prefs::SetString(TEXT, TextFor(counter + 1000000));
        }
    }
}

int Check(const std::string& dir, int atLeast) {
    const size_t asideBefore = MovedAside(dir);
    engine::EngineConfig config;
    config.dataDir = dir;
    config.seed = 1;
    int counter;
    bool textOk;
    {
        engine::Engine eng(config);
        counter = engine::Prefs::GetInt(COUNTER, 0);
        textOk = engine::Prefs::GetString(TEXT, counter ? "?" : "") == (counter ? TextFor(counter) : std::string());
        engine::Prefs::Close();
    }
    const size_t aside = MovedAside(dir) - asideBefore;
    std::printf("counter=%d text_ok=%d moved_aside=%zu\n", counter, textOk ? 1 : 0, aside);
    return (aside == 0 && textOk && counter >= atLeast) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    if (command == "write" && argc == 3) return Write(argv[2]);
    if (command == "check" && (argc == 3 || argc == 4)) return Check(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
    std::fprintf(stderr, "usage: prefs-kill write DIR\n       prefs-kill check DIR [N]\n");
    return 2;
}
