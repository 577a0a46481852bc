#pragma once
// The mediation adapters' app keys and ad units, read from the packaged "MediationIds.json" (production
// and test values per service) that a release replaces. Absent file or member: empty strings, and the
// adapter's SDK then refuses to start.
#include <string>

namespace Orvanta {

struct MediationIds {
    struct LevelPlay {
        std::string android, ios;
    } levelplay;
    struct Playgap {
        std::string appKey, testAppKey;
    } playgap;
    struct XMediator {
        std::string appKey, banner, interstitial, rewarded;
    };
    XMediator xmediator, xmediatorTest;

    // Read once per run (tests may read another resource path).
    static const MediationIds& Packaged();
    static MediationIds Load(const std::string& resourcePath);
};

}  // namespace Orvanta
