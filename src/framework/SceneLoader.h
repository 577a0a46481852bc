#pragma once
// Scene loading: SceneLoader loads a scene asynchronously, optionally through the empty auxiliary scene
// "LoadingScene" (so that the old scene is gone before the new one is built), optionally after an
// interstitial advertisement, and optionally behind one of its loading screens. It refuses the scene that
// is loaded or being loaded, and tells listeners when a load starts (OnSceneChange), how far it is
// (OnSceneLoadProgress, once a frame) and when it has ended (OnSceneLoaded).
//
// The loader sits on a persistent object with its loading screens below it (SceneLoader::Install).
// The interstitial comes from the ads, which sit above the framework: the game installs them through
// SceneLoaderAds. Until then no interstitial is ever shown and every load starts at once.
//
// An interstitial never holds a load for ever: the load goes on at its close, when it failed to show
// (the closed event raised for a failure, or the ads saying none is showing), and at the latest after
// interstitialTimeOutSeconds of real time.
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "framework/Singleton.h"

namespace engine {
class Button;
class Image;
class Text;
class World;
}  // namespace engine

namespace Orvanta {

// What the loader asks of the ads. Every member may be empty: no interstitial, or nothing known.
struct SceneLoaderAds {
    std::function<bool()> willInterstitialBeShown;
    std::function<void()> showInterstitial;
    // Whether an interstitial is on screen or being shown; empty when the ads cannot say.
    std::function<bool()> isInterstitialShowing;
    // Raised when an interstitial closed, or failed to show.
    engine::Event<>* interstitialClosed = nullptr;

    static void Install(SceneLoaderAds ads);
    static void ResetToDefaults();
    static const SceneLoaderAds& Current();
};

class LoadingScreen;

class SceneLoader : public Singleton<SceneLoader> {
public:
    static constexpr const char* LOADING_SCENE_NAME = "LoadingScene";

    bool useAuxLoadingScene = true;
    std::string currentLoadingScene;  // empty while idle
    std::string loadedScene;
    engine::AsyncOperationPtr asyncLoad;
    int loadingScreenIdx = -1;
    std::vector<engine::Ref<LoadingScreen>> loadingScreens;
    // The longest wait for an interstitial's close before the load goes on regardless.
    float interstitialTimeOutSeconds = 90.f;

    static inline engine::Event<> OnSceneLoaded;
    static inline engine::Event<const std::string&, const std::string&> OnSceneChange;  // (from, to)
    static inline engine::Event<float> OnSceneLoadProgress;
    static inline engine::Event<> OnLoadingScreenOpen;
    static inline engine::Event<> OnLoadingScreenClose;

    void LoadScene(const std::string& sceneName);
    void LoadSceneAfterInterstitial(const std::string& sceneName);
    void LoadScene(const std::string& sceneName, int loadingScreenIdx);
    void LoadSceneAfterInterstitial(const std::string& sceneName, int loadingScreenIdx);

    // Whether a request for this scene would be admitted (logs the warning of a refusal).
    bool SanityCheck(const std::string& sceneName);
    bool IsLoading() const { return !currentLoadingScene.empty(); }

    // Makes sure a loader exists for the rest of the run, on its own persistent object, and returns it.
    // `decorate` (or else ScreensBuilder) is called once for a new loader, inside a build scope: what
    // adds its loading screens.
    static SceneLoader* Install(engine::World& world, const std::function<void(SceneLoader&)>& decorate = {});
    // What Install decorates a new loader with when it is given nothing (the app sets its look).
    static inline std::function<void(SceneLoader&)> ScreensBuilder;
    // Registers the auxiliary scene (empty) under LOADING_SCENE_NAME unless something is registered there.
    static void RegisterAuxiliaryScene();

    int ExecutionOrder() const override { return -500; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StartLoad();
    engine::Routine LoadRoutine(std::string target);
    engine::Routine InterstitialThenLoad();
    void OnEngineSceneLoaded(const std::string& name);
    LoadingScreen* ScreenAt(int idx);
    void ListenToScreen(LoadingScreen& screen);

    engine::Subscription engineLoaded_;
    engine::SubscriptionId openRelay_ = 0, closeRelay_ = 0;
    engine::Ref<LoadingScreen> relayScreen_;
};

// A screen shown while a load runs: opens (OnOpen), waits startLoadingDelay seconds, asks the loader for
// the load, and closes (OnClose) when the scene has loaded. While enabled it shows the progress in its
// picture's fill and in its text.
class LoadingScreen : public engine::Component {
public:
    static constexpr float PROGRESS_TEXT_MUL = 100.f;

    engine::Ref<engine::Image> progressImage;
    engine::Ref<engine::Text> progressText;
    std::string progressTextFormat = "{0:0}%";
    std::string progressTextFormatKey;  // a text code: the format comes from the text tables
    // How a text code becomes its text in the current language (installed by the game; the tables sit
    // above the framework). Asked at every refresh, so a language change shows at once.
    static inline std::function<std::string(const std::string&)> TextOf;
    float startLoadingDelay = 0.f;

    // The scene wiring shows and hides the screen on these.
    engine::Event<> OnOpen;
    engine::Event<> OnClose;

    void LoadScene(const std::string& sceneName);
    void LoadSceneAfterInterstitial(const std::string& sceneName);

    // The text the progress gives (progressTextFormat with PROGRESS_TEXT_MUL x progress).
    std::string FormatProgress(float progress) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Begin(const std::string& sceneName, void (SceneLoader::*loader)(const std::string&));
    engine::Routine DelayedLoad();
    void CallLoader();

    void (SceneLoader::*_loaderFn)(const std::string&) = nullptr;
    std::string _sceneName;
    engine::Subscriptions progressSubs_;
    engine::Subscription closeStep_;
    engine::RoutineHandle delayed_;
};

// A button that loads a configured scene when clicked.
class ButtonLoadScene : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    bool showInterstitial = false;
    int selectLoadingScreen = -1;  // index into the loader's loadingScreens; -1: none
    std::string sceneName;

    void Load();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::SubscriptionId clickId_ = 0;
};

}  // namespace Orvanta
