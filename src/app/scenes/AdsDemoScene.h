#pragma once
// The advertising demonstration: buttons that ask for every kind of ad the game shows (banner,
// collapsible banner, interstitial, rewarded, app-open) and the consent form, with the manager's state
// and the coins a rewarded ad doubles. The variants "AdsDemo/Banner", "AdsDemo/Collapsible",
// "AdsDemo/Interstitial", "AdsDemo/Rewarded", "AdsDemo/AppOpen" and "AdsDemo/Consent" show that one by
// themselves as soon as it is ready (what screenshots use). The demo skips the first minutes without
// ads; "AdsDemo/Consent" runs inside the GDPR area with no stored answer, the others outside it.
#include <string>

namespace engine {
class World;
}

void BuildAdsDemoScene(engine::World& world, const std::string& variant);
void RegisterAdsDemoScenes();
