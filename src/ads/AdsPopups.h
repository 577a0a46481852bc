#pragma once
// Connects the popups' view of the ads (Orvanta::PopupAds) to the ads facade: the interstitial queries
// and calls, and the facade's interstitial-closed event. Once per run; later calls change nothing.
namespace Orvanta {
void ConnectAdsToPopups();
}
