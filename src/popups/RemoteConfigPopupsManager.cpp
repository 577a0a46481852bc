/*
 * Reads popup rules once, then opens at most one popup at each moment of the game. Update waits
 * for remoteReady, and ReadRules fills popupConditionsContainer, raises OnPopupInfoReady and calls
 * Initialize, which counts the session and subscribes to scene changes and closed interstitials.
 * Each moment has two steps: its event is invoked so that popups can enter popupsConditionMet
 * through AddToConditionMetSet, then ShowFirstCandidate empties that list and opens from it. The
 * counters are loaded in Awake, kept in memory and written back by SaveData.
 */
#include "popups/RemoteConfigPopupsManager.h"

#include "framework/DataSaver.h"

#include <algorithm>
#include <chrono>

#include "analytics/FirebaseManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "popups/PopupAds.h"
#include "popups/RemoteConfigPopup.h"

namespace Orvanta {

namespace {

// Built on first use, so SetClock works before a manager exists. While it is empty, Now falls back
// to the steady clock.
std::function<double()>& Clock() {
    static std::function<double()> clock;
    return clock;
}

constexpr const char* TAG = "[RemoteConfigPopUpsManager] ";

}  // namespace

void RemoteConfigPopupsManager::SetClock(std::function<double()> clock) { Clock() = std::move(clock); }

double RemoteConfigPopupsManager::Now() {
    if (Clock()) return Clock()();
    using namespace std::chrono;
    // A steady clock doesn't jump when the system time is changed, so differences between two
    // readings are usable as play time.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

engine::Event<GameMoment>* RemoteConfigPopupsManager::MomentEvent(GameMoment moment) {
    switch (moment) {
        case GameMoment::start_app: return &OnAppStart;
        case GameMoment::game_finish: return &OnGameFinish;
        case GameMoment::back_to_menu: return &OnBackToMenu;
        case GameMoment::after_ad: return &OnAfterInterstitial;
        case GameMoment::before_ad: return &OnBeforeInterstitial;
        default: return nullptr;
    }
}

void RemoteConfigPopupsManager::Awake() {
    Singleton::Awake();
    // An instance that isn't the registered one gets no counters and no subscriptions. Start,
    // Update and SaveData repeat the test, so it can't read the rules in Update or overwrite the
    // stored counters either.
    if (!IsRegisteredInstance()) return;
    _gamesPlayedCount = engine::Prefs::GetInt(PP_gamesPlayedCount, 0);
    _sessionCount = engine::Prefs::GetInt(PP_sessionCount, 0);
    _sessionTotalTime = engine::Prefs::GetFloat(PP_sessionTotalSeconds, 0.f);
    // NaN fails each comparison, so the negated form catches it where a plain "< 0" would let it
    // through.
    if (!(_sessionTotalTime >= 0)) _sessionTotalTime = 0;  // a damaged store (negative, NaN) counts from zero
    _sessionStartTime = _sessionLastStartTime = Now();
    appSubs_.Add(engine::Application::OnFocus(), [this](bool focused) { OnFocus(focused); });
    appSubs_.Add(engine::Application::OnQuit(), [this] { SaveData(); });
    // Every save hook of the app (scene changes, focus loss, quit) writes the counters; each save restarts
    // the counted interval, so the extra saves count nothing twice.
    appSubs_.Add(DataSaver::OnSavePreferences, [this] { SaveData(); });
}

void RemoteConfigPopupsManager::Start() {
    if (!IsRegisteredInstance()) return;
    // Sources set before Start are kept. The defaults look FirebaseManager up at each call, so it
    // may appear after this manager has started.
    if (!remoteReady) remoteReady = [] {
        FirebaseManager* firebase = FirebaseManager::Instance();
        return firebase && firebase->IsInitialized();
    };
    if (!remoteValue) remoteValue = [](const std::string& key) -> std::optional<std::string> {
        FirebaseManager* firebase = FirebaseManager::Instance();
        if (!firebase) return std::nullopt;
        Services::RemoteValue v = firebase->GetValue(key);
        // A missing key is reported as no value, which ReadRules treats like an empty text: it
        // loads the packaged rules.
        if (!v.exists) return std::nullopt;
        return v.stringValue;
    };
    // Read in the first Update, not here: the popups built with the manager have started by then and
    // hear start_app.
}

void RemoteConfigPopupsManager::Update() {
    // The remote configuration passes on some later frame (or never, offline).
    if (!rulesRead_ && IsRegisteredInstance() && remoteReady && remoteReady()) ReadRules();
}

void RemoteConfigPopupsManager::OnDestroy() {
    // The stored callbacks capture this, so both sets of subscriptions have to go with the object.
    appSubs_.Clear();
    ruleSubs_.Clear();
}

void RemoteConfigPopupsManager::ReadRules() {
    if (rulesRead_) return;
    // Set before the reading, so a failed attempt isn't repeated by Update and a callback that
    // calls ReadRules again returns at once.
    rulesRead_ = true;
    std::optional<std::string> text = remoteValue ? remoteValue(remoteKey) : std::nullopt;
    if (!text || text->empty()) {
        engine::Log::Info(TAG + remoteKey + " couldn't be loaded. Loading DEFAULT json.");
        text = engine::Resources::LoadText(defaultJsonResourceName);
        if (!text) {
            engine::Log::Error(std::string(TAG) + "ERROR: " + defaultJsonResourceName + " not found.");
            // An empty text still goes through the reader, so a missing resource follows the same
            // path as any other text.
            text = std::string();
        }
    }
    PopupRulesReading reading = PopupRules::Read(*text);
    for (const std::string& w : reading.warnings) engine::Log::Warning(std::string(TAG) + "WARNING: " + w);
    if (reading.container) {
        engine::Log::Info(TAG + std::string("rules read: ") + std::to_string(reading.container->popups.size()) + " popups");
        popupConditionsContainer = std::move(reading.container);
    }
    else
        engine::Log::Error(std::string(TAG) + "ERROR: JSON can't be read.");
    // Raised even if the reading failed, and before Initialize: a popup that subscribes to its
    // moments in this callback is in time for the start_app that Initialize may raise. The event
    // is static and serves one reading, hence the Clear.
    OnPopupInfoReady.Invoke();
    OnPopupInfoReady.Clear();
    Initialize();
}

void RemoteConfigPopupsManager::Initialize() {
    const std::string& active = engine::SceneManager::activeSceneName();
    // If the target scene isn't active yet, OnActiveSceneChanged counts the session on arrival
    // there.
    if (appStartTargetScene.empty() || active == appStartTargetScene) CountSession();
    ruleSubs_.Add(PopupAds::OnInterstitialClosed(), [this] {
        OnAfterInterstitial.Invoke(GameMoment::after_ad);
        ShowFirstCandidate();
    });
    ruleSubs_.Add(engine::SceneManager::activeSceneChanged(),
                  [this](const std::string& previous, const std::string& current) { OnActiveSceneChanged(previous, current); });
}

void RemoteConfigPopupsManager::CountSession() {
    if (_hasAddSessionCount) return;
    _hasAddSessionCount = true;
    // The number is raised before the event, so conditions see the new session: a stored 4 gives 5
    // during start_app. It reaches the preferences with the next SaveData.
    _sessionCount = engine::Prefs::GetInt(PP_sessionCount, 0) + 1;
    OnAppStart.Invoke(GameMoment::start_app);
    ShowFirstCandidate();
}

void RemoteConfigPopupsManager::OnActiveSceneChanged(const std::string& previous, const std::string& current) {
    // Comes before the ignored scenes are tested, so arriving from one of them still counts the
    // session. If the target is also the menu and the previous scene isn't ignored, one change
    // raises start_app and then back_to_menu.
    if (!_hasAddSessionCount && current == appStartTargetScene) CountSession();
    if (std::find(ignoredSceneNames.begin(), ignoredSceneNames.end(), previous) != ignoredSceneNames.end()) return;
    if (current != menuSceneName) return;
    BackToMenu();
}

void RemoteConfigPopupsManager::GameFinished(int addCount) {
    // Added before the event, so conditions on the number of games already include the one that
    // just ended.
    _gamesPlayedCount += addCount;
    OnGameFinish.Invoke(GameMoment::game_finish);
    ShowFirstCandidate();
}

void RemoteConfigPopupsManager::BackToMenu() {
    OnBackToMenu.Invoke(GameMoment::back_to_menu);
    ShowFirstCandidate();
}

// A null result has two meanings. With no interstitial coming, the callback has already run; with
// one coming but no popup opened, the callback has not run and isn't kept, so going on is up to
// the caller.
RemoteConfigPopup* RemoteConfigPopupsManager::BeforeInterstitial(std::function<void()> callbackOnClose) {
    if (!PopupAds::WillInterstitialBeShown()) {
        if (callbackOnClose) callbackOnClose();
        return nullptr;
    }
    OnBeforeInterstitial.Invoke(GameMoment::before_ad);
    RemoteConfigPopup* opened = ShowFirstCandidate();
    if (opened) {
        opened->SetCallbackOnInterstitialClosed(std::move(callbackOnClose));
        opened->ShowInterstitialOnNextClose();
    }
    return opened;
}

RemoteConfigPopup* RemoteConfigPopupsManager::ShowFirstCandidate() {
    RemoteConfigPopup* opened = nullptr;
    std::vector<engine::Ref<RemoteConfigPopup>> candidates;
    // Taking the whole list first means the losers of this moment don't compete at the next one,
    // and anything added while a popup opens goes into a fresh list.
    candidates.swap(popupsConditionMet);
    for (auto& ref : candidates) {
        // A candidate may have been destroyed since it was added; the next one in order of
        // priority is then tried.
        if (RemoteConfigPopup* p = ref.Get(); p && !p->IsDestroying()) {
            engine::Log::Info(TAG + std::string("opening ") + p->popupName());
            p->Open();
            // Open may leave the popup outside the stack. The result is then null, and the loop
            // still ends without trying another candidate.
            opened = p->IsInStack() ? p : nullptr;
            break;
        }
    }
    return opened;
}

void RemoteConfigPopupsManager::AddToConditionMetSet(RemoteConfigPopup* popup) {
    if (!popup) return;
    // Finds the first place whose priority isn't lower. With 1 and 5 in the list, a 3 goes between
    // them; a second 5 lands on the existing one and is dropped, so the first to come keeps the
    // priority.
    auto at = std::lower_bound(popupsConditionMet.begin(), popupsConditionMet.end(), popup->priority(),
                               [](const engine::Ref<RemoteConfigPopup>& r, int priority) {
                                   return r.Get() && r->priority() < priority;
                               });
    if (at != popupsConditionMet.end() && at->Get() && (*at)->priority() == popup->priority()) return;
    popupsConditionMet.insert(at, engine::Ref<RemoteConfigPopup>(popup));
}

std::optional<std::vector<Conditions>> RemoteConfigPopupsManager::ValidatePopup(RemoteConfigPopup* popup) {
    const std::string& name = popup->popupName();
    // A popup whose scene has gone (the game scene loaded again) no longer holds its name.
    std::erase_if(popupDic, [](const Entry& e) { return !e.popup.Get(); });
    for (const Entry& e : popupDic)
        if (e.name == name) {
            engine::Log::Info(TAG + std::string("Trying to add duplicate popups. Name: ") + name);
            return std::nullopt;
        }
    // The name is taken before the rules are looked up, so a popup without rules also counts as
    // added and blocks later ones of its name while it lives.
    popupDic.push_back({name, engine::Ref<RemoteConfigPopup>(popup)});
    if (!popupConditionsContainer) return std::nullopt;
    const PopUp* rules = popupConditionsContainer->Find(name);
    if (!rules) {
        engine::Log::Info(TAG + std::string("PopUp with name ") + name + " not found in JSON");
        return std::nullopt;
    }
    return rules->anyConditions;
}

bool RemoteConfigPopupsManager::IsAdded(const RemoteConfigPopup* popup) const {
    // Compares the object as well as the name, so a duplicate that ValidatePopup turned away gets
    // false.
    for (const Entry& e : popupDic)
        if (e.name == popup->popupName()) return e.popup.Get() == popup;
    return false;
}

// Does nothing: an entry leaves popupDic when ValidatePopup finds that its popup is gone.
void RemoteConfigPopupsManager::Remove(RemoteConfigPopup*) {}

double RemoteConfigPopupsManager::sessionTotalSeconds() const {
    // Adds the running interval without closing it. With 100 s stored and an interval begun at 50,
    // a call at 80 gives 130 with focus and 100 without. The max keeps a clock that went back from
    // subtracting time.
    return _sessionTotalTime + (focused_ ? std::max(0.0, Now() - _sessionLastStartTime) : 0.0);
}

void RemoteConfigPopupsManager::SaveData() {
    if (!IsRegisteredInstance()) return;
    // The interval up to now is counted once: the next one starts here.
    const double now = Now();
    if (focused_) _sessionTotalTime += std::max(0.0, now - _sessionLastStartTime);
    _sessionLastStartTime = now;
    engine::Prefs::SetFloat(PP_sessionTotalSeconds, static_cast<float>(_sessionTotalTime));
    engine::Prefs::SetInt(PP_sessionCount, _sessionCount);
    engine::Prefs::SetInt(PP_gamesPlayedCount, _gamesPlayedCount);
    engine::Prefs::Save();
}

void RemoteConfigPopupsManager::OnFocus(bool focused) {
    if (!focused) {
        // SaveData must run while focused_ is still true, or the interval that ends here would not
        // be added.
        if (focused_) SaveData();
        focused_ = false;
    } else if (!focused_) {
        // Reached only on a real return of the focus: a repeated "focused" message would otherwise
        // restart the interval and lose the time since its start.
        focused_ = true;
        _sessionLastStartTime = Now();
    }
}

}  // namespace Orvanta
