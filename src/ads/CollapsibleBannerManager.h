#pragma once
// Decides when a banner may be collapsible: not in the player's first games, then every few new games,
// and for at most a number of seconds of visible time, after which a normal banner replaces it. Its
// parameters come from the remote "CollapsibleSettings" JSON object (defaults when absent or invalid).
// Screens that want the schedule call its ShowBanner / HideBanner / DestroyBanner instead of the ads
// facade's; popups lay themselves out around a visible collapsible banner through
// OnCollapsibleBannerChangedVisibility (CollapsibleBannerPopupAdapter).
//
// One visibility timer runs at a time: starting or resuming stops the one that runs, so a banner is
// never counted twice.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "popups/Popup.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Orvanta {

class CollapsibleBannerManager : public engine::Component {
public:
    enum class CollapsibleAction : int { Start = 0, Stop = 1, Pause = 2, Resume = 3 };
    enum class Stage : int { NoCollapsibles = 0, Collapsibles = 1 };

    struct CollapsibleSettings {
        int Enabled = 1;
        int StartingGame = 2;
        int Frequency = 2;
        int MaxSecondsInGame = 30;
        void RemoveNegatives();
        // Absent members keep the defaults; nothing when the text is not such an object.
        static std::optional<CollapsibleSettings> FromJson(const std::string& text);
    };

    static constexpr const char* REMOTE_CONFIG_JSON_NAME = "CollapsibleSettings";
    static constexpr const char* CURRENT_GAME = "751_yhb350oq/(-,lf6f12xg-";
    static constexpr float WAIT_SECONDS_INTERVAL = 0.5f;
    static constexpr float MAX_WAIT_SECONDS = 10.f;

    static CollapsibleBannerManager* Instance() { return s_instance; }

    // Settings.
    bool _printLog = false;
    bool DEBUG_forceCollapsibleAlways = false;

    // Raised after every start, stop, pause and resume with the new visibility.
    engine::Event<bool> OnCollapsibleBannerChangedVisibility;

    void ShowBanner(bool isCollapsible, bool newGame);
    void HideBanner();
    void DestroyBanner();

    bool IsEnabled() const { return _enabled; }
    int Startinggame() const { return _startingGame; }
    int Frequency() const { return _frequency; }
    float MaxSecondsInGame() const { return _maxSecondsInGame; }
    bool isCollapsibleBannerVisible() const { return _collapsibleBannerVisible; }
    bool isCollapsibleBannerEnabled() const { return _collapsibleBannerEnabled; }
    bool SettingsRead() const { return _remoteConfigSettings.has_value(); }
    Stage stage() const { return _stage; }
    int currentGame() const { return _currentGame; }
    int gamesToCollapsible() const { return _gamesToCollapsible; }
    float elapsedTime() const { return _elapsedTime; }
    // How many visibility timers are counting right now (0 or 1).
    int RunningTimers() const { return _runningTimers; }


protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine ReadSettingsRoutine();
    void ApplySettings(const std::optional<std::string>& json);
    void ShowCollapsibleNow();
    void SetCollapsible(CollapsibleAction action);
    void StartTimer(bool resume);
    void StopTimer();
    engine::Routine ElapsedTimeCoroutine(bool resume);
    void Trace(const std::string& line) const;

    static inline CollapsibleBannerManager* s_instance = nullptr;
    std::optional<CollapsibleSettings> _remoteConfigSettings;
    bool _enabled = false;
    int _startingGame = 0;
    int _frequency = 0;
    float _maxSecondsInGame = 0;
    Stage _stage = Stage::NoCollapsibles;
    int _currentGame = 0;
    int _gamesToCollapsible = 0;
    float _elapsedTime = 0;
    engine::RoutineHandle _timeCoroutine;
    engine::RoutineHandle _settingsCoroutine;
    int _runningTimers = 0;
    bool _collapsibleBannerEnabled = false;
    bool _collapsibleBannerVisible = false;
};

// Lays one popup out around a visible collapsible banner. The adapter sits above the popups in the
// layering, so it writes the popup's panel rectangle itself (through the panel's public transform) and
// toggles the popup's objects; the popup knows nothing of banners.
class CollapsibleBannerPopupAdapter : public engine::Component {
public:
    struct PanelRect {
        engine::Vec2 anchoredPosition, sizeDelta, anchorMin, anchorMax;
        void Set(engine::Transform& rect) const;
    };

    // Settings.
    Popup* popup = nullptr;
    engine::Transform* panel = nullptr;
    PanelRect normalPanelRect;
    PanelRect collapsedPanelRect;
    std::vector<engine::GameObject*> normalModeObjects;
    std::vector<engine::GameObject*> collapsedModeObjects;

    // The layout the adapter applied last (true: around a visible collapsible banner).
    bool collapsedLayout() const { return collapsedLayout_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Apply(bool collapsibleVisible);

    engine::SubscriptionId openId_ = 0, visibilityId_ = 0;
    engine::Ref<Popup> popupRef_;
    bool collapsedLayout_ = false;
};

}  // namespace Orvanta
