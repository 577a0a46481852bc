/*
 * Decides when a banner request becomes a collapsible banner, limits how long that banner stays
 * up, and lets popups adapt their layout to it. Settings come from remote configuration, or from
 * defaults when none can be read; new games are then counted until collapsibles begin, and after
 * that every so many games shows one. A one-second timer runs while the collapsible is shown,
 * pauses when it is hidden, and swaps it for a normal banner at the limit. Each change goes out
 * through a visibility event, which the popup adapter turns into one of two layouts.
 */
#include "ads/CollapsibleBannerManager.h"

#include "ads/Ads.h"
#include "ads/AdsManager.h"
#include "ads/AdsPlatform.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace Orvanta {

// ---- settings -----------------------------------------------------------------------------------------

template <class V>
void VisitFields(CollapsibleBannerManager::CollapsibleSettings& s, V&& v) {
    v("Enabled", s.Enabled);
    v("StartingGame", s.StartingGame);
    v("Frequency", s.Frequency);
    v("MaxSecondsInGame", s.MaxSecondsInGame);
}

// Only negative values are replaced. Zero is kept: Enabled 0 switches the feature off, and
// Frequency 0 acts like 1, since the countdown then starts at -1 and is already due.
void CollapsibleBannerManager::CollapsibleSettings::RemoveNegatives() {
    if (Enabled < 0) Enabled = 1;
    if (StartingGame < 0) StartingGame = 1;
    if (Frequency < 0) Frequency = 1;
    if (MaxSecondsInGame < 0) MaxSecondsInGame = 30;
}

// Gives nothing when the text does not parse, is not an object or cannot fill the fields;
// ApplySettings then uses the defaults.
std::optional<CollapsibleBannerManager::CollapsibleSettings> CollapsibleBannerManager::CollapsibleSettings::FromJson(
    const std::string& text) {
    engine::Json j;
    if (!engine::ParseJson(text, j) || !j.is_object()) return std::nullopt;
    CollapsibleSettings s;
    if (!engine::FillFromJson(j, s)) return std::nullopt;
    return s;
}

// ---- life cycle ---------------------------------------------------------------------------------------

void CollapsibleBannerManager::Awake() {
    if (s_instance && s_instance != this) {
        // Only this extra component is destroyed, not its object. Start and OnDestroy compare with
        // s_instance as well, so the extra one neither reads settings nor clears the pointer to
        // the first.
        world().Destroy(this);
        return;
    }
    s_instance = this;
}

void CollapsibleBannerManager::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void CollapsibleBannerManager::Start() {
    if (s_instance != this) return;
    _currentGame = engine::Prefs::GetInt(CURRENT_GAME, 0);
    _settingsCoroutine = StartRoutine(ReadSettingsRoutine());
}

// Polls until remote configuration is ready or MAX_WAIT_SECONDS have passed. The check comes
// before the wait, so a service that is already ready costs no delay. After a timeout the value is
// still asked for, and whatever is there gets used.
engine::Routine CollapsibleBannerManager::ReadSettingsRoutine() {
    const double waitStart = engine::Time::realtimeSinceStartup();
    for (;;) {
        if (AdsPlatform::Current().remoteConfigReady && AdsPlatform::Current().remoteConfigReady()) break;
        if (engine::Time::realtimeSinceStartup() - waitStart >= MAX_WAIT_SECONDS) break;
        co_await engine::RealSeconds(WAIT_SECONDS_INTERVAL);
    }
    std::optional<std::string> text;
    if (AdsPlatform::Current().remoteValue) text = AdsPlatform::Current().remoteValue(REMOTE_CONFIG_JSON_NAME);
    ApplySettings(text);
    _settingsCoroutine = {};
}

void CollapsibleBannerManager::ApplySettings(const std::optional<std::string>& json) {
    std::optional<CollapsibleSettings> parsed;
    if (json && !json->empty()) parsed = CollapsibleSettings::FromJson(*json);
    if (!parsed) {
        if (_printLog)
            engine::Log::Warning(std::string("CollapsibleBannerManager: Error retrieving json from RemoteConfig with key '") +
                                 REMOTE_CONFIG_JSON_NAME + "'");
        parsed = CollapsibleSettings{};
    }
    parsed->RemoveNegatives();
    _remoteConfigSettings = parsed;
    // Exactly 1 enables the feature; any other value leaves it off.
    _enabled = parsed->Enabled == 1;
    _startingGame = parsed->StartingGame;
    _frequency = parsed->Frequency;
    _maxSecondsInGame = static_cast<float>(parsed->MaxSecondsInGame);
    // The game count loaded in Start may already have reached the starting game in an earlier run.
    // The countdown then begins in full: with Frequency 3 it is 2, so two new games get a normal
    // banner and the third the collapsible one.
    if (_currentGame >= _startingGame) {
        _stage = Stage::Collapsibles;
        _gamesToCollapsible = _frequency - 1;
    }
    if (_printLog)
        Trace("Collapsible manager:\nstartingGame: " + std::to_string(_startingGame) + "\nfrequency: " + std::to_string(_frequency) +
              "\nmaxTime: " + std::to_string(parsed->MaxSecondsInGame));
}

void CollapsibleBannerManager::Trace(const std::string& line) const {
    if (!_printLog) return;
    if (AdsManager* m = AdsManager::Instance())
        m->Log(line, AdFormat::BANNER);
    else
        engine::Log::Info(line);
}

// ---- banner requests ----------------------------------------------------------------------------------

void CollapsibleBannerManager::ShowBanner(bool isCollapsible, bool newGame) {
    if (DEBUG_forceCollapsibleAlways) {
        // The forced mode bypasses counting and timing. _enabled stays false afterwards, until
        // ApplySettings sets it again.
        _enabled = false;
        Ads::ShowBanner(isCollapsible);
        return;
    }
    if (!_enabled) {
        Ads::ShowBanner(isCollapsible);
        return;
    }
    Trace("Collapsible Manager -> ShowBanner");
    // Not a new game means a banner is coming back within the same one, so no game is counted. The
    // collapsible returns only if it was paused and not stopped, which _collapsibleBannerEnabled
    // tells apart.
    if (!newGame) {
        if (isCollapsible && _collapsibleBannerEnabled) {
            // The hidden collapsible banner comes back with the time it has left.
            Ads::ShowBanner(true);
            SetCollapsible(CollapsibleAction::Resume);
        } else {
            Ads::ShowBanner(false);
        }
        return;
    }
    Trace("Collapsible Manager -> New Game");
    if (_stage == Stage::NoCollapsibles) {
        Trace("Collapsible Manager -> _stage == Stage.NoCollapsibles");
        ++_currentGame;
        Trace("Collapsible Manager -> _currentGame: " + std::to_string(_currentGame));
        // With StartingGame 3 and a count of 0, games 1 and 2 get a normal banner and game 3 shows
        // the first collapsible at once. The count is stored at this point, so a later run with
        // the same settings begins in the Collapsibles stage.
        if (_currentGame >= _startingGame) {
            _stage = Stage::Collapsibles;
            Trace("Collapsible Manager -> _stage == Stage.Collapsibles");
            engine::Prefs::SetInt(CURRENT_GAME, _currentGame);
            engine::Prefs::Save();
            ShowCollapsibleNow();
        } else {
            Ads::ShowBanner(false);
        }
        return;
    }
    Trace("Collapsible Manager -> _stage == Stage.Collapsibles");
    // A request for a normal banner does not use up a step of the countdown.
    if (!isCollapsible) {
        Ads::ShowBanner(false);
        return;
    }
    Trace("Collapsible Manager -> _gamesToCollapsible: " + std::to_string(_gamesToCollapsible));
    if (_gamesToCollapsible <= 0) {
        ShowCollapsibleNow();
        return;
    }
    --_gamesToCollapsible;
    Trace("Collapsible Manager -> _gamesToCollapsible: " + std::to_string(_gamesToCollapsible));
    Ads::ShowBanner(false);
}

void CollapsibleBannerManager::ShowCollapsibleNow() {
    Trace("Collapsible Manager -> Show collapsible");
    // The countdown restarts at each collapsible shown, which keeps the spacing at one in every
    // _frequency eligible games.
    _gamesToCollapsible = _frequency - 1;
    Ads::ShowBanner(true);
    SetCollapsible(CollapsibleAction::Start);
}

void CollapsibleBannerManager::HideBanner() {
    Ads::HideBanner();
    // Pausing keeps the elapsed time for a later resume, whereas DestroyBanner stops and resets
    // it.
    if (_enabled && _collapsibleBannerEnabled) SetCollapsible(CollapsibleAction::Pause);
}

void CollapsibleBannerManager::DestroyBanner() {
    Ads::DestroyBanner();
    if (_enabled) SetCollapsible(CollapsibleAction::Stop);
}

// ---- visibility and timer -----------------------------------------------------------------------------

void CollapsibleBannerManager::SetCollapsible(CollapsibleAction action) {
    // "Enabled" means a collapsible is in use, perhaps hidden; "visible" means it is on screen.
    // Pause clears only the second, Stop clears both. The event is raised after every action, even
    // when the visibility did not change, so listeners must cope with repeats.
    switch (action) {
        case CollapsibleAction::Start:
            StartTimer(false);
            _collapsibleBannerEnabled = _collapsibleBannerVisible = true;
            break;
        case CollapsibleAction::Stop:
            StopTimer();
            _collapsibleBannerEnabled = _collapsibleBannerVisible = false;
            _elapsedTime = 0;
            break;
        case CollapsibleAction::Pause:
            StopTimer();
            _collapsibleBannerVisible = false;
            break;
        case CollapsibleAction::Resume:
            StartTimer(true);
            _collapsibleBannerVisible = true;
            break;
    }
    OnCollapsibleBannerChangedVisibility.Invoke(_collapsibleBannerVisible);
}

void CollapsibleBannerManager::StartTimer(bool resume) {
    // A timer that still runs stops first: two would count the same banner.
    StopTimer();
    ++_runningTimers;
    _timeCoroutine = StartRoutine(ElapsedTimeCoroutine(resume));
}

void CollapsibleBannerManager::StopTimer() {
    // Without a handle there is nothing to count down, so repeated stops cannot take
    // _runningTimers below the number of timers started.
    if (!_timeCoroutine) return;
    StopRoutine(_timeCoroutine);
    _timeCoroutine = {};
    --_runningTimers;
}

engine::Routine CollapsibleBannerManager::ElapsedTimeCoroutine(bool resume) {
    if (!resume) _elapsedTime = 0;
    while (_maxSecondsInGame > _elapsedTime) {
        co_await engine::RealSeconds(1.f);
        // Only completed seconds count. With a limit of 30, hiding the banner after 12.7 seconds
        // keeps 12, and 18 more follow on resume.
        _elapsedTime += 1;
    }
    // The routine signs itself off before calling DestroyBanner. That call reaches StopTimer,
    // which with the handle still set would stop this very routine and lower the count a second
    // time.
    --_runningTimers;
    _timeCoroutine = {};
    Trace("OnMaxCollapsibleBannerShowTimeReached");
    DestroyBanner();
    Ads::ShowBanner(false);
}

// ---- popup adapter ------------------------------------------------------------------------------------

void CollapsibleBannerPopupAdapter::PanelRect::Set(engine::Transform& rect) const {
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetAnchoredPosition(anchoredPosition);
    rect.SetSizeDelta(sizeDelta);
}

void CollapsibleBannerPopupAdapter::Start() {
    // The callbacks hold this reference instead of a bare pointer and check it on each call,
    // because an event may fire after the adapter is gone.
    engine::Ref<CollapsibleBannerPopupAdapter> self(this);
    if (popup) {
        popupRef_ = popup;
        // Each opening reads the current visibility afresh; without a manager it counts as not
        // visible, which gives the normal layout.
        openId_ = popup->OnOpen.Subscribe([self] {
            CollapsibleBannerPopupAdapter* a = self.Get();
            CollapsibleBannerManager* m = CollapsibleBannerManager::Instance();
            if (a) a->Apply(m && m->isCollapsibleBannerVisible());
        });
    }
    if (CollapsibleBannerManager* m = CollapsibleBannerManager::Instance()) {
        visibilityId_ = m->OnCollapsibleBannerChangedVisibility.Subscribe([self](bool visible) {
            if (CollapsibleBannerPopupAdapter* a = self.Get()) a->Apply(visible);
        });
        // The event reports only later actions, so the present state is applied once by hand.
        Apply(m->isCollapsibleBannerVisible());
    } else {
        engine::Log::Warning("[CollapsibleBannerPopupAdapter] no collapsible-banner manager: the popup keeps its normal layout");
    }
}

void CollapsibleBannerPopupAdapter::OnDestroy() {
    // The popup and the manager may be destroyed before the adapter, so each is looked up again
    // before unsubscribing.
    if (Popup* p = popupRef_.Get()) p->OnOpen.Unsubscribe(openId_);
    if (CollapsibleBannerManager* m = CollapsibleBannerManager::Instance())
        m->OnCollapsibleBannerChangedVisibility.Unsubscribe(visibilityId_);
}

// Sets the whole layout from the flag alone, so repeating a call with the same value gives the
// same result. The panel is optional, and empty entries in the object lists are skipped.
void CollapsibleBannerPopupAdapter::Apply(bool collapsibleVisible) {
    collapsedLayout_ = collapsibleVisible;
    if (panel) (collapsibleVisible ? collapsedPanelRect : normalPanelRect).Set(*panel);
    for (engine::GameObject* g : normalModeObjects)
        if (g) g->SetActive(!collapsibleVisible);
    for (engine::GameObject* g : collapsedModeObjects)
        if (g) g->SetActive(collapsibleVisible);
}

}  // namespace Orvanta
