#pragma once
// A small world for the remote-configured popups: a popup stack, the rules manager fed with a text
// instead of the remote configuration, a clock the test moves, the ads seen through a recording table,
// and popups made on demand. Preferences are in memory; a "run" is one rig, and the counters a test
// wants to carry into the next run are copied with Carry().
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "popups/PopupAds.h"
#include "popups/PopupKit.h"
#include "popups/PopupManager.h"
#include "popups/RemoteConfigPopup.h"
#include "popups/RemoteConfigPopupsManager.h"

namespace popups_test {

// What the ads were asked; whether an interstitial will be shown is the test's to say.
struct AdsRecord {
    bool willShow = false;
    int shown = 0;
    int pausedInternally = 0;
};

// The stored values one run leaves for the next (the play time is a float, the rest integers).
using Carried = std::map<std::string, double>;

class Rig {
public:
    // rules: the remote value (nullopt: none, so the packaged default is read).
    explicit Rig(std::optional<std::string> rules, const Carried& carried = {}, double startClock = 1000) {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        now = startClock;
        Orvanta::RemoteConfigPopupsManager::SetClock([this] { return now; });
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(3));
        for (auto& [key, value] : carried) {
            if (key == Orvanta::RemoteConfigPopupsManager::PP_sessionTotalSeconds)
                engine::Prefs::SetFloat(key, static_cast<float>(value));
            else
                engine::Prefs::SetInt(key, static_cast<int>(value));
        }
        Orvanta::PopupAds::Install({[this] { return ads.willShow; }, [this] { ++ads.shown; },
                                    [this] { ++ads.pausedInternally; }});
        engine::World::BuildScope scope(eng->world());
        Orvanta::PopupKit::CreateManager(eng->world());
        manager = eng->world().Create("RemoteConfigPopupsManager")->AddComponent<Orvanta::RemoteConfigPopupsManager>();
        manager->remoteKey = "PopupsConfig";
        manager->defaultJsonResourceName = "RemoteConfigPopups";
        manager->remoteReady = [this] { return remoteReady; };
        manager->remoteValue = [rules](const std::string&) { return rules; };
    }
    ~Rig() {
        eng.reset();
        Orvanta::RemoteConfigPopupsManager::SetClock({});
        Orvanta::PopupAds::ResetToDefaults();
        engine::Input::Reset();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // A popup of the rules (before the first Frame, or inside a build scope of one's own).
    template <class T = Orvanta::RemoteConfigPopup>
    T* Add(const std::string& name, int priority) {
        engine::World::BuildScope scope(eng->world());
        auto* p = Orvanta::PopupBuilder(eng->world(), name, "button_ok").CloseButton().Build<T>();
        p->_popupName = name;
        p->_priority = priority;
        return p;
    }
    void Frame(float dt = 1.f / 60) { eng->Step(dt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The rules are read in the first frame's update.
    void Start() { Frame(); }

    // Which popup of the stack is on top ("" for none).
    std::string Top() const {
        Orvanta::Popup* top = Orvanta::PopupManager::Instance() ? Orvanta::PopupManager::Instance()->Top() : nullptr;
        auto* rc = dynamic_cast<Orvanta::RemoteConfigPopup*>(top);
        return rc ? rc->popupName() : "";
    }
    // Closes whatever the stack holds.
    void CloseAll() {
        while (Orvanta::Popup* top = Orvanta::PopupManager::Instance()->Top()) top->Close();
    }
    // What the run leaves in the preferences, for the next run.
    static Carried Carry() {
        Carried c;
        for (const char* key : {Orvanta::RemoteConfigPopupsManager::PP_sessionCount,
                                Orvanta::RemoteConfigPopupsManager::PP_gamesPlayedCount, "RateShown"})
            if (engine::Prefs::HasKey(key)) c[key] = engine::Prefs::GetInt(key);
        if (const char* key = Orvanta::RemoteConfigPopupsManager::PP_sessionTotalSeconds; engine::Prefs::HasKey(key))
            c[key] = engine::Prefs::GetFloat(key);
        return c;
    }

    double now = 0;
    bool remoteReady = true;
    AdsRecord ads;
    std::unique_ptr<engine::Engine> eng;
    Orvanta::RemoteConfigPopupsManager* manager = nullptr;
};

}  // namespace popups_test
