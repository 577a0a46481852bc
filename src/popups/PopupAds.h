#pragma once
// What the popups ask of the ads manager, which sits above them: whether an interstitial will be shown
// now, showing one, telling it that the app sends the player away on its own account, and hearing when an
// interstitial closed or failed to show. The ads side installs the functions and raises the two events
// (Orvanta::Ads::ConnectPopups); until then no interstitial will be shown and nothing is raised.
#include <functional>

#include "engine/Event.h"

namespace Orvanta {

class PopupAds {
public:
    struct Table {
        std::function<bool()> willInterstitialBeShown;
        std::function<void()> showInterstitialAd;
        std::function<void()> setAppPausedInternally;
    };
    static bool WillInterstitialBeShown();
    static void ShowInterstitialAd();
    static void SetAppPausedInternally();
    static engine::Event<>& OnInterstitialClosed();
    static engine::Event<>& OnInterstitialFailedToShow();

    static void Install(Table table);
    static void ResetToDefaults();
};

}  // namespace Orvanta
