/*
 * Routes scene changes, pausing, focus loss and quitting into one Save, in which listeners first
 * write their values and the preferences are then flushed. Install reuses a saver that is
 * registered or found in the world before it creates one, and the subscriptions made in Awake last
 * until OnDestroy clears them.
 */
#include "framework/DataSaver.h"

#include <string>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/SceneLoader.h"

namespace Orvanta {

DataSaver* DataSaver::Install(engine::World& world) {
    if (DataSaver* saver = Instance()) return saver;
    if (DataSaver* saver = world.FindObjectOfType<DataSaver>(true)) return saver;
    engine::World::BuildScope scope(world);
    engine::GameObject* g = world.Create("DataSaver");
    g->DontDestroyOnLoad();
    return g->AddComponent<DataSaver>();
}

void DataSaver::Awake() {
    Singleton<DataSaver>::Awake();
    if (!IsRegisteredInstance()) return;
    subs_.Add(SceneLoader::OnSceneChange, [this](const std::string&, const std::string&) { Save("scene change"); });
    subs_.Add(engine::Application::OnPause(), [this](bool paused) {
        if (paused) Save("pause");
    });
    subs_.Add(engine::Application::OnFocus(), [this](bool focused) {
        if (!focused) Save("focus lost");
    });
    subs_.Add(engine::Application::OnQuit(), [this] { Save("quit"); });
}

void DataSaver::OnDestroy() { subs_.Clear(); }

bool DataSaver::Save(const char* why) {
    const int64_t frame = engine::Time::frameCount();
    // Quitting saves even in a frame that has saved already, so values changed since then are
    // still flushed.
    if (frame == lastSaveFrame_ && std::string(why) != "quit") return true;  // saved in this frame already
    // Set before the event, so a listener that calls Save again in this frame returns at once
    // instead of recursing.
    lastSaveFrame_ = frame;
    OnSavePreferences.Invoke();
    const bool ok = engine::Prefs::Save();
    ++saves_;
    if (ok || !engine::Prefs::IsPersistent())
        engine::Log::Info(std::string("[DataSaver] preferences saved (") + why + ")");
    else
        engine::Log::Error(std::string("[DataSaver] preferences not saved (") + why + "): kept for the next save");
    return ok;
}

}  // namespace Orvanta
