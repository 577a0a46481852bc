#pragma once
// A headless engine with the ads manager and its AdMob adapter on one object, a reachability monitor
// that reports the device online, the SDK stand-in tuned per test and (optionally) the overlay that
// draws ads. Everything static that the ads touch is put back when the rig goes.
#include <functional>
#include <optional>
#include <string>

#include "ads/Ads.h"
#include "ads/AdmobAdsNetwork.h"
#include "ads/AdsManager.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsPlatform.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "framework/NetworkManager.h"
#include "services/ConsentService.h"
#include "services/MobileAds.h"

namespace adsrig {

using namespace Orvanta;
using Services::ConsentRegion;
using Services::MobileAds;
using Services::MobileAdsSettings;

struct RigSetup {
    ConsentRegion region = ConsentRegion::OutsideGdprArea;
    bool presenter = false;   // draw ads with the overlay (closing and watching through its buttons)
    bool skipNoAds = true;    // the manager's test switch: no NO_ADS phase, 1 s between full-screen ads
    MobileAdsSettings sdk = [] {
        MobileAdsSettings s;
        s.latencySeconds = 0.5f;
        s.initSeconds = 0.2f;
        s.interstitialCloseSeconds = 2.f;
        s.rewardedSeconds = 4.f;
        return s;
    }();
    std::function<void(AdsManager&)> configure;  // more settings, before the manager wakes
    bool online = true;
    int memoryMB = 4096;  // a device above the 2 GB limit
    std::optional<std::string> remoteAdSettings;  // the "AdSettings" value; none: absent
};

struct Rig {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    Services::NetworkReachability state = Services::NetworkReachability::ReachableViaLocalAreaNetwork;
    std::function<Services::NetworkReachability()> savedRead = NetworkManager::ReadReachability();
    AdsManager* ads = nullptr;
    AdmobAdsNetwork* admob = nullptr;
    AdsOverlay* overlay = nullptr;
    engine::LogCapture log;
    int savedMemoryMB = engine::Application::device().systemMemoryMB;

    explicit Rig(const RigSetup& s = {}) {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        MobileAds::Reset();
        Services::ConsentService::Reset();
        AdsPlatform::ResetToDefaults();
        // Remote configuration answers at once, from the setup's values.
        AdsPlatform::Current().remoteConfigReady = [] { return true; };
        AdsPlatform::Current().remoteValue = [v = s.remoteAdSettings](const std::string& key) -> std::optional<std::string> {
            if (key == AdsManager::REMOTE_CONFIG_JSON_NAME && v) return *v;
            return std::nullopt;
        };
        MobileAds::SetSettings(s.sdk);
        Services::ConsentService::SetRegion(s.region);
        engine::Application::device().systemMemoryMB = s.memoryMB;
        if (!s.online) state = Services::NetworkReachability::NotReachable;
        NetworkManager::ReadReachability() = [this] { return state; };
        if (s.presenter) overlay = AdsOverlay::Create(engine.world());
        engine::World::BuildScope scope(engine.world());
        engine.world().Create("NetworkManager")->AddComponent<NetworkManager>();
        engine::GameObject* g = engine.world().Create("AdsManager");
        ads = g->AddComponent<AdsManager>();
        admob = g->AddComponent<AdmobAdsNetwork>();
        for (AdFormat f : {AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED, AdFormat::APP_OPEN_AD})
            ads->m_adsToUse[FormatIndex(f)] = true;
        ads->m_avoidNoAdsPhaseForTest = s.skipNoAds;
        ads->m_detectANR = false;  // no watchdog thread in these tests
        if (s.configure) s.configure(*ads);
    }
    ~Rig() {
        NetworkManager::ReadReachability() = savedRead;
        engine::Application::device().systemMemoryMB = savedMemoryMB;
        MobileAds::Reset();
        Services::ConsentService::Reset();
        AdsPlatform::ResetToDefaults();
        Ads::SetProvider(nullptr);
    }

    void Run(float seconds) { engine.StepSeconds(seconds, 1.f / 60); }
    // Runs until the condition holds or the time is up; true when it held.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds = 30.f) {
        for (float t = 0; t < maxSeconds; t += 1.f / 60) {
            if (done()) return true;
            engine.StepFrames(1, 1.f / 60);
        }
        return done();
    }
    int Loads(Services::MobileAdKind kind) const {
        int n = 0;
        for (auto& r : MobileAds::LoadHistory()) n += r.kind == kind;
        return n;
    }
};

}  // namespace adsrig
