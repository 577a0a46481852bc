/*
 * Turns a comma-separated option text into settings and builds the advertising objects from them.
 * Text from a settings file is first reduced to the same comma-separated form; the parsed options
 * are then stored together with a flag that says they were set. Installing passes the stored
 * options to the simulated network, the consent service and the platform table, and puts the
 * manager and its network adapters on one object. Options and flag are process-wide, and a manager
 * that already exists does not pick up a later change, so configure before the first install.
 */
#include "ads/AdsSetup.h"

#include <cctype>
#include <algorithm>
#include <optional>

#include "ads/AdmobAdsNetwork.h"
#include "ads/AdsManager.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsPlatform.h"
#include "ads/LevelPlayAdsNetwork.h"
#include "ads/PlaygapAdsNetwork.h"
#include "engine/Application.h"
#include "engine/FileRead.h"
#include "engine/Json.h"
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

// Reads the items from left to right, and a repeated key overwrites its earlier value. One bad
// item fails the whole parse, so no half-filled options come back; error may be null.
std::optional<AdsOptions> AdsOptions::Parse(std::string_view text, std::string* error) {
    AdsOptions o;
    std::string sdkText;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // After the last item start passes text.size(), which ends the loop. A trailing comma
        // leaves start equal to the size: that gives one empty item, which is skipped, as is the
        // gap in "a=1,,b=2".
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
            else if (value == "ru") {
                // This region also sets the country, so order matters: "region=ru,country=DE" ends
                // with DE, while "country=DE,region=ru" ends with RU.
                o.region = Services::ConsentRegion::OutsideGdprArea;
                o.country = "RU";
            } else {
                if (error) *error = "region must be eea, other or ru";
                return std::nullopt;
            }
        } else if (key == "country") {
            // The cast is needed because isalpha is undefined for a negative char. The letters
            // keep the case they were given in.
            const bool letters = value.size() == 2 && std::isalpha(static_cast<unsigned char>(value[0])) &&
                                 std::isalpha(static_cast<unsigned char>(value[1]));
            if (!letters) {
                if (error) *error = "country must be a two-letter code";
                return std::nullopt;
            }
            o.country = std::string(value);
        } else if (key == "anraction") {
            if (value != "0" && value != "1" && value != "2") {
                if (error) *error = "anraction must be 0, 1 or 2";
                return std::nullopt;
            }
            o.anrAction = value[0] - '0';
        } else if (key == "debugger" || key == "skipnoads" || key == "anr" || key == "lowmem" || key == "native") {
            if (value != "0" && value != "1") {
                if (error) *error = std::string(key) + " must be 0 or 1";
                return std::nullopt;
            }
            const bool on = value == "1";
            if (key == "debugger") o.debugger = on;
            else if (key == "skipnoads") o.skipNoAdsPhase = on;
            else if (key == "anr") o.hadANR = on;
            else if (key == "lowmem") o.lowMemory = on;
            else o.native = on;
        } else {
            // Keys not handled above are collected for the SDK's own parser, which decides whether
            // they are valid. "region=eea,fill=0.5,debugger=1,seed=7" leaves "fill=0.5,seed=7"
            // here.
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
    engine::FileReadError why;
    const std::optional<std::string> text = engine::ReadRegularFile(path, engine::MAX_TEXT_FILE_BYTES, &why);
    if (!text) {
        if (error) *error = "cannot read " + path + " (" + why.message + ")";
        return std::nullopt;
    }
    std::string all;
    for (size_t at = 0; at < text->size();) {
        // On a last line without a newline find gives npos, the largest value, so min falls back
        // to the end of the text.
        const size_t end = std::min(text->find('\n', at), text->size());
        std::string line = text->substr(at, end - at);
        at = end + 1;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::string cleaned;
        // Blanks go everywhere, also inside a line, so items on one line still need commas between
        // them. The lines "fill = 0.5 # half" and "seed=7" become "fill=0.5,seed=7".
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

// Only Accepted widens the consent; every other answer gets the default record.
AnalyticsConsent AdsSetup::AnalyticsConsentFor(Services::ConsentAnswer answer) {
    AnalyticsConsent c;  // analytics storage only, as before any answer
    if (answer == Services::ConsentAnswer::Accepted) c.adStorage = c.adUserData = c.adPersonalization = true;
    return c;
}

// The flag keeps one subscription per process however many times an install runs; a second one
// would send each answer to analytics twice.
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

// Overrides entries of the process-wide platform table, which stay until
// AdsPlatform::ResetToDefaults(). The lambdas hold copies of the option values, so they do not
// depend on o staying alive.
void AdsSetup::ApplyDeviceOptions(const AdsOptions& o) {
    AdsPlatform& platform = AdsPlatform::Current();
    if (o.country) platform.localeCountry = [c = *o.country]() -> std::optional<std::string> { return c; };
    if (o.hadANR) platform.hadANR = [] { return true; };
    // This tests whether an action was given, not its value, so "anraction=0" also overrides the
    // remote record.
    if (o.anrAction) {
        // The configured action stands in the "AdSettings" record, whatever the remote one says.
        platform.remoteValue = [read = platform.remoteValue, action = *o.anrAction](const std::string& key) {
            std::optional<std::string> v = read ? read(key) : std::nullopt;
            if (key != AdsManager::REMOTE_CONFIG_JSON_NAME) return v;
            engine::Json j;
            // An absent, malformed or non-object record is replaced by an empty object, so action
            // 1 still yields {"ActionWithANR":1}.
            if (!v || !engine::ParseJson(*v, j) || !j.is_object()) j = engine::Json::object();
            j["ActionWithANR"] = action;
            return std::optional<std::string>(j.dump());
        };
    }
    if (o.lowMemory) engine::Application::device().systemMemoryMB = 1024;
}

AdsManager* AdsSetup::Install(engine::World& world) {
    // Two lookups, so that a manager already in the world is also found when Instance() does not
    // give it; either way nothing is configured again.
    if (AdsManager* existing = AdsManager::Instance()) return existing;
    if (AdsManager* found = world.FindObjectOfType<AdsManager>(true)) return found;
    const AdsOptions& o = Configured();
    // The settings and the region go in before the overlay and the manager are created, so nothing
    // built below starts from older values.
    Services::MobileAds::SetSettings(o.sdk);
    Services::ConsentService::SetRegion(o.region);
    AdsOverlay::Create(world);
    FollowConsentInAnalytics();
    // The scope stays open to the end of the function, covering the fields of the manager that are
    // set after its component is added.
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
    g->AddComponent<LevelPlayAdsNetwork>();
    g->AddComponent<XMediatorAdsNetwork>();
    g->AddComponent<PlaygapAdsNetwork>();
    // Rewarded interstitials are not switched on here, and native ads only when the options ask
    // for them.
    for (AdFormat f : {AdFormat::BANNER, AdFormat::INTERSTITIAL, AdFormat::REWARDED, AdFormat::APP_OPEN_AD})
        manager->m_adsToUse[FormatIndex(f)] = true;
    if (o.native) manager->m_adsToUse[FormatIndex(AdFormat::NATIVE_AD)] = true;
    ApplyDeviceOptions(o);
    manager->m_enableDebugger = o.debugger;
    manager->m_avoidNoAdsPhaseForTest = o.skipNoAdsPhase;
    return manager;
}

}  // namespace Orvanta
