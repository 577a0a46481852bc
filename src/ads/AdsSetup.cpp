#include "ads/AdsSetup.h"

#include <fstream>
#include <sstream>

#include "ads/AdmobAdsNetwork.h"
#include "ads/AdsManager.h"
#include "ads/AdsOverlay.h"
#include "analytics/FirebaseManager.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "framework/NetworkManager.h"
#include "framework/UniqueNamedObject.h"

namespace Orvanta {

namespace {
AdsOptions& Configured() {
    static AdsOptions options;
    return options;
}
}  // namespace

std::optional<AdsOptions> AdsOptions::Parse(std::string_view text, std::string* error) {
    AdsOptions o;
    std::string sdkText;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) continue;
        size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        if (key == "region") {
            if (value == "eea")
                o.region = Services::ConsentRegion::InsideGdprArea;
            else if (value == "other")
                o.region = Services::ConsentRegion::OutsideGdprArea;
            else {
                if (error) *error = "region must be eea or other";
                return std::nullopt;
            }
        } else if (key == "debugger" || key == "skipnoads") {
            if (value != "0" && value != "1") {
                if (error) *error = std::string(key) + " must be 0 or 1";
                return std::nullopt;
            }
            if (key == "debugger") o.debugger = value == "1";
            else o.skipNoAdsPhase = value == "1";
        } else {
            if (!sdkText.empty()) sdkText += ',';
            sdkText += std::string(item);
        }
    }
    std::optional<Services::MobileAdsSettings> sdk = Services::MobileAdsSettings::Parse(sdkText, error);
    if (!sdk) return std::nullopt;
    o.sdk = *sdk;
    return o;
}

std::optional<std::string> AdsOptions::ReadFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::string line, all;
    while (std::getline(in, line)) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::string cleaned;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r') cleaned += c;
        if (cleaned.empty()) continue;
        if (!all.empty()) all += ',';
        all += cleaned;
    }
    return all;
}

namespace {
bool& IsSet() {
    static bool set = false;
    return set;
}
}  // namespace

AnalyticsConsent AdsSetup::AnalyticsConsentFor(Services::ConsentAnswer answer) {
    AnalyticsConsent c;  // analytics storage only, as before any answer
    if (answer == Services::ConsentAnswer::Accepted) c.adStorage = c.adUserData = c.adPersonalization = true;
    return c;
}

void AdsSetup::FollowConsentInAnalytics() {
    static bool subscribed = false;
    if (subscribed) return;
    subscribed = true;
    Services::ConsentService::OnAnswered().Subscribe([](Services::ConsentAnswer answer) {
        // Closing the form answers nothing: the stored choice stays.
        if (answer == Services::ConsentAnswer::Accepted || answer == Services::ConsentAnswer::Rejected)
            FirebaseManager::SetConsent(AnalyticsConsentFor(answer));
    });
}

void AdsSetup::Configure(const AdsOptions& options) {
    Configured() = options;
    IsSet() = true;
}
bool AdsSetup::IsConfigured() { return IsSet(); }
void AdsSetup::ClearConfiguration() {
    Configured() = AdsOptions{};
    IsSet() = false;
}
AdsManager* AdsSetup::InstallIfConfigured(engine::World& world) { return IsSet() ? Install(world) : nullptr; }
const AdsOptions& AdsSetup::Options() { return Configured(); }

AdsManager* AdsSetup::Install(engine::World& world) {
    if (AdsManager* existing = AdsManager::Instance()) return existing;
    if (AdsManager* found = world.FindObjectOfType<AdsManager>(true)) return found;
    const AdsOptions& o = Configured();
    Services::MobileAds::SetSettings(o.sdk);
    Services::ConsentService::SetRegion(o.region);
    AdsOverlay::Create(world);
    FollowConsentInAnalytics();
    engine::World::BuildScope scope(world);
    // The app's services bring the reachability monitor (their instancer wakes first); without them a
    // monitor of its own lets the manager start.
    if (!NetworkManager::Instance() && !world.FindObjectOfType<NetworkManager>(true) &&
        !world.FindObjectOfType<UniqueNamedObjectInstancer>(true)) {
        engine::GameObject* net = world.Create("NetworkManager");
        net->DontDestroyOnLoad();
        net->AddComponent<NetworkManager>();
    }
    engine::GameObject* g = world.Create("AdsManager");
    g->DontDestroyOnLoad();
    auto* manager = g->AddComponent<AdsManager>();
    g->AddComponent<AdmobAdsNetwork>();
    for (AdFormat f : {AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED, AdFormat::APP_OPEN_AD})
        manager->m_adsToUse[FormatIndex(f)] = true;
    manager->m_enableDebugger = o.debugger;
    manager->m_avoidNoAdsPhaseForTest = o.skipNoAdsPhase;
    return manager;
}

}  // namespace Orvanta
