/*
 * Runs a scene change from request to finished load, with an optional loading screen and
 * advertisement on the way. A request with a screen goes to that screen first, which opens, waits
 * its delay and calls back the loader's one-argument overload; there the name is checked and
 * stored in currentLoadingScene. StartLoad then launches the loading routine, and the engine's
 * sceneLoaded event, not that routine, completes the request. Its OnSceneLoaded in turn closes the
 * screen. The static events link loader and screens, so a screen needs no pointer to the loader.
 */
#include "framework/SceneLoader.h"

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvanta {

namespace {
SceneLoaderAds& Ads() {
    static SceneLoaderAds ads;
    return ads;
}
}  // namespace

void SceneLoaderAds::Install(SceneLoaderAds ads) { Ads() = std::move(ads); }
void SceneLoaderAds::ResetToDefaults() { Ads() = SceneLoaderAds{}; }
const SceneLoaderAds& SceneLoaderAds::Current() { return Ads(); }

// ---- SceneLoader ----------------------------------------------------------------------------------------

SceneLoader* SceneLoader::Install(engine::World& world, const std::function<void(SceneLoader&)>& decorate) {
    if (SceneLoader* loader = Instance()) return loader;
    // Finds a loader that is in the world but not registered as the instance, so that no second
    // one is created beside it.
    if (SceneLoader* loader = world.FindObjectOfType<SceneLoader>(true)) return loader;
    RegisterAuxiliaryScene();
    engine::World::BuildScope scope(world);
    engine::GameObject* g = world.Create("SceneLoader");
    g->DontDestroyOnLoad();
    auto* loader = g->AddComponent<SceneLoader>();
    if (decorate)
        decorate(*loader);
    else if (ScreensBuilder)
        ScreensBuilder(*loader);
    return loader;
}

void SceneLoader::RegisterAuxiliaryScene() {
    if (!engine::SceneManager::Exists(LOADING_SCENE_NAME))
        engine::SceneManager::Register(LOADING_SCENE_NAME, [](engine::World&) {});
}

void SceneLoader::Awake() {
    Singleton<SceneLoader>::Awake();
    // A loader that did not become the instance stops here, so it never reacts to the engine's
    // scene events.
    if (!IsRegisteredInstance()) return;
    loadedScene = engine::SceneManager::activeSceneName();
    engineLoaded_ = engine::Subscription(engine::SceneManager::sceneLoaded(),
                                         [this](const std::string& name) { OnEngineSceneLoaded(name); });
}

void SceneLoader::OnDestroy() { engineLoaded_.Reset(); }

bool SceneLoader::SanityCheck(const std::string& sceneName) {
    if (sceneName == loadedScene) {
        engine::Log::Warning("Loading scene that is currently loaded: " + sceneName);
        return false;
    }
    if (sceneName == currentLoadingScene) {
        engine::Log::Warning("Loading scene that is currently being loaded: " + sceneName);
        return false;
    }
    // A different scene is admitted even during a load; its name then replaces the current
    // request.
    return true;
}

void SceneLoader::LoadScene(const std::string& sceneName) {
    if (!SanityCheck(sceneName)) return;
    currentLoadingScene = sceneName;
    StartLoad();
}

void SceneLoader::LoadSceneAfterInterstitial(const std::string& sceneName) {
    if (!SanityCheck(sceneName)) return;
    // Stored before the advertisement starts, so a repeated request for the same scene is refused
    // while it is on screen.
    currentLoadingScene = sceneName;
    const SceneLoaderAds& ads = SceneLoaderAds::Current();
    if (ads.willInterstitialBeShown && ads.willInterstitialBeShown()) {
        StartRoutine(InterstitialThenLoad());
        return;
    }
    StartLoad();
}

engine::Routine SceneLoader::InterstitialThenLoad() {
    // A copy, because the routine runs over many frames and Install may replace the shared set
    // meanwhile.
    const SceneLoaderAds ads = SceneLoaderAds::Current();
    bool closed = false;
    engine::Subscription onClosed;
    // Subscribed before the show call, so a close or failure raised inside that call is not
    // missed. The handler writes to a local of this routine, which is why the subscription is
    // declared after the flag and reset before the load starts.
    if (ads.interstitialClosed) onClosed = engine::Subscription(*ads.interstitialClosed, [&closed] { closed = true; });
    if (ads.showInterstitial) ads.showInterstitial();
    const double started = engine::Time::realtimeSinceStartup();
    for (;;) {
        if (closed) break;
        // Asked in the same frame as the show call, so the ads must already answer true while the
        // advertisement is still being prepared.
        if (ads.isInterstitialShowing && !ads.isInterstitialShowing()) {
            engine::Log::Warning("[SceneLoader] the interstitial did not show: loading " + currentLoadingScene);
            break;
        }
        if (engine::Time::realtimeSinceStartup() - started >= interstitialTimeOutSeconds) {
            engine::Log::Warning("[SceneLoader] no close of the interstitial after " +
                                 engine::FloatToString(interstitialTimeOutSeconds) + " s: loading " + currentLoadingScene);
            break;
        }
        co_await engine::NextFrame();
    }
    onClosed.Reset();
    StartLoad();
}

void SceneLoader::StartLoad() {
    OnSceneChange.Invoke(loadedScene, currentLoadingScene);
    engine::Log::Info("Start loading " + currentLoadingScene);
    StartRoutine(LoadRoutine(currentLoadingScene));
}

// The name is taken by value: the routine outlives the call, and currentLoadingScene can change or
// be cleared while it runs.
engine::Routine SceneLoader::LoadRoutine(std::string target) {
    if (useAuxLoadingScene) {
        engine::AsyncOperationPtr aux = engine::SceneManager::LoadSceneAsync(LOADING_SCENE_NAME);
        while (aux && !aux->isDone) co_await engine::NextFrame();
    }
    engine::AsyncOperationPtr op = engine::SceneManager::LoadSceneAsync(target);
    asyncLoad = op;
    if (!op) {
        // Not a scene of the game (the scene manager said so): nothing is loading any more.
        if (currentLoadingScene == target) currentLoadingScene.clear();
        co_return;
    }
    // Reports only the unfinished part; the final 1 comes from OnEngineSceneLoaded.
    while (!op->isDone) {
        OnSceneLoadProgress.Invoke(op->progress);
        co_await engine::NextFrame();
    }
}

void SceneLoader::OnEngineSceneLoaded(const std::string& name) {
    // The auxiliary scene is a step on the way: recording it would make loadedScene name a scene
    // nobody asked for.
    if (name == LOADING_SCENE_NAME) return;
    if (name != currentLoadingScene) {
        // Loaded around the loader (a scene opened directly), or an earlier request that a later one
        // replaced: only what is loaded changes; the current request goes on.
        loadedScene = name;
        return;
    }
    OnSceneLoadProgress.Invoke(1.f);
    engine::Log::Info("End loading " + currentLoadingScene);
    loadedScene = currentLoadingScene;
    // Cleared before OnSceneLoaded is raised, so its handlers see an idle loader and can request
    // the next scene, which then is not wiped here.
    currentLoadingScene.clear();
    OnSceneLoaded.Invoke();
}

LoadingScreen* SceneLoader::ScreenAt(int idx) {
    // Covers a negative index, one past the end and an entry whose screen is gone. The null result
    // makes the callers load without a screen.
    if (idx < 0 || idx >= static_cast<int>(loadingScreens.size()) || !loadingScreens[idx]) {
        engine::Log::Warning("[SceneLoader] no loading screen " + std::to_string(idx) + ": loading without one");
        return nullptr;
    }
    return loadingScreens[idx].Get();
}

void SceneLoader::ListenToScreen(LoadingScreen& screen) {
    // Only one screen is relayed at a time. Without this removal, using the same screen twice
    // could leave two close handlers on it and announce one closing twice.
    if (LoadingScreen* previous = relayScreen_.Get()) {
        previous->OnOpen.Unsubscribe(openRelay_);
        previous->OnClose.Unsubscribe(closeRelay_);
    }
    relayScreen_ = engine::Ref<LoadingScreen>(&screen);
    engine::Ref<SceneLoader> self(this);
    openRelay_ = screen.OnOpen.Subscribe([self] {
        SceneLoader* loader = self.Get();
        LoadingScreen* s = loader ? loader->relayScreen_.Get() : nullptr;
        if (!s) return;
        // Removed before the relay, so each request announces one opening at most.
        s->OnOpen.Unsubscribe(loader->openRelay_);
        OnLoadingScreenOpen.Invoke();
    });
    closeRelay_ = screen.OnClose.Subscribe([self] {
        SceneLoader* loader = self.Get();
        LoadingScreen* s = loader ? loader->relayScreen_.Get() : nullptr;
        if (!s) return;
        s->OnClose.Unsubscribe(loader->closeRelay_);
        OnLoadingScreenClose.Invoke();
        // Reset after the event, so handlers can still read which screen closed.
        loader->loadingScreenIdx = -1;
    });
}

void SceneLoader::LoadScene(const std::string& sceneName, int idx) {
    LoadingScreen* screen = ScreenAt(idx);
    if (!screen) return LoadScene(sceneName);
    loadingScreenIdx = idx;
    // Must come before the screen's own call, which raises OnOpen at once; a later subscription
    // would miss it.
    ListenToScreen(*screen);
    screen->LoadScene(sceneName);
}

void SceneLoader::LoadSceneAfterInterstitial(const std::string& sceneName, int idx) {
    LoadingScreen* screen = ScreenAt(idx);
    if (!screen) return LoadSceneAfterInterstitial(sceneName);
    loadingScreenIdx = idx;
    ListenToScreen(*screen);
    screen->LoadSceneAfterInterstitial(sceneName);
}

// ---- LoadingScreen --------------------------------------------------------------------------------------

void LoadingScreen::LoadScene(const std::string& sceneName) {
    // The cast picks the one-argument overload; the one with an index would lead back to a screen.
    Begin(sceneName, static_cast<void (SceneLoader::*)(const std::string&)>(&SceneLoader::LoadScene));
}

void LoadingScreen::LoadSceneAfterInterstitial(const std::string& sceneName) {
    Begin(sceneName, static_cast<void (SceneLoader::*)(const std::string&)>(&SceneLoader::LoadSceneAfterInterstitial));
}

void LoadingScreen::Begin(const std::string& sceneName, void (SceneLoader::*loader)(const std::string&)) {
    _loaderFn = loader;
    _sceneName = sceneName;
    // A screen opens at the start of its load, not where the last one ended.
    if (engine::Image* image = progressImage.Get()) image->SetFillAmount(0);
    if (engine::Text* text = progressText.Get()) text->SetText(FormatProgress(0));
    OnOpen.Invoke();
    engine::Ref<LoadingScreen> self(this);
    closeStep_ = engine::Subscription(SceneLoader::OnSceneLoaded, [self] {
        LoadingScreen* s = self.Get();
        if (!s) return;
        // Dropped before OnClose, so one Begin gives one close and later scene loads leave the
        // screen alone.
        s->closeStep_.Reset();
        s->OnClose.Invoke();
    });
    // A second Begin during the delay replaces the waiting load, so only the latest name reaches
    // the loader.
    StopRoutine(delayed_);
    delayed_ = StartRoutine(DelayedLoad());
}

engine::Routine LoadingScreen::DelayedLoad() {
    // The wait is a named local and the call goes through a plain helper: g++ 12 warns falsely about a
    // temporary inside this coroutine otherwise (-O0 with the sanitizers).
    if (startLoadingDelay > 0) {
        engine::Seconds delay(startLoadingDelay);
        co_await delay;
    }
    // With a delay of 0 or less the routine gets here without suspending.
    CallLoader();
}

void LoadingScreen::CallLoader() {
    // Looked up only now, as the loader may have gone during the delay.
    SceneLoader* loader = SceneLoader::Instance();
    if (loader && _loaderFn) (loader->*_loaderFn)(_sceneName);
}

std::string LoadingScreen::FormatProgress(float progress) const {
    std::string format = progressTextFormat;
    // The key wins over the fixed format only when a lookup is installed. With the default format,
    // a progress of 0.5 is multiplied to 50 and gives "50%".
    if (!progressTextFormatKey.empty() && TextOf) format = TextOf(progressTextFormatKey);
    return engine::Format(format, PROGRESS_TEXT_MUL * progress);
}

void LoadingScreen::OnEnable() {
    engine::Ref<LoadingScreen> self(this);
    // The reference is tested on enabling: a picture assigned later gets no progress until the
    // screen is enabled again.
    if (progressImage) progressSubs_.Add(SceneLoader::OnSceneLoadProgress, [self](float p) {
            LoadingScreen* s = self.Get();
            if (engine::Image* image = s ? s->progressImage.Get() : nullptr) image->SetFillAmount(p);
        });
    if (progressText) progressSubs_.Add(SceneLoader::OnSceneLoadProgress, [self](float p) {
            LoadingScreen* s = self.Get();
            if (engine::Text* text = s ? s->progressText.Get() : nullptr) text->SetText(s->FormatProgress(p));
        });
}

void LoadingScreen::OnDisable() {
    progressSubs_.Clear();
    // A screen disabled during its load therefore does not raise OnClose when the scene arrives.
    closeStep_.Reset();
}

// ---- ButtonLoadScene ------------------------------------------------------------------------------------

void ButtonLoadScene::Start() {
    engine::Ref<ButtonLoadScene> self(this);
    if (engine::Button* b = button.Get()) clickId_ = b->onClick.Subscribe([self] {
            if (ButtonLoadScene* s = self.Get()) s->Load();
        });
}

void ButtonLoadScene::OnDestroy() {
    if (engine::Button* b = button.Get()) b->onClick.Unsubscribe(clickId_);
}

void ButtonLoadScene::Load() {
    SceneLoader* loader = SceneLoader::Instance();
    if (!loader) return;
    // Any negative index means no screen; other values are checked by the loader, which falls back
    // to a plain load.
    if (selectLoadingScreen < 0) {
        if (showInterstitial)
            loader->LoadSceneAfterInterstitial(sceneName);
        else
            loader->LoadScene(sceneName);
    } else if (showInterstitial) {
        loader->LoadSceneAfterInterstitial(sceneName, selectLoadingScreen);
    } else {
        loader->LoadScene(sceneName, selectLoadingScreen);
    }
}

}  // namespace Orvanta
