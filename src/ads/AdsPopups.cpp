#include "ads/AdsPopups.h"

#include "ads/Ads.h"
#include "popups/PopupAds.h"

namespace Orvanta {

void ConnectAdsToPopups() {
    static bool connected = false;
    if (connected) return;
    connected = true;
    PopupAds::Install({[] { return Ads::WillInterstitialBeShown(); }, [] { Ads::ShowInterstitialAd(); },
                       [] { Ads::SetAppPausedInternally(); }});
    // Both events live for the whole run: the forwarding is never removed.
    Ads::OnInterstitialClosed().Subscribe([] { PopupAds::OnInterstitialClosed().Invoke(); });
}

}  // namespace Orvanta
