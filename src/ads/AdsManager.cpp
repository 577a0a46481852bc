// The ads manager's life cycle, configuration, network choice, ANR and region rules, ad phases,
// low-memory report, logging and debug overlay.
#include "ads/AdsManager.h"

#include <cmath>

#include "ads/AdsDebugger.h"
#include "ads/AdsPlatform.h"
#include "ads/AdmobAdsNetwork.h"
#include "engine/Application.h"
#include "engine/Format.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "framework/SystemControlOVT.h"

namespace Orvanta {

template <class V>
void VisitFields(AdsManager::RemoteConfigStructure& s, V&& v) {
    // Hands the visitor each field under its own name as the key. A field added to the record
    // needs a line here too, or it is not visited.
    v("TimeNoAds", s.TimeNoAds);
    v("TimeHighCPM", s.TimeHighCPM);
    v("TimeMediumCPM", s.TimeMediumCPM);
    v("RAM_Limit_GB", s.RAM_Limit_GB);
    v("LowEndTimeNoAds", s.LowEndTimeNoAds);
    v("LowEndTimeHighCPM", s.LowEndTimeHighCPM);
    v("LowEndTimeMediumCPM", s.LowEndTimeMediumCPM);
    v("TimeBetweenFullScreenAds", s.TimeBetweenFullScreenAds);
    v("ActionWithANR", s.ActionWithANR);
    v("NativeAdOrder", s.NativeAdOrder);
}

void AdsManager::RemoteConfigStructure::RemoveNegatives() {
    // A negative length would put a phase's end before its start: with TimeNoAds 100 and
    // TimeHighCPM -50, HIGH_CPM would end at 50.
    for (int* field : {&TimeNoAds, &TimeHighCPM, &TimeMediumCPM, &RAM_Limit_GB, &LowEndTimeNoAds, &LowEndTimeHighCPM,
                       &LowEndTimeMediumCPM})
        if (*field < 0) *field = 0;
}

int AdsManager::RemoteConfigStructure::GetPhaseTime(AdPhase phase, bool low) const {
    // The ends are running sums, not lengths. The defaults give 100, 200 and 300 s, or 200, 400
    // and 600 s on a low-memory device.
    switch (phase) {
        case AdPhase::NO_ADS: return GetTimeNoAds(low);
        case AdPhase::HIGH_CPM: return GetTimeNoAds(low) + GetTimeHighCPM(low);
        case AdPhase::MEDIUM_CPM: return GetTimeNoAds(low) + GetTimeHighCPM(low) + GetTimeMediumCPM(low);
        default: return 0;
    }
}

std::optional<AdsManager::RemoteConfigStructure> AdsManager::RemoteConfigStructure::FromJson(const std::string& text) {
    engine::Json j;
    if (!engine::ParseJson(text, j) || !j.is_object()) return std::nullopt;
    RemoteConfigStructure record;
    // A failed fill discards the whole record, so a half-read one does not reach the caller.
    if (!engine::FillFromJson(j, record)) return std::nullopt;
    return record;
}

AdPhase AdsManager::PhaseForPlayTime(int t, const RemoteConfigStructure& info, bool low) {
    // Each end belongs to the next phase. With the default lengths 99 is NO_ADS, 100 HIGH_CPM, 200
    // MEDIUM_CPM and 300 NORMAL_CPM. With all lengths 0, a play time of 0 is NORMAL_CPM at once.
    const int n = info.GetTimeNoAds(low), h = info.GetTimeHighCPM(low), m = info.GetTimeMediumCPM(low);
    if (t < n) return AdPhase::NO_ADS;
    if (t < n + h) return AdPhase::HIGH_CPM;
    if (t >= n + h + m) return AdPhase::NORMAL_CPM;
    return AdPhase::MEDIUM_CPM;
}

AdsManager::Region AdsManager::RegionForCountry(const std::optional<std::string>& countryCode) {
    // The match is exact: a missing code, or "ru" in small letters, counts as NON_RUSSIA.
    return countryCode && *countryCode == "RU" ? Region::RUSSIA : Region::NON_RUSSIA;
}

// ---- life cycle -------------------------------------------------------------------------------------

void AdsManager::Awake() {
    SingletonNetworkSystem<AdsManager>::Awake();
    m_requestedAdFormat.fill(false);
    m_showingAdFormat.fill(false);
    // Starting one full gap in the past lets the first request go out without waiting: with a gap
    // of 5 s, the last request counts as made at -5.
    m_lastTimeAdRequested.fill(-m_timeBetweenAdRequests);
    // A starting value only, which AssignNetworks replaces. Until RegisterNetworks fills the
    // adapter map, TryGetNetwork still answers null for these formats.
    m_networkTypes.fill(AdsNetworkType::ADMOB);
    ad_request_queue.clear();
    // An instance that is not the registered one must not take the facade over; OnDestroy likewise
    // clears the provider only if it is this object.
    if (IsRegisteredInstance()) Ads::SetProvider(this);
}

void AdsManager::Start() {
    m_lowMemoryId = engine::Application::OnLowMemory().Subscribe([this] { OnLowMemory(); });
    // Gaining focus is reported as paused = false, losing it as paused = true.
    m_focusId = engine::Application::OnFocus().Subscribe([this](bool focused) { OnApplicationPause(!focused); });
    // Updaters stay idle until ContinueInitialization has started the SDKs and sets this flag.
    m_perFrameProcessing = false;
    if (m_enableDebugger) ShowDebugger();
    // Adds the component only when neither this object nor the rest of the game has one.
    if (m_detectANR && !GetComponent<SystemControlOVT>() && !SystemControlOVT::Instance())
        gameObject()->AddComponent<SystemControlOVT>();
}

void AdsManager::OnDestroy() {
    // The handlers capture this, and the events they sit in can outlive the manager;
    // OnConsentProcessCompleted is even static. Each subscription left here would call into a
    // destroyed object.
    engine::Application::OnLowMemory().Unsubscribe(m_lowMemoryId);
    engine::Application::OnFocus().Unsubscribe(m_focusId);
    if (m_consentContinueId) OnConsentProcessCompleted.Unsubscribe(m_consentContinueId);
    m_consentContinueId = 0;
    for (auto& [network, id] : m_initSubscriptions) network->OnSDKInitialized.Unsubscribe(id);
    m_initSubscriptions.clear();
    if (Ads::Provider() == this) Ads::SetProvider(nullptr);
    SingletonNetworkSystem<AdsManager>::OnDestroy();
}

void AdsManager::Update() {
    if (!m_perFrameProcessing) return;
    // Updaters may remove themselves (and others may be added) while they run.
    std::vector<AdFormat> updaters = m_updaters;
    // The copy may still hold a format that an earlier updater of this pass removed, hence the
    // lookup before each run.
    for (AdFormat f : updaters)
        if (IsUpdaterRegistered(f)) RunUpdater(f);
}

// ---- initialisation -----------------------------------------------------------------------------------

void AdsManager::Initialize() {
    AssignNetworks();
    // Initialize can run again after a failed attempt, so an older subscription goes first; two of
    // them would continue the start-up twice.
    if (m_consentContinueId) OnConsentProcessCompleted.Unsubscribe(m_consentContinueId);
    m_consentContinueId = OnConsentProcessCompleted.Subscribe([this] { OnConsentCompletedContinue(); });
    // A consent process completed in an earlier attempt of this run does not complete again.
    if (m_isConsentProcessCompleted) {
        // This call also removes the subscription made just above.
        OnConsentCompletedContinue();
        return;
    }
    // Comes after the subscription: a gate that completes within this call would otherwise raise
    // the event unheard.
    StartConsentGate();
}

void AdsManager::AssignNetworks() {
    static const char* names[] = {"NONE", "ADMOB_LEVELPLAY", "ADMOB_X3M"};
    // The enum starts at -1, so adding 1 turns NONE into index 0 and ADMOB_X3M into index 2.
    Log(engine::Format("Settings AdNetworks: {0}", names[static_cast<int>(m_adNetworksChoosen) + 1]));
    using T = AdsNetworkType;
    switch (m_adNetworksChoosen) {
        case AdNetworksChoosen::NONE: m_networkTypes.fill(T::NONE); break;
        case AdNetworksChoosen::ADMOB_LEVELPLAY: m_networkTypes.fill(T::ADMOB); break;
        // The list goes by format index: 0 to 2 are served by X3M, 3 to 5 by ADMOB.
        case AdNetworksChoosen::ADMOB_X3M: m_networkTypes = {T::X3M, T::X3M, T::X3M, T::ADMOB, T::ADMOB, T::ADMOB}; break;
    }
    // Runs after the choice above so that a format switched off in the settings ends as NONE
    // whatever the choice was.
    for (int i = 0; i < AD_FORMAT_COUNT; ++i)
        if (!m_adsToUse[i]) m_networkTypes[i] = T::NONE;
}

void AdsManager::SetAllFormatsAdNetwork(AdsNetworkType network) {
    // Skips the formats the settings leave out, so a rule that forces a network cannot switch them
    // on again.
    for (int i = 0; i < AD_FORMAT_COUNT; ++i)
        if (m_adsToUse[i]) m_networkTypes[i] = network;
}

void AdsManager::OnConsentCompletedContinue() {
    if (m_consentContinueId) OnConsentProcessCompleted.Unsubscribe(m_consentContinueId);
    m_consentContinueId = 0;
    // A run still under way is stopped first, as two would register the networks and start the
    // SDKs side by side.
    StopRoutine(m_continueCoroutine);
    m_continueCoroutine = StartRoutine(ContinueInitialization());
}

engine::Routine AdsManager::ContinueInitialization() {
    Log("[AdsManager] Checking Firebase availability");
    const double waitStart = engine::Time::realtimeSinceStartup();
    for (;;) {
        // Asks every half second and goes on after 10 s at the latest. If the platform offers no
        // such query, the full time passes and the later steps still run.
        if (AdsPlatform::Current().remoteConfigReady && AdsPlatform::Current().remoteConfigReady()) break;
        if (engine::Time::realtimeSinceStartup() - waitStart >= MAX_WAIT_SECONDS) break;
        co_await engine::RealSeconds(WAIT_SECONDS_INTERVAL);
    }
    // The order matters. The remote record holds the ANR action, the rules settle the network
    // types that RegisterNetworks checks, and the handlers and ad identifiers must be in place
    // before InitializeSDK, since an adapter may answer at once.
    GetAdsInfoFromRemoteConfig();
    // Once the ANR rule has chosen a network, the region rule is skipped and cannot override it;
    // locationInfo then is not filled in by this run.
    if (!ApplyANRRule()) ApplyRegionRule();
    RegisterNetworks();
    SubscribeNetworkEvents();
    for (auto& [type, network] : m_adsNetworks) {
        if (m_testAds)
            network->SetTestIds();
        else
            network->SetIds();
    }
    const engine::DeviceInfo& device = engine::Application::device();
    const float deviceGB = static_cast<float>(device.systemMemoryMB) / 1024.f;
    Log("Device memory: " + engine::Format("{0}", deviceGB) + " GB");
    // Must precede InitializePhase: with every length 0, any stored time of 0 or more falls in
    // NORMAL_CPM.
    if (m_avoidNoAdsPhaseForTest) {
        m_adsInfo.TimeNoAds = m_adsInfo.TimeHighCPM = m_adsInfo.TimeMediumCPM = 0;
        m_adsInfo.LowEndTimeNoAds = m_adsInfo.LowEndTimeHighCPM = m_adsInfo.LowEndTimeMediumCPM = 0;
        m_adsInfo.TimeBetweenFullScreenAds = 1;
    }
    // Strictly below the limit: with a limit of 2, a device reporting 2048 MB is exactly 2.0 and
    // counts as high-end, while 1900 MB (about 1.86) is low-end. This picks which set of phase
    // lengths applies.
    m_isLowMemoryDevice = deviceGB < static_cast<float>(m_adsInfo.RAM_Limit_GB);
    Log(engine::Format("Time between fullscreen ads: {0}", m_adsInfo.TimeBetweenFullScreenAds));
    Log(std::string(m_isLowMemoryDevice ? "Low" : "High") + engine::Format("-end device (Limit: {0}GB)", m_adsInfo.RAM_Limit_GB));
    Log(engine::Format("NoAds time. high-end: {0}. low-end: {1}", m_adsInfo.TimeNoAds, m_adsInfo.LowEndTimeNoAds));
    Log(engine::Format("HighCPM time. high-end: {0}. low-end: {1}", m_adsInfo.TimeHighCPM, m_adsInfo.LowEndTimeHighCPM));
    Log(engine::Format("MediumCPM time. high-end: {0}. low-end: {1}", m_adsInfo.TimeMediumCPM, m_adsInfo.LowEndTimeMediumCPM));
    InitializePhase();
    // Counts the interval as already over at time 0, so the first full-screen ad is not held back
    // by it.
    m_lastTimeFullScreenAdShown = -m_adsInfo.TimeBetweenFullScreenAds;
    // Copy: an adapter may answer at once and change what the manager holds.
    std::vector<AdsNetwork*> networks;
    for (auto& [type, network] : m_adsNetworks) networks.push_back(network);
    for (AdsNetwork* network : networks) network->InitializeSDK();
    m_perFrameProcessing = true;
    // The routine is ending by itself; clearing the handle leaves nothing for a later StopRoutine
    // to act on.
    m_continueCoroutine = {};
}

void AdsManager::GetAdsInfoFromRemoteConfig() {
    Log("Retrieving AdsInfo");
    std::optional<std::string> text;
    if (AdsPlatform::Current().remoteValue) text = AdsPlatform::Current().remoteValue(REMOTE_CONFIG_JSON_NAME);
    std::optional<RemoteConfigStructure> parsed;
    // A missing value, an empty text and a record that does not parse all lead to the defaults
    // below.
    if (text && !text->empty()) parsed = RemoteConfigStructure::FromJson(*text);
    if (parsed) {
        m_adsInfo = *parsed;
        m_adsInfoRetrieved = true;
        Log("[AdsManager.GetAdsInfoFromRemoteConfig] SUCCESS");
    } else {
        // Assigned afresh so that a repeated start-up does not go on with values from the attempt
        // before.
        m_adsInfo = RemoteConfigStructure{};
        Log(std::string("[AdsManager.GetAdsInfoFromRemoteConfig]: ERROR retrieving json from RemoteConfig with key '") +
            REMOTE_CONFIG_JSON_NAME + "'");
    }
    m_adsInfo.RemoveNegatives();
}

bool AdsManager::ApplyANRRule() {
    // True means that the networks are settled and the caller must skip the region rule. False
    // covers no ANR, no platform query, and an action that changes nothing.
    if (!AdsPlatform::Current().hadANR || !AdsPlatform::Current().hadANR()) return false;
    switch (static_cast<ActionsWithANR>(m_adsInfo.ActionWithANR)) {
        case ActionsWithANR::NOADS:
            Log("User experienced ANRs before, Ads will be disabled");
            SetAllFormatsAdNetwork(AdsNetworkType::NONE);
            return true;
        case ActionsWithANR::CHANGE_TO_LEVELPLAY:
            Log("User experienced ANRs before, Ads will be served by LevelPlay");
            SetAllFormatsAdNetwork(AdsNetworkType::LEVELPLAY);
            return true;
        // Takes NONE and also numbers the enum does not know, such as 7 from the remote record.
        default:
            Log("User experienced ANRs before, but Ads will continue normally");
            return false;
    }
}

void AdsManager::ApplyRegionRule() {
    std::optional<std::string> code;
    if (AdsPlatform::Current().localeCountry) code = AdsPlatform::Current().localeCountry();
    engine::Log::Info("Locale country code: " + code.value_or(""));
    Region region = RegionForCountry(code);
    // A forced region replaces the detected one for the network choice, but the record below keeps
    // the real country code beside it.
    if (m_debugRegion != Region::NONE) {
        Log(engine::Format("FORCED REGION: {0}", m_debugRegion == Region::RUSSIA ? "RUSSIA" : "NON_RUSSIA"));
        region = m_debugRegion;
    }
    Log(engine::Format("Country: {0}, Region: {1}", code.value_or("UNKNOWN"), region == Region::RUSSIA ? "RUSSIA" : "NON_RUSSIA"));
    m_locationInfo.emplace(code, region);
    if (region == Region::RUSSIA) SetAllFormatsAdNetwork(AdsNetworkType::LEVELPLAY);
}

void AdsManager::RegisterNetworks() {
    m_adsNetworks.clear();
    // The candidate adapters in their order; only the first network is part of this game.
    if (auto* admob = GetComponent<AdmobAdsNetwork>(); admob && admob->IsSDKActive())
        m_adsNetworks[admob->NetworkName()] = admob;
    for (int i = 0; i < AD_FORMAT_COUNT; ++i) {
        if (m_networkTypes[i] == AdsNetworkType::NONE) continue;
        const AdFormat format = static_cast<AdFormat>(i);
        // Null when the assigned type has no entry in the map. Setting the type to NONE makes
        // IsUsingAdFormat answer no from here on, so the rest of the manager leaves the format
        // alone.
        AdsNetwork* network = TryGetNetwork(format);
        // A format whose network has no adapter here is switched off like one the network lacks.
        if (!network || !network->HasFormat(format)) {
            engine::Log::Error(engine::Format("{0} does not support ad format: {1}", AdsNetworkTypeName(m_networkTypes[i]),
                                              AdFormatName(format)));
            m_networkTypes[i] = AdsNetworkType::NONE;
        }
    }
}

void AdsManager::SubscribeNetworkEvents() {
    // Handlers of an earlier start-up go first, or one SDK answer would be counted more than once.
    for (auto& [network, id] : m_initSubscriptions) network->OnSDKInitialized.Unsubscribe(id);
    m_initSubscriptions.clear();
    for (auto& [type, network] : m_adsNetworks)
        m_initSubscriptions.push_back({network, network->OnSDKInitialized.Subscribe([this] { CheckNetworkInitialization(); })});
    for (int i = 0; i < AD_FORMAT_COUNT; ++i) {
        const AdFormat format = static_cast<AdFormat>(i);
        AdsNetwork* network = TryGetNetwork(format);
        if (!network) continue;
        // Banners get a start-up check of their own; the other formats are kept loaded by an
        // updater, which starts once their network's SDK is ready.
        if (format == AdFormat::BANNER)
            network->OnSDKInitialized.Subscribe([this] { BannerStartUpCheck(); });
        else
            network->OnSDKInitialized.Subscribe([this, format] { RegisterUpdater(format); });
    }
}

void AdsManager::CheckNetworkInitialization() {
    ++networkSDKsInitialized;
    // Passes on the last expected answer: with two adapters the first gives 1 < 2 and returns, the
    // second goes on.
    if (networkSDKsInitialized < static_cast<int>(m_adsNetworks.size())) return;
    InitializationPass();
    // The adapter drops its subscribers after raising the event.
    m_initSubscriptions.clear();
}

bool AdsManager::IsUsingAdFormat(AdFormat format) const {
    // NONE and Count are no real formats and are ruled out before the array is indexed.
    return format != AdFormat::NONE && format != AdFormat::Count && m_networkTypes[FormatIndex(format)] != AdsNetworkType::NONE;
}

AdsNetworkType AdsManager::GetAdsNetworkType(AdFormat format) const {
    if (format == AdFormat::NONE || format == AdFormat::Count) return AdsNetworkType::NONE;
    return m_networkTypes[FormatIndex(format)];
}

AdsNetwork* AdsManager::TryGetNetwork(AdFormat format) const {
    if (!IsUsingAdFormat(format)) return nullptr;
    // A format can be in use and still have no adapter, so callers must be ready for null in both
    // cases.
    auto it = m_adsNetworks.find(m_networkTypes[FormatIndex(format)]);
    return it == m_adsNetworks.end() ? nullptr : it->second;
}

// ---- ad phases ----------------------------------------------------------------------------------------

void AdsManager::InitializePhase() {
    m_lastStoredTime = engine::Prefs::GetInt(PLAYED_TIME_PPKEY, 0);
    // Resumes from the time stored by earlier launches; a first launch reads 0. Needs m_adsInfo
    // and m_isLowMemoryDevice to be final.
    m_currentAdPhase = PhaseForPlayTime(m_lastStoredTime, m_adsInfo, m_isLowMemoryDevice);
    StopRoutine(m_changePhaseCoroutine);
    // NORMAL_CPM is the last phase, so no clock is needed and the stored time stops growing.
    if (m_currentAdPhase != AdPhase::NORMAL_CPM) m_changePhaseCoroutine = StartRoutine(ChangePhaseRoutine());
}

engine::Routine AdsManager::ChangePhaseRoutine() {
    for (;;) {
        if (m_currentAdPhase == AdPhase::NORMAL_CPM) {
            m_changePhaseCoroutine = {};
            co_return;
        }
        co_await engine::RealSeconds(static_cast<float>(PHASES_ELAPSED_SECONDS));
        m_lastStoredTime += PHASES_ELAPSED_SECONDS;
        // Saved at every tick, so quitting loses less than one tick of 10 s.
        engine::Prefs::SetInt(PLAYED_TIME_PPKEY, m_lastStoredTime);
        engine::Prefs::Save();
        // With the defaults on a high-end device, a stored 90 becomes 100 after one tick, meets
        // the end of NO_ADS and starts HIGH_CPM. One tick moves at most one phase on.
        if (m_lastStoredTime >= m_adsInfo.GetPhaseTime(m_currentAdPhase, m_isLowMemoryDevice)) {
            // Relies on the AdPhase values following each other in the order of play.
            m_currentAdPhase = static_cast<AdPhase>(static_cast<int>(m_currentAdPhase) + 1);
            Log(engine::Format("{0} phase started", AdPhaseName(m_currentAdPhase)));
            OnAdPhaseChanged.Invoke(m_currentAdPhase);
            // The new phase may allow banners that the old one did not, so one that is wanted but
            // not on screen is started here.
            if (ShouldShowBanner() && !IsBannerShowing()) {
                StopRoutine(m_requestBannerCoroutine);
                m_requestBannerCoroutine = StartRoutine(BannerResetRoutine());
            }
        }
    }
}

// ---- low memory, logging, debug ------------------------------------------------------------------------

void AdsManager::OnLowMemory() {
    // Reports one warning per manager, however often the system repeats it.
    if (m_hasLowMemoryWarning) return;
    m_hasLowMemoryWarning = true;
    const engine::DeviceInfo& device = engine::Application::device();
    // Halves go to the even neighbour (the default rounding mode).
    const long gb = std::lrint(static_cast<double>(device.systemMemoryMB) / 1024.0);
    if (AdsPlatform::Current().sendEvent)
        AdsPlatform::Current().sendEvent("low_memory", {{"memory", std::to_string(gb)}, {"model", device.model}, {"action", "none"}});
}

void AdsManager::Log(const std::string& text, AdFormat context, bool toEngineLog) {
    if (toEngineLog) engine::Log::Info(text);
    // The debug overlay receives its lines here, even those kept out of the engine log.
    if (OnLogSent.HasListeners()) OnLogSent.Invoke(text, context);
}

bool AdsManager::IsTablet() {
    const AdsNetwork::Screen& screen = AdsNetwork::AdScreen();
    const float d = screen.dpi, w = screen.width, h = screen.height;
    // Unknown screen values count as no tablet and would otherwise divide by zero below.
    if (w <= 0 || h <= 0 || d <= 0) return false;
    const float diagonal = std::sqrt((h / d) * (h / d) + (w / d) * (w / d));
    const float ratio = std::max(w, h) / std::min(w, h);
    // Size alone is not enough. 1080 x 2400 at 400 dpi measures about 6.58 inches but has a ratio
    // of 2.22, so it is a phone; 1600 x 2560 at 300 dpi has 10.06 inches and 1.6, a tablet.
    return diagonal > 6.5f && ratio < 2.0f;
}

void AdsManager::ShowDebugger() {
    // A hidden overlay is switched on again with its old lines instead of building a second one.
    if (engine::GameObject* overlay = m_debuggerObject.Get()) {
        overlay->SetActive(true);
        return;
    }
    m_debuggerObject = AdsDebugger::Create(world(), this);
}

void AdsManager::HideDebugger() {
    // Deactivates without destroying, so ShowDebugger can bring the same overlay back.
    if (engine::GameObject* overlay = m_debuggerObject.Get()) overlay->SetActive(false);
}

bool AdsManager::isDebuggerActive() const {
    engine::GameObject* overlay = m_debuggerObject.Get();
    return overlay && overlay->activeSelf();
}

void AdsManager::ForceANR(engine::Button* button) {
    // Disabled before the call, so the button takes no second press.
    if (button) button->SetInteractable(false);
    ForceANR();
}

void AdsManager::ForceANR() {
    // Does nothing on a platform that provides no such function.
    if (AdsPlatform::Current().createANR) AdsPlatform::Current().createANR();
}

void AdsManager::ClaimOfflineRewards() { engine::Log::Error("[AdsManager.ClaimOfflineRewards] ADS_PLAYGAP not defined."); }

// Real time since start-up, narrowed to the float type in which the request and show times are
// kept.
float AdsManager::Now() const { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

}  // namespace Orvanta
