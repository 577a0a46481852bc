#pragma once
// A popup that remote rules open (RemoteConfigPopupsManager). When it starts it fetches its conditions
// under _popupName and subscribes to the moments they name; at such a moment, the first condition of
// that moment that holds makes it a candidate, and the manager opens the candidate of the lowest
// _priority.
//
// Interstitial chaining: after ShowInterstitialOnNextClose (or BeforeInterstitial), closing the popup
// asks for an interstitial; the callback set with SetCallbackOnInterstitialClosed runs when it closes.
// The flow goes on just as well when the interstitial fails to show, when none will be shown at all, or
// after INTERSTITIAL_TIMEOUT_SECONDS of real time without a word from the ads.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "popups/Popup.h"
#include "popups/PopupRules.h"

namespace Orvanta {

class RemoteConfigPopup : public Popup {
public:
    static constexpr double INTERSTITIAL_TIMEOUT_SECONDS = 30;

    std::string _popupName;
    int _priority = 0;  // the lower, the sooner
    bool _showInterstitialOnClose = false;
    std::function<void()> interstitialClosedCallback;
    std::optional<std::vector<Conditions>> conditions;

    const std::string& popupName() const { return _popupName; }
    int priority() const { return _priority; }
    void ShowInterstitialOnNextClose() { _showInterstitialOnClose = true; }
    void SetCallbackOnInterstitialClosed(std::function<void()> callback) { interstitialClosedCallback = std::move(callback); }
    virtual bool CheckConditions(const Conditions& c) const;
    void ShowIfConditionsMet(GameMoment moment);
    // The moments this popup listens to (after its rules were fetched).
    const std::vector<GameMoment>& subscribedMoments() const { return moments_; }
    bool waitingForInterstitial() const { return waiting_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Stops listening to the rules' moments (the rules side only; interstitial chaining stays).
    void UnsubscribeRules();

private:
    void FetchRules();
    void ShowInterstitialOnClose();
    void InterstitialEnded(const char* how);

    std::vector<GameMoment> moments_;
    engine::Subscriptions ruleSubs_;
    engine::Subscriptions adSubs_;
    bool waiting_ = false;
    double waitDeadline_ = 0;
};

}  // namespace Orvanta
