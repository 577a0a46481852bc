#pragma once
// Popups that remote rules open at moments of the game. The manager reads the rules once per run (from
// the remote value under remoteKey once the remote configuration has passed, else from the packaged
// resource defaultJsonResourceName), counts the sessions, the games and the play time in the
// preferences, raises the five moments and opens, of all popups whose conditions held at that moment,
// the one with the lowest priority number.
//
// Moments: start_app (the session is counted: the first arrival in appStartTargetScene after the rules
// were read), game_finish (GameFinished), back_to_menu (BackToMenu, or the active scene becoming
// menuSceneName from a scene not in ignoredSceneNames), after_ad (an interstitial closed), before_ad
// (BeforeInterstitial while an interstitial will be shown).
//
// Play time is counted in intervals: one starts when the manager wakes and whenever the window regains
// the focus, and ends when it loses the focus or the data is saved (saving starts the next one at once).
// Nothing is counted while the window has no focus. SaveData runs when the focus goes and at quit.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "framework/Singleton.h"
#include "popups/PopupRules.h"

namespace Orvanta {

class RemoteConfigPopup;

class RemoteConfigPopupsManager : public Singleton<RemoteConfigPopupsManager> {
public:
    static constexpr const char* PP_sessionCount = "F9u8w09oQntzBITU";
    static constexpr const char* PP_sessionTotalSeconds = "ftqjkn7Q5Xy9W4dy";
    static constexpr const char* PP_gamesPlayedCount = "yJtjCbD7d1VkOyZ9";

    std::string remoteKey = "PopupsConfig";
    std::string defaultJsonResourceName = "RemoteConfigPopups";
    std::string appStartTargetScene;  // empty: the scene that is active when the rules are read
    std::string menuSceneName;
    std::vector<std::string> ignoredSceneNames;

    // Where the rules come from; the defaults ask FirebaseManager (passed, and its value under remoteKey).
    // Tests and tools replace them before the manager starts.
    std::function<bool()> remoteReady;
    std::function<std::optional<std::string>(const std::string& key)> remoteValue;

    std::optional<PopUpContainer> popupConditionsContainer;

    // Static like the game's other class events: popups outlive nothing they subscribe to.
    static inline engine::Event<> OnPopupInfoReady;
    static inline engine::Event<GameMoment> OnAppStart, OnGameFinish, OnBackToMenu, OnAfterInterstitial,
        OnBeforeInterstitial;
    // The event of a moment; null for none and Count.
    static engine::Event<GameMoment>* MomentEvent(GameMoment moment);

    bool isPopUpInfoReady() const { return popupConditionsContainer.has_value(); }
    int sessionCount() const { return _sessionCount; }
    double sessionTotalSeconds() const;
    float sessionTotalMinutes() const { return static_cast<float>(sessionTotalSeconds() / 60.0); }
    int gamesPlayedCount() const { return _gamesPlayedCount; }
    bool hasAddSessionCount() const { return _hasAddSessionCount; }

    // Registers the popup under its name and gives its conditions (nothing for a duplicate name or a
    // name without rules).
    std::optional<std::vector<Conditions>> ValidatePopup(RemoteConfigPopup* popup);
    bool IsAdded(const RemoteConfigPopup* popup) const;
    void Remove(RemoteConfigPopup* popup);  // the name stays taken for the run
    void AddToConditionMetSet(RemoteConfigPopup* popup);

    void GameFinished(int addCount);
    void BackToMenu();
    // Returns the popup that opened before the interstitial (which then follows when it closes), or null:
    // then callbackOnClose ran at once when no interstitial will be shown.
    RemoteConfigPopup* BeforeInterstitial(std::function<void()> callbackOnClose);

    void ReadRules();
    void SaveData();

    // The clock of play time in seconds (monotonic); tests set their own before the manager wakes.
    static void SetClock(std::function<double()> clock);
    static double Now();

    int ExecutionOrder() const override { return -250; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Initialize();
    void CountSession();
    RemoteConfigPopup* ShowFirstCandidate();
    void OnActiveSceneChanged(const std::string& previous, const std::string& current);
    void OnFocus(bool focused);

    struct Entry {
        std::string name;
        engine::Ref<RemoteConfigPopup> popup;
    };
    std::vector<Entry> popupDic;
    std::vector<engine::Ref<RemoteConfigPopup>> popupsConditionMet;  // ascending priority, one per priority
    bool rulesRead_ = false;
    int _sessionCount = 0;
    bool _hasAddSessionCount = false;
    double _sessionTotalTime = 0;  // seconds
    double _sessionStartTime = 0;
    double _sessionLastStartTime = 0;
    bool focused_ = true;
    int _gamesPlayedCount = 0;
    engine::Subscriptions appSubs_;
    engine::Subscriptions ruleSubs_;
};

}  // namespace Orvanta
