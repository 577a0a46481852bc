#pragma once
// Consent hooks for the networks mediated behind the ad SDKs.
//
// MediatedNetworksUserConsent::SetConsent() runs just before an adapter starts its SDK: it passes the
// player's answer to the consent form (personalised ads allowed or not) to the second mediation
// service, whose networks take it as their consent flag. AudienceNetwork::AdSettings holds the data
// processing options of a mediated network whose SDK is not part of this game: it records them and
// logs that the SDK is missing.
#include <string>
#include <vector>

namespace Orvanta {

class MediatedNetworksUserConsent {
public:
    static void SetConsent();
};

namespace AudienceNetwork {
class AdSettings {
public:
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions);
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions, int country, int state);
    static const std::vector<std::string>& DataProcessingOptions();
};
}  // namespace AudienceNetwork

}  // namespace Orvanta
