/*
 * Simulates an ad SDK with one banner, one interstitial and one rewarded video, raising its events
 * from a task queue driven by the caller. Init() must complete before loads have an effect; a load
 * draws its outcome at once and schedules the event, and Pump() runs the tasks that are due. Shows
 * go to the presenter shared through MobileAds, or are timed by the queue when there is none.
 * Everything lives in one unlocked State, so calls, Pump() and the presenter's answers belong on
 * one thread. Delays, fill rate and fail rate come from MobileAds::Settings().
 */
#include "services/LevelPlaySdk.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "services/Reachability.h"

namespace Orvanta::Services {

namespace {

// Ads of this SDK are numbered from here, apart from the first SDK's, for the shared presenter.
constexpr int ID_BASE = 5000000;

// order is the running number of the scheduling and settles the sequence of tasks with equal due
// times.
struct Task {
    double due;
    uint64_t order;
    std::function<void()> run;
};

// A load sets loading, its success sets ready, and a show trades ready for showing. A slot that is
// ready may be loaded again; the old ad stays showable until the new one replaces it.
struct FullScreenSlot {
    bool loading = false, ready = false, showing = false;
    int id = 0, creative = 0;
    std::string instance;
};

struct State {
    std::map<std::string, std::string> metaData;
    // Empty until SetConsent() is called, so "not told" differs from a refusal.
    std::optional<bool> consent;
    std::string appKey;
    bool initialized = false;
    std::vector<Task> tasks;
    std::vector<std::string> history;
    // The fixed seed makes a repeated sequence of calls draw the same outcomes, also after
    // Reset().
    std::mt19937 rng{7177};
    uint64_t nextOrder = 0;
    // Shared by banners and full-screen ads so that their ids do not collide; it is raised before
    // use, so the first id is 5000001.
    int nextId = ID_BASE;
    // The one banner.
    bool bannerLoading = false, bannerLoaded = false, bannerVisible = true, bannerPresented = false, bannerImpression = false;
    int bannerId = 0, bannerCreative = 0;
    AdSize bannerSize;
    AdPosition bannerPosition = AdPosition::Bottom;
    FullScreenSlot interstitial, rewarded;
};

State& S() {
    static State s;
    return s;
}

double Now() { return engine::Time::realtimeSinceStartup(); }
float Roll() { return std::uniform_real_distribution<float>(0.f, 1.f)(S().rng); }
int RollInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(S().rng); }

// A negative delay counts as 0. Even then the task waits for Pump(), so an event scheduled here
// does not run inside the call that caused it.
void Schedule(float delay, std::function<void()> run) {
    S().tasks.push_back({Now() + std::max(0.f, delay), S().nextOrder++, std::move(run)});
}

const char* InstanceNetwork(int roll) { return roll == 0 ? "ironSource" : "house"; }

std::optional<LevelPlayError> LoadOutcome() {
    const std::optional<NetworkReachability> forced = Reachability::Forced();
    if (forced && *forced == NetworkReachability::NotReachable) return LevelPlayError{520, "No internet connection"};
    if (Roll() >= MobileAds::Settings().fillRate) return LevelPlayError{509, "No ads to show"};
    return std::nullopt;
}

LevelPlayAdInfo InfoFor(const std::string& adUnit, const std::string& instance) {
    // rfind with position 0 can match only at the start, so this is a prefix test:
    // "ironSource-417" and "ironSource-banner" give "ironSource", "house-417" gives "house".
    return {adUnit, instance, instance.rfind("ironSource", 0) == 0 ? "ironSource" : "house"};
}

void Impression(const std::string& adUnit, const std::string& instance, int lowMicros, int highMicros) {
    LevelPlayImpressionData d;
    // One impression in eight comes without a revenue figure, as some instances report none.
    if (RollInt(0, 7) != 0) d.revenue = RollInt(lowMicros, highMicros) / 1000000.0;
    d.instanceId = instance;
    // The part before the dash, "house" for "house-417"; a name without a dash is taken whole.
    d.instanceName = instance.substr(0, instance.find('-'));
    d.auctionId = "lp-auction-" + std::to_string(S().nextOrder);
    d.adNetwork = InfoFor(adUnit, instance).adNetwork;
    d.placement = "DefaultPlacement";
    d.adUnit = adUnit;
    LevelPlaySdk::OnImpressionDataReady.Invoke(d);
}

// One of three equally likely rolls picks "ironSource", the other two "house".
std::string NewInstance() { return std::string(InstanceNetwork(RollInt(0, 2))) + "-" + std::to_string(RollInt(100, 999)); }

// adUnit is kept as a bare pointer until the scheduled task runs, so it must outlive the call, as
// the string literals passed here do. Holding the slot by reference works because it is part of
// the static State.
void LoadFullScreen(FullScreenSlot& slot, const char* adUnit, std::function<void(const LevelPlayAdInfo&)> onReady,
                    std::function<void(const LevelPlayError&)> onFailed) {
    // Recorded before the checks, so the history also holds loads that are then ignored. An
    // ignored load raises no event.
    S().history.push_back(adUnit);
    if (!S().initialized || slot.loading || slot.showing) return;
    slot.loading = true;
    std::optional<LevelPlayError> error = LoadOutcome();
    const std::string instance = NewInstance();
    const int creative = RollInt(0, 1 << 20);
    Schedule(MobileAds::Settings().latencySeconds, [&slot, error, instance, creative, adUnit, onReady, onFailed] {
        // Cleared before the callbacks, so a handler may start the next load from inside the
        // event.
        slot.loading = false;
        if (error) {
            onFailed(*error);
            return;
        }
        slot.ready = true;
        slot.id = ++S().nextId;
        slot.creative = creative;
        slot.instance = instance;
        onReady(InfoFor(adUnit, instance));
    });
}

// The callbacks and figures that set one ad type apart. opened, closed, clicked and failed are
// called without a check and must be set; succeeded may be empty. A set rewarded callback also
// selects the rewarded timing in ShowFullScreen().
struct ShowEvents {
    const char* adUnit;
    MobileAdKind kind;
    std::function<void(const LevelPlayAdInfo&)> opened, succeeded, closed, clicked;
    std::function<void(const LevelPlayError&, const LevelPlayAdInfo&)> failed;
    std::function<void(const LevelPlayAdInfo&)> rewarded;  // rewarded video only
    int lowMicros, highMicros;
};

// Failures are reported through the queue, while a successful show raises its opening events
// before it returns. The lambdas copy e, because the caller's ShowEvents is a local that is gone
// by the time they run.
void ShowFullScreen(FullScreenSlot& slot, const ShowEvents& e) {
    if (!slot.ready || slot.showing) {
        LevelPlayAdInfo none{e.adUnit, "", ""};
        Schedule(0, [e, none] { e.failed({509, "Show called without an ad ready"}, none); });
        return;
    }
    // The ad is used up before the failure roll, so a failed show also needs a new load.
    slot.ready = false;
    const LevelPlayAdInfo info = InfoFor(e.adUnit, slot.instance);
    if (Roll() < MobileAds::Settings().failRate) {
        Schedule(0, [e, info] { e.failed({510, "Ad failed to show"}, info); });
        return;
    }
    slot.showing = true;
    const std::string instance = slot.instance;
    // Ends the show. The reward is raised before the close, and showing is cleared ahead of both
    // so that their handlers can load the next ad, which LoadFullScreen() refuses during a show.
    // Focus returns last.
    auto finished = [&slot, e, info](bool watchedToEnd) {
        // Reset() clears showing, so an answer arriving after it raises no events.
        if (!slot.showing) return;
        slot.showing = false;
        if (e.rewarded && watchedToEnd) e.rewarded(info);
        e.closed(info);
        engine::Application::NotifyFocus(true);
    };
    e.opened(info);
    if (e.succeeded) e.succeeded(info);
    Impression(e.adUnit, instance, e.lowMicros, e.highMicros);
    engine::Application::NotifyFocus(false);
    const MobileAdsSettings settings = MobileAds::Settings();
    FullScreenPresentation p;
    p.adId = slot.id;
    p.kind = e.kind;
    p.creative = slot.creative;
    // A rewarded ad is governed by its video length, an interstitial by its close delay; the field
    // that does not apply is 0.
    p.closeAfterSeconds = e.rewarded ? 0 : settings.interstitialCloseSeconds;
    p.videoSeconds = e.rewarded ? settings.rewardedSeconds : 0;
    p.network = "LevelPlay";
    p.onClicked = [e, info] { e.clicked(info); };
    if (IAdPresenter* presenter = MobileAds::Presenter()) {
        // Shared by the copies of the callback. The showing flag alone would not do: once the next
        // ad of this slot is up, a repeated answer from the previous one would close it.
        auto once = std::make_shared<bool>(false);
        // The presenter answers on the main thread, which is where this SDK's events belong.
        p.onFinished = [finished, once](bool watched) {
            if (*once) return;
            *once = true;
            finished(watched);
        };
        presenter->PresentFullScreen(p);
    } else {
        // Without a presenter the ad ends by itself and counts as watched to the end. An
        // interstitial lasts at least one second, so a close delay of 0 becomes 1 and a delay of 5
        // stays 5.
        Schedule(e.rewarded ? p.videoSeconds : std::max(1.f, p.closeAfterSeconds), [finished] { finished(true); });
    }
}

// Brings the presenter in line with the banner state and may be called repeatedly: bannerPresented
// keeps it from handing over the same banner twice, and bannerImpression limits each loaded banner
// to one impression.
void PresentBanner() {
    State& s = S();
    if (!s.bannerLoaded) return;
    if (IAdPresenter* presenter = MobileAds::Presenter()) {
        if (!s.bannerPresented) {
            BannerPresentation p;
            p.bannerId = s.bannerId;
            p.creative = s.bannerCreative;
            p.size = s.bannerSize;
            p.position = s.bannerPosition;
            p.network = "LevelPlay";
            const LevelPlayAdInfo info = InfoFor("banner", "ironSource-banner");
            // One click raises the whole series, from the click to leaving the application, since
            // no real screen opens that could send the later events.
            p.onClicked = [info] {
                LevelPlaySdk::BannerOnAdClicked.Invoke(info);
                LevelPlaySdk::BannerOnAdScreenPresented.Invoke(info);
                LevelPlaySdk::BannerOnAdScreenDismissed.Invoke(info);
                LevelPlaySdk::BannerOnAdLeftApplication.Invoke(info);
            };
            presenter->PresentBanner(p);
            s.bannerPresented = true;
        }
        presenter->SetBannerVisible(s.bannerId, s.bannerVisible);
    }
    // Independent of the presenter, so an impression also counts without one. A banner hidden
    // during its load gets its impression only when DisplayBanner() shows it.
    if (s.bannerVisible && !s.bannerImpression) {
        s.bannerImpression = true;
        Impression("banner", "ironSource-banner", 300, 1500);
    }
}

}  // namespace

void LevelPlaySdk::SetMetaData(const std::string& key, const std::string& value) { S().metaData[key] = value; }
std::optional<std::string> LevelPlaySdk::MetaData(const std::string& key) {
    auto it = S().metaData.find(key);
    if (it == S().metaData.end()) return std::nullopt;
    return it->second;
}
void LevelPlaySdk::SetConsent(bool consent) { S().consent = consent; }
std::optional<bool> LevelPlaySdk::Consent() { return S().consent; }
void LevelPlaySdk::ValidateIntegration() { engine::Log::Info("[LevelPlay] Integration validated: house adapter " + PluginVersion()); }
bool LevelPlaySdk::IsInitialized() { return S().initialized; }
const std::string& LevelPlaySdk::AppKey() { return S().appKey; }
std::vector<std::string> LevelPlaySdk::LoadHistory() { return S().history; }

void LevelPlaySdk::Init(const std::string& appKey) {
    S().appKey = appKey;
    // An empty key is stored, but no completion is scheduled, so a first Init() with one leaves
    // loads without effect.
    if (appKey.empty()) {
        engine::Log::Error("[LevelPlay] Init: the app key is empty");
        return;
    }
    Schedule(MobileAds::Settings().initSeconds, [] {
        S().initialized = true;
        OnInitCompleted.Invoke();
    });
}

void LevelPlaySdk::LoadBanner(LevelPlayBannerSize size, LevelPlayBannerPosition position) {
    State& s = S();
    s.history.push_back("banner");
    if (!s.initialized || s.bannerLoading) return;
    // Must precede the assignments below, because it clears bannerLoading along with the rest of
    // the old banner's flags.
    DestroyBanner();
    switch (size) {
        case LevelPlayBannerSize::BANNER: s.bannerSize = {320, 50}; break;
        case LevelPlayBannerSize::LARGE: s.bannerSize = {320, 90}; break;
        case LevelPlayBannerSize::RECTANGLE: s.bannerSize = {300, 250}; break;
        case LevelPlayBannerSize::SMART: s.bannerSize = {320, 50}; break;
    }
    s.bannerPosition = position == LevelPlayBannerPosition::TOP ? AdPosition::Top : AdPosition::Bottom;
    s.bannerLoading = true;
    // Undoes an earlier HideBanner(); a hide during the load still holds when the banner arrives.
    s.bannerVisible = true;
    std::optional<LevelPlayError> error = LoadOutcome();
    const int creative = RollInt(0, 1 << 20);
    Schedule(MobileAds::Settings().latencySeconds, [error, creative] {
        State& st = S();
        if (!st.bannerLoading) return;  // destroyed meanwhile
        st.bannerLoading = false;
        if (error) {
            BannerOnAdLoadFailed.Invoke(*error);
            return;
        }
        // State is complete before the event, so a handler may already show, hide or destroy the
        // banner. If it destroys it, PresentBanner() finds bannerLoaded false and does nothing.
        st.bannerLoaded = true;
        st.bannerId = ++st.nextId;
        st.bannerCreative = creative;
        BannerOnAdLoaded.Invoke(InfoFor("banner", "ironSource-banner"));
        PresentBanner();
    });
}

void LevelPlaySdk::DisplayBanner() {
    S().bannerVisible = true;
    PresentBanner();
}

// Keeps the banner loaded, so DisplayBanner() can bring it back without a new load.
void LevelPlaySdk::HideBanner() {
    State& s = S();
    s.bannerVisible = false;
    if (s.bannerPresented && MobileAds::Presenter()) MobileAds::Presenter()->SetBannerVisible(s.bannerId, false);
}

void LevelPlaySdk::DestroyBanner() {
    State& s = S();
    // Has to run before the flags are cleared, as bannerPresented tells whether the presenter
    // holds this banner.
    if (s.bannerPresented && MobileAds::Presenter()) MobileAds::Presenter()->RemoveBanner(s.bannerId);
    s.bannerPresented = s.bannerLoaded = s.bannerLoading = s.bannerImpression = false;
}

bool LevelPlaySdk::IsBannerLoaded() { return S().bannerLoaded; }
// Reports the requested visibility of a loaded banner, whether or not a presenter draws it.
bool LevelPlaySdk::IsBannerVisible() { return S().bannerLoaded && S().bannerVisible; }

void LevelPlaySdk::LoadInterstitial() {
    LoadFullScreen(
        S().interstitial, "interstitial", [](const LevelPlayAdInfo& i) { InterstitialOnAdReady.Invoke(i); },
        [](const LevelPlayError& e) { InterstitialOnAdLoadFailed.Invoke(e); });
}
bool LevelPlaySdk::IsInterstitialReady() { return S().interstitial.ready; }
void LevelPlaySdk::ShowInterstitial() {
    // The empty callback near the end marks this as an ad without a reward, which gives it the
    // interstitial timing.
    ShowEvents e{"interstitial",
                 MobileAdKind::Interstitial,
                 [](const LevelPlayAdInfo& i) { InterstitialOnAdOpened.Invoke(i); },
                 [](const LevelPlayAdInfo& i) { InterstitialOnAdShowSucceeded.Invoke(i); },
                 [](const LevelPlayAdInfo& i) { InterstitialOnAdClosed.Invoke(i); },
                 [](const LevelPlayAdInfo& i) { InterstitialOnAdClicked.Invoke(i); },
                 [](const LevelPlayError& err, const LevelPlayAdInfo& i) { InterstitialOnAdShowFailed.Invoke(err, i); },
                 {},
                 6000,
                 22000};
    ShowFullScreen(S().interstitial, e);
}

void LevelPlaySdk::LoadRewardedVideo() {
    // The unavailable event takes no argument, so the reason for a failed load is dropped here.
    LoadFullScreen(
        S().rewarded, "rewarded_video", [](const LevelPlayAdInfo& i) { RewardedVideoOnAdAvailable.Invoke(i); },
        [](const LevelPlayError&) { RewardedVideoOnAdUnavailable.Invoke(); });
}
bool LevelPlaySdk::IsRewardedVideoAvailable() { return S().rewarded.ready; }
void LevelPlaySdk::ShowRewardedVideo() {
    // The empty second callback is succeeded: rewarded videos raise no event between opening and
    // closing for a show that worked.
    ShowEvents e{"rewarded_video",
                 MobileAdKind::Rewarded,
                 [](const LevelPlayAdInfo& i) { RewardedVideoOnAdOpened.Invoke(i); },
                 {},
                 [](const LevelPlayAdInfo& i) { RewardedVideoOnAdClosed.Invoke(i); },
                 [](const LevelPlayAdInfo& i) { RewardedVideoOnAdClicked.Invoke(i); },
                 [](const LevelPlayError& err, const LevelPlayAdInfo& i) { RewardedVideoOnAdShowFailed.Invoke(err, i); },
                 [](const LevelPlayAdInfo& i) { RewardedVideoOnAdRewarded.Invoke(LevelPlayPlacement{}, i); },
                 12000,
                 38000};
    ShowFullScreen(S().rewarded, e);
}

// Due tasks are moved out before the first one runs, since a task may call Schedule() and growing
// the vector would invalidate the iterators. What a task schedules therefore waits for the next
// Pump(), even with a delay of 0.
void LevelPlaySdk::Pump() {
    const double now = Now();
    std::vector<Task> due;
    auto& tasks = S().tasks;
    for (auto it = tasks.begin(); it != tasks.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = tasks.erase(it);
        } else {
            ++it;
        }
    }
    // std::sort does not keep the order of equal elements, hence the tie-break. Tasks due at 2.0
    // (order 5), 2.0 (order 3) and 1.5 (order 7) run as 7, 3, 5.
    std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (Task& t : due) t.run();
}

void LevelPlaySdk::Reset() {
    // Also discards the scheduled tasks, so loads in progress end without an event.
    S() = State{};
    // The events are static members outside State and need clearing one by one. Each loop takes
    // events of a single type, because a braced list of pointers must agree on one.
    for (auto* e : {&OnInitCompleted, &RewardedVideoOnAdUnavailable}) e->Clear();
    OnImpressionDataReady.Clear();
    for (auto* e : {&BannerOnAdLoaded, &BannerOnAdClicked, &BannerOnAdScreenPresented, &BannerOnAdScreenDismissed,
                    &BannerOnAdLeftApplication, &InterstitialOnAdReady, &InterstitialOnAdOpened, &InterstitialOnAdClicked,
                    &InterstitialOnAdShowSucceeded, &InterstitialOnAdClosed, &RewardedVideoOnAdOpened, &RewardedVideoOnAdClosed,
                    &RewardedVideoOnAdAvailable, &RewardedVideoOnAdClicked})
        e->Clear();
    BannerOnAdLoadFailed.Clear();
    InterstitialOnAdLoadFailed.Clear();
    InterstitialOnAdShowFailed.Clear();
    RewardedVideoOnAdShowFailed.Clear();
    RewardedVideoOnAdRewarded.Clear();
}

}  // namespace Orvanta::Services
