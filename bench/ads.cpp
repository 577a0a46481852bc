// What the advertising costs the main thread: a headless frame with the ads manager and its adapter
// once every format is loaded (the updaters idle, the SDK pumped), against the same frame without ads;
// a frame while requests go out and come back; and one SDK callback handed from the SDK's thread.
#include <benchmark/benchmark.h>

#include "ads/AdmobAdsNetwork.h"
#include "ads/AdsManager.h"
#include "ads/AdsPlatform.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "framework/NetworkManager.h"
#include "services/ConsentService.h"
#include "services/MobileAds.h"

using namespace Orvanta;

namespace {

struct AdsWorld {
    engine::Engine engine{engine::EngineConfig::ForTests()};
    AdsManager* ads = nullptr;
    explicit AdsWorld(bool withAds, float fill = 1.f) {
        engine::Log::SetEcho(false);
        engine::Application::device().systemMemoryMB = 4096;
        Services::MobileAds::Reset();
        Services::ConsentService::Reset();
        Services::ConsentService::SetRegion(Services::ConsentRegion::OutsideGdprArea);
        Services::MobileAdsSettings s;
        s.fillRate = fill;
        s.latencySeconds = 0.3f;
        Services::MobileAds::SetSettings(s);
        AdsPlatform::ResetToDefaults();
        AdsPlatform::Current().remoteConfigReady = [] { return true; };
        NetworkManager::ReadReachability() = [] { return Services::NetworkReachability::ReachableViaLocalAreaNetwork; };
        engine::World::BuildScope scope(engine.world());
        engine.world().Create("NetworkManager")->AddComponent<NetworkManager>();
        if (!withAds) return;
        engine::GameObject* g = engine.world().Create("AdsManager");
        ads = g->AddComponent<AdsManager>();
        g->AddComponent<AdmobAdsNetwork>();
        ads->m_detectANR = false;
        ads->m_avoidNoAdsPhaseForTest = true;
        for (AdFormat f : {AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED, AdFormat::APP_OPEN_AD})
            ads->m_adsToUse[FormatIndex(f)] = true;
    }
    ~AdsWorld() {
        Services::MobileAds::Reset();
        Services::ConsentService::Reset();
        AdsPlatform::ResetToDefaults();
    }
};

void BM_FrameWithoutAds(benchmark::State& state) {
    AdsWorld w(false);
    w.engine.StepSeconds(5);
    for (auto _ : state) w.engine.StepFrames(1);
}
BENCHMARK(BM_FrameWithoutAds);

// Every full-screen format loaded: the updaters are not registered and the SDK has nothing due.
void BM_FrameWithAdsLoaded(benchmark::State& state) {
    AdsWorld w(true);
    w.engine.StepSeconds(5);
    if (!w.ads->IsRewardedAdLoaded() || !w.ads->IsInterstitialAdLoaded()) state.SkipWithError("ads did not load");
    for (auto _ : state) w.engine.StepFrames(1);
}
BENCHMARK(BM_FrameWithAdsLoaded);

// No fill: the updaters of three formats stay registered and every 5 s a load goes out and fails.
void BM_FrameWithAdsRetrying(benchmark::State& state) {
    AdsWorld w(true, 0.f);
    w.engine.StepSeconds(5);
    for (auto _ : state) w.engine.StepFrames(1);
}
BENCHMARK(BM_FrameWithAdsRetrying);

void BM_SdkCallbackHandOver(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) Services::RunOnSdkThread([&] { ++n; });
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_SdkCallbackHandOver);

}  // namespace
