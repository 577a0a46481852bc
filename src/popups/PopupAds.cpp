/*
 * Passes the popups' ad requests on to functions held in one shared table. An empty slot makes the
 * query answer false and the actions do nothing.
 */
#include "popups/PopupAds.h"

namespace Orvanta {

namespace {
// Built on first use, so it is ready even for calls made during static initialisation.
PopupAds::Table& Current() {
    static PopupAds::Table table;
    return table;
}
}  // namespace

bool PopupAds::WillInterstitialBeShown() { return Current().willInterstitialBeShown && Current().willInterstitialBeShown(); }
void PopupAds::ShowInterstitialAd() {
    if (Current().showInterstitialAd) Current().showInterstitialAd();
}
void PopupAds::SetAppPausedInternally() {
    if (Current().setAppPausedInternally) Current().setAppPausedInternally();
}
engine::Event<>& PopupAds::OnInterstitialClosed() {
    static engine::Event<> event;
    return event;
}
engine::Event<>& PopupAds::OnInterstitialFailedToShow() {
    static engine::Event<> event;
    return event;
}
// Replaces the whole table, so a slot left empty here also drops its earlier function.
void PopupAds::Install(Table table) { Current() = std::move(table); }
void PopupAds::ResetToDefaults() { Current() = Table{}; }

}  // namespace Orvanta
