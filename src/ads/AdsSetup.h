#pragma once
// Puts the game's advertising in place: the ads manager with its AdMob adapter on one object kept
// across scene loads, and the overlay that draws the ads and the consent form. The game uses banners,
// interstitials, rewarded ads and app-open ads.
//
// Options (the executable's --ads, or a settings file), comma-separated key=value:
//   fill=F       share of ad loads that get an ad (0 to 1, default 1)
//   latency=S    seconds a load takes to answer (default 0.8)
//   fail=P       share of shows that fail (0 to 1, default 0)
//   init=S       seconds the SDK takes to start (default 0.5)
//   close=S      an interstitial's countdown before its close button (default 5)
//   video=S      a rewarded video's length (default 15)
//   seed=N       the simulated network's random seed
//   region=eea|other   inside or outside the GDPR area: inside, the consent form is asked (default eea)
//   debugger=1   show the ads debug overlay from the start
//   skipnoads=1  no first minutes without ads, one second between full-screen ads (testing only)
#include <optional>
#include <string>
#include <string_view>

#include "services/ConsentService.h"
#include "services/MobileAds.h"

namespace engine {
class World;
}

namespace Orvanta {

class AdsManager;
struct AnalyticsConsent;

struct AdsOptions {
    Services::MobileAdsSettings sdk;
    Services::ConsentRegion region = Services::ConsentRegion::InsideGdprArea;
    bool debugger = false;
    bool skipNoAdsPhase = false;

    static std::optional<AdsOptions> Parse(std::string_view text, std::string* error);
    // A settings file holds the same text (one or more per line, '#' starts a comment); this gives its
    // items as one comma-separated text, to be parsed alone or ahead of the command line's (later
    // items win).
    static std::optional<std::string> ReadFile(const std::string& path, std::string* error);
};

class AdsSetup {
public:
    // The options the next Install uses (the executable sets them from its command line).
    static void Configure(const AdsOptions& options);
    static const AdsOptions& Options();
    // Creates the manager (and the reachability monitor it starts from, when there is none yet) once per
    // run; later calls return the one there is.
    static AdsManager* Install(engine::World& world);
    // What every scene's services call: installs the ads once Configure() has been called (the
    // executable does; tests that build scenes get no ads unless they ask).
    static AdsManager* InstallIfConfigured(engine::World& world);
    static bool IsConfigured();
    static void ClearConfiguration();

    // The analytics consent that follows the player's answer to the consent form: accepting grants ad
    // storage, ad user data and ad personalisation besides analytics storage; rejecting keeps analytics
    // storage only.
    static AnalyticsConsent AnalyticsConsentFor(Services::ConsentAnswer answer);
    // Makes every later answer reach the analytics service's consent (once per run).
    static void FollowConsentInAnalytics();
};

}  // namespace Orvanta
