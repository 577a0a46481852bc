/*
 * Passes the current consent answer to LevelPlay and keeps the data processing options in memory.
 * The answer is read at the moment of the call, so a later change reaches the SDK only through
 * another SetConsent.
 */
#include "ads/MediatedNetworksUserConsent.h"

#include "engine/Log.h"
#include "services/ConsentService.h"
#include "services/LevelPlaySdk.h"

namespace Orvanta {

void MediatedNetworksUserConsent::SetConsent() {
    Services::LevelPlaySdk::SetConsent(Services::ConsentService::PersonalisedAdsAllowed());
}

namespace AudienceNetwork {
namespace {
// A function-local static is built on first use, so callers don't depend on static initialization
// order.
std::vector<std::string>& Options() {
    static std::vector<std::string> options;
    return options;
}
}  // namespace

void AdSettings::SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions) {
    SetDataProcessingOptions(dataProcessingOptions, 0, 0);
}
void AdSettings::SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions, int country, int state) {
    // Each call replaces the whole list; country and state are only logged.
    Options() = dataProcessingOptions;
    engine::Log::Warning("[AudienceNetwork.AdSettings] no SDK in this game: data processing options kept (" +
                         std::to_string(dataProcessingOptions.size()) + ", country " + std::to_string(country) +
                         ", state " + std::to_string(state) + ")");
}
const std::vector<std::string>& AdSettings::DataProcessingOptions() { return Options(); }
}  // namespace AudienceNetwork

}  // namespace Orvanta
