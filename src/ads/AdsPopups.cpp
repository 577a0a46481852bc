#include "ads/AdsPopups.h"

#include "ads/Ads.h"
#include "ads/AdsManager.h"
#include "popups/PopupAds.h"

namespace Orvanta {

void ConnectAdsToPopups() {
    PopupAds::Install({[] { return Ads::WillInterstitialBeShown(); }, [] { Ads::ShowInterstitialAd(); },
                       [] { Ads::SetAppPausedInternally(); }});
    static bool forwarding = false;
    if (forwarding) return;
    forwarding = true;
    // Both events live for the whole run: the forwarding is never removed.
    Ads::OnInterstitialClosed().Subscribe([] { PopupAds::OnInterstitialClosed().Invoke(); });
    AdsManager::OnInterstitialFailedToShow.Subscribe([] { PopupAds::OnInterstitialFailedToShow().Invoke(); });
}

}  // namespace Orvanta
