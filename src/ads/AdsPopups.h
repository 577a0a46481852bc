#pragma once
// Connects the popups' view of the ads (Orvanta::PopupAds) to the ads facade: the interstitial queries
// and calls (installed again at every call, over whatever was installed), and the facade's
// interstitial-closed event (forwarded once per run).
namespace Orvanta {
void ConnectAdsToPopups();
}
