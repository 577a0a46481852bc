/*
 * Loads, shows and destroys ads through the mobile-ads SDK and passes their events on to the ads
 * manager. Awake reads the ad units, SetIds or SetTestIds then copies one set into the current
 * record, and only after that do the create methods find a unit to ask for. The four full-screen
 * formats share one load, subscribe and show path that is steered by a format and a pointer to the
 * member holding the ad, while the banner has its own. SDK handlers do little themselves: they
 * post a step through OnMain, which ends in Report or, for paid events, in OnPaid and the revenue
 * report.
 */
#include "ads/AdmobAdsNetwork.h"

#include "ads/AdsManager.h"
#include "ads/AdsPlatform.h"
#include "engine/Application.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Resources.h"

namespace Orvanta {

using Services::AdError;
using Services::AdValue;
using Services::MobileAdKind;
using Services::MobileAds;

namespace {

// The tag only labels the log line that OnPaid writes; a format without a case of its own gets the
// general one.
const char* PaidTag(AdFormat format) {
    switch (format) {
        case AdFormat::BANNER: return "[Banner.OnPaidEvent]";
        case AdFormat::INTERSTITIAL: return "[Interstitial.OnPaidEvent]";
        case AdFormat::REWARDED: return "[Rewarded.OnPaidEvent]";
        case AdFormat::REWARDED_INTERSTITIAL: return "[RewardedInterstitial.OnPaidEvent]";
        case AdFormat::APP_OPEN_AD: return "[AppOpenAd.OnPaidEvent]";
        default: return "[OnPaidEvent]";
    }
}

AdsManager* Manager() { return AdsManager::Instance(); }

// Both fields are optional: banner relays pass neither, a failed load passes only the error, and a
// failed show passes the ad's response id and the error.
AdCallbackInfo Info(std::optional<std::string> adUnitId = std::nullopt, std::optional<std::string> error = std::nullopt) {
    AdCallbackInfo info;
    info.type = AdsNetworkType::ADMOB;
    info.adUnitId = std::move(adUnitId);
    info.error = std::move(error);
    return info;
}

// The manager's callbacks of one full-screen format, in the order of the SDK's events.
struct FullScreenCallbacks {
    void (AdsManager::*loaded)(const AdCallbackInfo&);
    void (AdsManager::*loadFailed)(const AdCallbackInfo&);
    void (AdsManager::*shown)(const AdCallbackInfo&);
    void (AdsManager::*showFailed)(const AdCallbackInfo&);
    void (AdsManager::*impression)(const AdCallbackInfo&);
    void (AdsManager::*closed)(const AdCallbackInfo&);
    void (AdsManager::*clicked)(const AdCallbackInfo&);
    // Null for formats that earn nothing. ShowFullScreen tests this field to decide whether to
    // show the ad with a reward handler.
    void (AdsManager::*reward)(const AdCallbackInfo&);
};

// The tables are function-local statics, so the returned reference stays valid until the program
// ends. Any format without a case, banners included, gets the interstitial table.
const FullScreenCallbacks& CallbacksOf(AdFormat format) {
    using M = AdsManager;
    static const FullScreenCallbacks interstitial{&M::InterstitialOnLoadedEvent, &M::InterstitialOnLoadFailed,
                                                  &M::InterstitialOnShowEvent, &M::InterstitialOnFailedToShowEvent,
                                                  &M::InterstitialOnImpressionRecordedEvent, &M::InterstitialOnClosedEvent,
                                                  &M::InterstitialOnClickedEvent, nullptr};
    static const FullScreenCallbacks rewarded{&M::RewardedOnLoadedEvent, &M::RewardedOnFailedToLoadEvent,
                                              &M::RewardedOnShowEvent, &M::RewardedOnFailedToShowEvent,
                                              &M::RewardedOnImpressionRecordedEvent, &M::RewardedOnClosedEvent,
                                              &M::RewardedOnClickedEvent, &M::RewardedOnEarnedReward};
    static const FullScreenCallbacks rewardedInterstitial{
        &M::RewardedInterstitialOnLoadedEvent, &M::RewardedInterstitialOnFailedToLoadEvent,
        &M::RewardedInterstitialOnShowEvent, &M::RewardedInterstitialOnFailedToShowEvent,
        &M::RewardedInterstitialOnImpressionRecordedEvent, &M::RewardedInterstitialOnClosedEvent,
        &M::RewardedInterstitialOnClickedEvent, &M::RewardedInterstitialEarnedReward};
    static const FullScreenCallbacks appOpen{&M::AppOpenAdOnLoadedEvent, &M::AppOpenAdOnFailedToLoadEvent,
                                             &M::AppOpenAdOnShowEvent, &M::AppOpenAdOnFailedToShowEvent,
                                             &M::AppOpenAdOnImpressionRecordedEvent, &M::AppOpenAdOnClosedEvent,
                                             &M::AppOpenAdOnClickedEvent, nullptr};
    switch (format) {
        case AdFormat::REWARDED: return rewarded;
        case AdFormat::REWARDED_INTERSTITIAL: return rewardedInterstitial;
        case AdFormat::APP_OPEN_AD: return appOpen;
        default: return interstitial;
    }
}

// Runs on the main thread at the next frame: the adapter's reaction to an SDK event.
void OnMain(engine::Ref<AdmobAdsNetwork> self, std::function<void(AdmobAdsNetwork&)> step) {
    // The step receives the adapter as an argument instead of capturing it, because the adapter
    // may be destroyed between the post and the run. In that case Get returns null and the step is
    // dropped, so the manager hears nothing of that event.
    engine::MainThread::Post([self, step = std::move(step)] {
        if (AdmobAdsNetwork* a = self.Get()) step(*a);
    });
}

// Does nothing when there is no manager or when the table has no callback for the event, so
// callers need not check either.
void Report(void (AdsManager::*callback)(const AdCallbackInfo&), const AdCallbackInfo& info) {
    if (AdsManager* m = Manager(); m && callback) (m->*callback)(info);
}

// Only string values are taken over. A key that is missing or has another type leaves the field as
// it was, so a partial file changes just the units it names.
void ReadIds(const nlohmann::json& j, AdmobAdsNetwork::AdmobIds& ids) {
    auto str = [&](const char* key, std::string& out) {
        // The contains test has to come first: on a const json object, operator[] with a missing
        // key is undefined behaviour.
        if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
    };
    auto phases = [&](const char* key, AdmobAdsNetwork::PhasesAdIds& out) {
        if (!j.contains(key) || !j[key].is_object()) return;
        const auto& p = j[key];
        // The first element spells out std::pair so that the list's type can be deduced; the two
        // plain braces after it convert to that type.
        for (auto [name, slot] : {std::pair{"high", &out.high}, {"medium", &out.medium}, {"normal", &out.normal}})
            if (p.contains(name) && p[name].is_string()) *slot = p[name].get<std::string>();
    };
    str("appId", ids.appId);
    phases("banner", ids.banner);
    phases("interstitial", ids.interstitial);
    str("rewarded", ids.rewarded);
    str("rewardedInterstitial", ids.rewardedInterstitial);
    str("appOpenAd", ids.appOpenAd);
    str("native", ids.native);
}

}  // namespace

// A true result says only that the file held a JSON object. Sections or platforms it lacks are
// skipped without a message and their records keep their values.
bool AdmobAdsNetwork::LoadIdsFromResource(const std::string& resourcePath) {
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(resourcePath);
    if (!j || !j->is_object()) {
        engine::Log::Error("[AdmobAdsNetwork] ad units file '" + resourcePath + "' missing or unreadable: no ad unit, no ad");
        return false;
    }
    // Each level is checked before it is indexed, since operator[] on this non-const json would
    // insert a null for a missing key and would throw on a value that cannot hold keys.
    auto section = [&](const char* set, const char* platform, AdmobIds& out) {
        if (j->contains(set) && (*j)[set].is_object() && (*j)[set].contains(platform) && (*j)[set][platform].is_object())
            ReadIds((*j)[set][platform], out);
    };
    section("production", "android", m_ids_android);
    section("production", "ios", m_ids_iOS);
    section("test", "android", m_testAdroidIDs);
    section("test", "ios", m_testiOSIDs);
    return true;
}

// The result is not needed here, because a failure has already been logged. Whoever reloads the
// ids later must call SetIds or SetTestIds again, as the current record is a copy.
void AdmobAdsNetwork::Awake() { LoadIdsFromResource(); }

void AdmobAdsNetwork::Update() { MobileAds::Pump(); }

// Returns a reference into the given record, so it is valid only as long as that record is. Any
// phase other than high and medium falls back to the normal unit.
const std::string& AdmobAdsNetwork::UnitForPhase(const PhasesAdIds& ids, AdPhase phase) {
    switch (phase) {
        case AdPhase::HIGH_CPM: return ids.high;
        case AdPhase::MEDIUM_CPM: return ids.medium;
        default: return ids.normal;
    }
}

Services::AdRequest AdmobAdsNetwork::BuildRequest(bool childDirected, bool collapsible, Services::AdPosition position) {
    Services::AdRequest request;
    if (childDirected) request.extras["npa"] = "1";
    // A position other than top or bottom adds no extra, so the request then goes out like one for
    // a normal banner.
    if (collapsible) {
        if (position == Services::AdPosition::Bottom) request.extras["collapsible"] = "bottom";
        if (position == Services::AdPosition::Top) request.extras["collapsible"] = "top";
    }
    return request;
}

Services::RequestConfiguration AdmobAdsNetwork::BuildConfiguration(bool childDirected, bool userUnderGDPR) {
    Services::RequestConfiguration c;
    c.tagForChildDirectedTreatment = childDirected ? Services::TagFor::True : Services::TagFor::False;
    c.maxAdContentRating = "G";
    // The age-of-consent tag is set only for users under GDPR and then follows the child-directed
    // answer; for others it keeps its default. A child under GDPR thus gets True for both tags, an
    // adult under GDPR gets False for both.
    if (userUnderGDPR) c.tagForUnderAgeOfConsent = childDirected ? Services::TagFor::True : Services::TagFor::False;
    return c;
}

void AdmobAdsNetwork::InitializeSDK() {
    MobileAds::SetiOSAppPauseOnBackground(true);
    AdsManager* m = Manager();
    if (m) m->Log(engine::Format("[{0}] Initializing...", "ADMOB"));
    // Without a manager both answers are false, so the configuration falls back to that of a user
    // who is neither a child nor under GDPR.
    const bool childDirected = m && m->TagForChildDirectedTreatment();
    // The configuration is set before Initialize, so that it is already in place when the SDK
    // starts.
    MobileAds::SetRequestConfiguration(BuildConfiguration(childDirected, m && m->IsUserUnderGDPR()));
    // The consent of mediated networks: the only mediated network here is the house network, which
    // follows the consent service's answer by itself.
    engine::Ref<AdmobAdsNetwork> self(this);
    // Initialization is still running when this method returns. The manager's log line and
    // OnSDKInitializedEvent follow from a posted step, once the SDK has answered.
    MobileAds::Initialize([self](const std::vector<Services::AdapterStatus>&) {
        OnMain(self, [](AdmobAdsNetwork& a) {
            if (AdsManager* m = Manager()) m->Log("[ADMOB] Initialization SUCCESS. Version " + MobileAds::Version());
            a.OnSDKInitializedEvent();
        });
    });
}

// ---- banner -------------------------------------------------------------------------------------------

int AdmobAdsNetwork::GetDP() const { return m_bannerSize == BannerSize::ADAPTIVE || AdsManager::IsTablet() ? 90 : 50; }

Services::AdSize AdmobAdsNetwork::BannerAdSize() const {
    if (m_bannerSize == BannerSize::ADAPTIVE) {
        const Screen& screen = AdScreen();
        // The SDK takes the width in density-independent pixels, of which 160 make an inch. A
        // screen 1080 pixels wide at 480 dpi has a scale of 3, which gives 360; a fraction is cut
        // off.
        return Services::AdSize::AnchoredAdaptive(static_cast<int>(screen.width / (screen.dpi / 160.f)));
    }
    return AdsManager::IsTablet() ? Services::AdSize::Leaderboard() : Services::AdSize::Banner();
}

// The ad unit, size and position are fixed when the view is created. A later change of phase or of
// the position setting takes effect only with the next banner.
void AdmobAdsNetwork::SystemCreateBanner() {
    AdsManager* m = Manager();
    const AdPhase phase = m ? m->CurrentAdPhase() : AdPhase::NORMAL_CPM;
    m_bannerAd = Services::BannerView::Create(UnitForPhase(m_ids_current.banner, phase), BannerAdSize(), m_bannerPosition);
    engine::Ref<AdmobAdsNetwork> self(this);
    // Builds a handler that carries just the adapter's Ref and the manager's method. It outlives
    // this call, so it must not capture local variables by reference.
    auto relay = [self](void (AdsManager::*callback)(const AdCallbackInfo&)) {
        return [self, callback] { OnMain(self, [callback](AdmobAdsNetwork&) { Report(callback, Info()); }); };
    };
    m_bannerAd->OnBannerAdLoaded = relay(&AdsManager::BannerOnLoadedEvent);
    // The view owns its handlers, so a shared pointer inside one would keep the view alive for
    // ever. The weak pointer also tells the step whether the failed view is still the current one:
    // if another has replaced it by then, the newer one is left alone.
    std::weak_ptr<Services::BannerView> failed = m_bannerAd;
    m_bannerAd->OnBannerAdLoadFailed = [self, failed](const AdError& e) {
        OnMain(self, [e, failed](AdmobAdsNetwork& a) {
            // A view whose load failed would read as a loaded banner for ever, and the next ShowBanner
            // would never ask again: it goes, so that the next ShowBanner requests a new one.
            if (a.m_bannerAd && a.m_bannerAd == failed.lock()) a.SystemDestroyBanner();
            // The report comes after the view has been removed, so a manager that asks for
            // IsBannerAdLoaded inside this callback already gets false.
            Report(&AdsManager::BannerOnLoadFailedEvent, Info(std::nullopt, e.message));
        });
    };
    m_bannerAd->OnAdImpressionRecorded = relay(&AdsManager::BannerOnImpressionRecordedEvent);
    m_bannerAd->OnAdClicked = relay(&AdsManager::BannerOnClickedEvent);
    m_bannerAd->OnAdFullScreenContentOpened = relay(&AdsManager::BannerOnShowEvent);
    m_bannerAd->OnAdFullScreenContentClosed = relay(&AdsManager::BannerOnClosedEvent);
    std::weak_ptr<Services::BannerView> weak = m_bannerAd;
    m_bannerAd->OnAdPaid = [self, weak](const AdValue& v) {
        std::string adapter;
        // The adapter name is read at the moment of the event and copied into the step, because
        // the view may be gone by the time the step runs.
        if (auto b = weak.lock()) adapter = b->GetResponseInfo().mediationAdapterClassName;
        OnMain(self, [v, adapter](AdmobAdsNetwork& a) { a.OnPaid(AdFormat::BANNER, v, adapter); });
    };
    const bool collapsible = m && m->currentBanner() == BannerType::COLLAPSIBLE;
    // LoadAd comes last: an event raised before the handlers were attached would be lost.
    m_bannerAd->LoadAd(BuildRequest(m && m->TagForChildDirectedTreatment(), collapsible, m_bannerPosition));
}

void AdmobAdsNetwork::SystemShowBanner() {
    if (m_bannerAd) m_bannerAd->Show();
}
void AdmobAdsNetwork::SystemHideBanner() {
    if (m_bannerAd) m_bannerAd->Hide();
}
void AdmobAdsNetwork::SystemDestroyBanner() {
    // With no banner this returns at once, so it can be called repeatedly. Resetting the pointer
    // afterwards makes IsBannerAdLoaded false and turns show and hide into no-ops.
    if (!m_bannerAd) return;
    m_bannerAd->Destroy();
    m_bannerAd.reset();
}

// ---- full-screen formats ------------------------------------------------------------------------------

void AdmobAdsNetwork::CreateFullScreen(MobileAdKind kind, AdFormat format, AdSlot slot) {
    AdsManager* m = Manager();
    const AdPhase phase = m ? m->CurrentAdPhase() : AdPhase::NORMAL_CPM;
    std::string unit;
    // Only interstitials have a unit for each ad phase; the other formats have a single unit
    // whatever the phase.
    switch (format) {
        case AdFormat::INTERSTITIAL: unit = UnitForPhase(m_ids_current.interstitial, phase); break;
        case AdFormat::REWARDED: unit = m_ids_current.rewarded; break;
        case AdFormat::REWARDED_INTERSTITIAL: unit = m_ids_current.rewardedInterstitial; break;
        default: unit = m_ids_current.appOpenAd; break;
    }
    engine::Ref<AdmobAdsNetwork> self(this);
    // The banner position is passed merely to fill the parameter: with collapsible false,
    // BuildRequest does not look at it.
    MobileAds::Load(kind, unit, BuildRequest(m && m->TagForChildDirectedTreatment(), false, m_bannerPosition),
                    [self, format, slot](std::shared_ptr<Services::FullScreenAd> ad, std::optional<AdError> error) {
                        OnMain(self, [ad, error, format, slot](AdmobAdsNetwork& a) {
                            const FullScreenCallbacks& cb = CallbacksOf(format);
                            // A missing ad counts as a failure even when the SDK gives no error,
                            // and is then reported as "no ad". The slot is not touched, so an ad
                            // loaded earlier stays available.
                            if (error || !ad) {
                                Report(cb.loadFailed, Info(std::nullopt, error ? error->message : "no ad"));
                                return;
                            }
                            // The ad is stored and its handlers are attached before the manager is
                            // told. A manager that shows the ad straight from the loaded callback
                            // therefore finds it in the slot and receives all its events.
                            a.*slot = ad;
                            a.SubscribeFullScreen(ad, format);
                            Report(cb.loaded, Info(ad->GetResponseInfo().responseId));
                        });
                    });
}

void AdmobAdsNetwork::SubscribeFullScreen(const std::shared_ptr<Services::FullScreenAd>& ad, AdFormat format) {
    engine::Ref<AdmobAdsNetwork> self(this);
    // The id and the adapter name are copied as strings, so that no handler has to hold the ad. A
    // handler with a shared pointer to its own ad would keep it from ever being freed.
    const std::string id = ad->GetResponseInfo().responseId;
    const std::string adapter = ad->GetResponseInfo().mediationAdapterClassName;
    const FullScreenCallbacks& cb = CallbacksOf(format);
    auto relay = [self, id](void (AdsManager::*callback)(const AdCallbackInfo&)) {
        return [self, id, callback] { OnMain(self, [id, callback](AdmobAdsNetwork&) { Report(callback, Info(id)); }); };
    };
    ad->OnAdFullScreenContentOpened = relay(cb.shown);
    // Capturing cb by value copies the whole table into the handler, although cb itself is a
    // reference.
    ad->OnAdFullScreenContentFailed = [self, id, cb](const AdError& e) {
        OnMain(self, [id, cb, e](AdmobAdsNetwork&) { Report(cb.showFailed, Info(id, e.message)); });
    };
    ad->OnAdImpressionRecorded = relay(cb.impression);
    ad->OnAdFullScreenContentClosed = relay(cb.closed);
    ad->OnAdClicked = relay(cb.clicked);
    // Paid events go to OnPaid rather than to a manager callback, because the amount has to be
    // stored and reported as revenue.
    ad->OnAdPaid = [self, format, adapter](const AdValue& v) {
        OnMain(self, [format, v, adapter](AdmobAdsNetwork& a) { a.OnPaid(format, v, adapter); });
    };
}

void AdmobAdsNetwork::ShowFullScreen(AdSlot slot, AdFormat format) {
    // The local copy keeps the ad alive during Show even if a callback empties the slot. An empty
    // slot returns silently, without a failed-to-show event. Showing does not clear the slot
    // either: the ad stays there until it is destroyed or the next successful load replaces it.
    std::shared_ptr<Services::FullScreenAd> ad = this->*slot;
    if (!ad) return;
    const FullScreenCallbacks& cb = CallbacksOf(format);
    if (!cb.reward) {
        ad->Show();
        return;
    }
    engine::Ref<AdmobAdsNetwork> self(this);
    const std::string id = ad->GetResponseInfo().responseId;
    // The manager learns only which ad earned the reward, by its response id; the SDK's reward
    // object itself is not passed on.
    ad->Show([self, id, cb](const Services::Reward&) {
        OnMain(self, [id, cb](AdmobAdsNetwork&) { Report(cb.reward, Info(id)); });
    });
}

void AdmobAdsNetwork::SystemCreateInterstitial() {
    // Kind, format and slot must belong together: the kind tells the SDK what to load, the format
    // picks the unit and the callbacks, and the slot is where the ready check, show and destroy
    // look for the ad.
    CreateFullScreen(MobileAdKind::Interstitial, AdFormat::INTERSTITIAL, &AdmobAdsNetwork::m_interstitialAd);
}
void AdmobAdsNetwork::SystemShowInterstitial() { ShowFullScreen(&AdmobAdsNetwork::m_interstitialAd, AdFormat::INTERSTITIAL); }
void AdmobAdsNetwork::SystemDestroyInterstitial() {
    // Destroy has to run before the reset, which may drop the last pointer to the ad. The other
    // full-screen formats keep the same order.
    if (m_interstitialAd) m_interstitialAd->Destroy();
    m_interstitialAd.reset();
}

void AdmobAdsNetwork::SystemCreateRewarded() {
    CreateFullScreen(MobileAdKind::Rewarded, AdFormat::REWARDED, &AdmobAdsNetwork::m_rewardedAd);
}
void AdmobAdsNetwork::SystemShowRewarded() { ShowFullScreen(&AdmobAdsNetwork::m_rewardedAd, AdFormat::REWARDED); }
void AdmobAdsNetwork::SystemDestroyRewarded() {
    if (m_rewardedAd) m_rewardedAd->Destroy();
    m_rewardedAd.reset();
}

void AdmobAdsNetwork::SystemCreateRewardedInterstitial() {
    CreateFullScreen(MobileAdKind::RewardedInterstitial, AdFormat::REWARDED_INTERSTITIAL,
                     &AdmobAdsNetwork::m_rewardedInterstitialAd);
}
void AdmobAdsNetwork::SystemShowRewardedInterstitial() {
    ShowFullScreen(&AdmobAdsNetwork::m_rewardedInterstitialAd, AdFormat::REWARDED_INTERSTITIAL);
}
void AdmobAdsNetwork::SystemDestroyRewardedInterstitial() {
    if (m_rewardedInterstitialAd) m_rewardedInterstitialAd->Destroy();
    m_rewardedInterstitialAd.reset();
}

void AdmobAdsNetwork::SystemCreateAppOpenAd() {
    CreateFullScreen(MobileAdKind::AppOpen, AdFormat::APP_OPEN_AD, &AdmobAdsNetwork::m_appOpenAd);
}
void AdmobAdsNetwork::SystemShowAppOpenAd() { ShowFullScreen(&AdmobAdsNetwork::m_appOpenAd, AdFormat::APP_OPEN_AD); }
void AdmobAdsNetwork::SystemDestroyAppOpenAd() {
    if (m_appOpenAd) m_appOpenAd->Destroy();
    m_appOpenAd.reset();
}

// ---- native (no implementation in this game) ------------------------------------------------------------

bool AdmobAdsNetwork::IsNativeAdLoaded() const {
    // Each call logs an error, so asking every frame would fill the log.
    engine::Log::Error("[AdmobAdsSystem.IsNativeAdLoaded] => OVT_NATIVE_ADS not defined.");
    return false;
}
void AdmobAdsNetwork::SystemCreateNativeAd() {
    engine::Log::Error("[AdmobAdsSystem.SystemCreateNativeAd] => OVT_NATIVE_ADS not defined.");
}
void AdmobAdsNetwork::SystemDestroyNativeAd() {
    AdsNetwork::SystemDestroyNativeAd();
    engine::Log::Error("[AdmobAdsSystem.SystemDestroyNativeAd] => OVT_NATIVE_ADS not defined.");
}
void AdmobAdsNetwork::RegisterNativeAdResources(const NativeAdDisplayObjects&) {
    engine::Log::Error("[AdmobAdsSystem.GetNativeAdResources] => OVT_NATIVE_ADS not defined.");
}
std::shared_ptr<NativeAdResources> AdmobAdsNetwork::RetrieveNativeAdResources() {
    engine::Log::Error("[AdmobAdsSystem.RetrieveNativeAdResources] => OVT_NATIVE_ADS not defined.");
    // Callers have to expect null, as there is never a resource object to hand out.
    return nullptr;
}

void AdmobAdsNetwork::DestroyAllAdFormats() {
    // A format that gets a slot of its own needs a line here too, or its ad would outlive this
    // cleanup.
    if (m_bannerAd) SystemDestroyBanner();
    if (m_interstitialAd) SystemDestroyInterstitial();
    if (m_rewardedAd) SystemDestroyRewarded();
    if (m_rewardedInterstitialAd) SystemDestroyRewardedInterstitial();
    if (m_appOpenAd) SystemDestroyAppOpenAd();
    // No native ad is ever held.
}

// ---- revenue ------------------------------------------------------------------------------------------

void AdmobAdsNetwork::OnPaid(AdFormat format, const AdValue& value, const std::string& adapterClassName) {
    if (AdsManager* m = Manager()) m->Log(PaidTag(format), format);
    // The impression is stored first because the overload without parameters reads it from this
    // field. It stays there for lastImpression until the next paid event overwrites it.
    m_adImpresionData.m_adValue = value;
    m_adImpresionData.m_mediationAdapterClassName = adapterClassName;
    SendPaidEventToSingular();
}

void AdmobAdsNetwork::SendPaidEventToSingular() {
    AdRevenueReport report;
    report.mediationPlatform = "Admob";
    report.currency = m_adImpresionData.m_adValue.currencyCode;
    // The SDK counts in millionths of the currency unit: 12500 micros become 0.0125.
    report.revenue = RevenueFromMicros(m_adImpresionData.m_adValue.valueMicros);
    report.adNetworkName = m_adImpresionData.m_mediationAdapterClassName;
    // Without a registered report function the revenue is not sent anywhere, though the stored
    // impression remains readable.
    if (AdsPlatform::Current().reportAdRevenue) AdsPlatform::Current().reportAdRevenue(report);
}

// Takes the same path as OnPaid but writes no log line; it also replaces the last stored
// impression.
void AdmobAdsNetwork::SendPaidEventToSingular(const AdValue& adValue, const std::string& mediatorAdapterClassName) {
    m_adImpresionData.m_adValue = adValue;
    m_adImpresionData.m_mediationAdapterClassName = mediatorAdapterClassName;
    SendPaidEventToSingular();
}

}  // namespace Orvanta
