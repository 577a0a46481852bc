/*
 * Ties a popup to remote rules and to an optional interstitial after closing. Start fetches the
 * rules, or waits until they are ready; FetchRules then subscribes to the moments they name, and a
 * moment whose conditions hold hands the popup to RemoteConfigPopupsManager. On closing, a
 * requested interstitial is awaited until it closes, fails or times out, and InterstitialEnded
 * then runs the stored callback. Rule and ad subscriptions sit in separate groups, so
 * UnsubscribeRules leaves the closing path working.
 */
#include "popups/RemoteConfigPopup.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"
#include "popups/PopupAds.h"
#include "popups/RemoteConfigPopupsManager.h"

namespace Orvanta {

bool RemoteConfigPopup::CheckConditions(const Conditions& c) const {
    const RemoteConfigPopupsManager* m = RemoteConfigPopupsManager::Instance();
    if (!m) return false;
    // With session_count 2 and session_step 3, sessions 2, 5 and 8 pass, while 4 fails because (4
    // - 2) % 3 is 2. Earlier sessions are turned away first, so the remainder is never taken of a
    // negative difference.
    if (c.session_count >= 0) {
        const int sessions = m->sessionCount();
        if (sessions < c.session_count) return false;
        // A step of 0 is no interval: like a negative step, only the session itself.
        if (c.session_step <= 0) {
            if (sessions != c.session_count) return false;
        } else if ((sessions - c.session_count) % c.session_step != 0) {
            return false;
        }
    }
    if (c.time_minutes >= 0 && m->sessionTotalMinutes() < static_cast<float>(c.time_minutes)) return false;
    if (c.games_played >= 0 && m->gamesPlayedCount() < c.games_played) return false;
    return true;
}

void RemoteConfigPopup::ShowIfConditionsMet(GameMoment moment) {
    if (!conditions) return;
    const char* name = GameMomentName(moment);
    for (const Conditions& c : *conditions) {
        if (c.game_moment != name || !CheckConditions(c)) continue;
        if (RemoteConfigPopupsManager* m = RemoteConfigPopupsManager::Instance()) m->AddToConditionMetSet(this);
        // The conditions are alternatives: the first one met is enough, and returning keeps the
        // popup from being added twice.
        return;
    }
}

void RemoteConfigPopup::Start() {
    RemoteConfigPopupsManager* m = RemoteConfigPopupsManager::Instance();
    if (m && m->isPopUpInfoReady())
        FetchRules();
    else
        ruleSubs_.Add(RemoteConfigPopupsManager::OnPopupInfoReady, [this] { FetchRules(); });
    adSubs_.Add(OnClose, [this] { ShowInterstitialOnClose(); });
    adSubs_.Add(PopupAds::OnInterstitialClosed(), [this] { InterstitialEnded("closed"); });
    adSubs_.Add(PopupAds::OnInterstitialFailedToShow(), [this] {
        if (waiting_) InterstitialEnded("failed to show");
    });
}

void RemoteConfigPopup::FetchRules() {
    // The wait for OnPopupInfoReady is in this group too, so it ends here, and a repeated fetch
    // does not double the subscriptions.
    ruleSubs_.Clear();
    moments_.clear();
    RemoteConfigPopupsManager* m = RemoteConfigPopupsManager::Instance();
    conditions = m ? m->ValidatePopup(this) : std::nullopt;
    if (!conditions) return;
    for (const Conditions& c : *conditions) {
        std::optional<GameMoment> moment = ParseGameMoment(c.game_moment);
        if (!moment) {
            engine::Log::Error("[RemoteConfigPopUp] ERROR: 'game_moment' not properly set. Read value: " + c.game_moment);
            continue;
        }
        // One subscription per moment is enough, since ShowIfConditionsMet goes through all the
        // conditions itself.
        if (std::find(moments_.begin(), moments_.end(), *moment) != moments_.end()) continue;
        moments_.push_back(*moment);
        if (engine::Event<GameMoment>* e = RemoteConfigPopupsManager::MomentEvent(*moment))
            ruleSubs_.Add(*e, [this](GameMoment at) { ShowIfConditionsMet(at); });
    }
}

void RemoteConfigPopup::UnsubscribeRules() {
    ruleSubs_.Clear();
    moments_.clear();
}

void RemoteConfigPopup::ShowInterstitialOnClose() {
    if (!_showInterstitialOnClose) return;
    _showInterstitialOnClose = false;
    if (!PopupAds::WillInterstitialBeShown()) {
        // Nothing will show: waiting for a close would wait for ever.
        InterstitialEnded("not shown");
        return;
    }
    // Set before the ad is requested, because the failure handler ignores reports that come while
    // nothing is waiting.
    waiting_ = true;
    // Unscaled time lets the timeout run on while game time is stopped.
    waitDeadline_ = engine::Time::unscaledTime() + INTERSTITIAL_TIMEOUT_SECONDS;
    PopupAds::ShowInterstitialAd();
}

void RemoteConfigPopup::InterstitialEnded(const char* how) {
    if (waiting_ && std::string_view(how) != "closed")
        engine::Log::Warning(std::string("[RemoteConfigPopUp] interstitial ") + how + ": going on without it");
    waiting_ = false;
    // The callback is taken out before it runs, so it runs once and may store a new one for a
    // later close.
    if (auto callback = std::exchange(interstitialClosedCallback, nullptr)) callback();
}

void RemoteConfigPopup::Update() {
    if (waiting_ && engine::Time::unscaledTime() >= waitDeadline_) InterstitialEnded("timed out");
}

void RemoteConfigPopup::OnDestroy() {
    // The handlers capture a bare `this`, so both groups are cleared before the object goes.
    ruleSubs_.Clear();
    adSubs_.Clear();
    if (RemoteConfigPopupsManager* m = RemoteConfigPopupsManager::Instance(); m && m->IsAdded(this)) m->Remove(this);
    Popup::OnDestroy();
}

}  // namespace Orvanta
