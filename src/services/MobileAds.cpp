/*
 * Simulates an ad SDK on a clock: loads, initialisation and delayed endings become tasks with a
 * due time, and Pump runs those that have come due. Whether a load fills is rolled when it is
 * requested, from one seeded generator, so the same settings and the same calls repeat the same
 * results. Handlers run on a short-lived thread while the caller waits for it. The shared state
 * has no lock, so calls must not overlap. Full-screen ads and banners go to the presenter if one
 * is set; otherwise a timer ends full-screen ads.
 */
#include "services/MobileAds.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <thread>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "services/Reachability.h"

namespace Orvanta::Services {

namespace {

struct Task {
    double due;
    uint64_t order;
    std::function<void()> run;
};

struct State {
    MobileAdsSettings settings;
    RequestConfiguration configuration;
    IAdPresenter* presenter = nullptr;
    std::vector<Task> tasks;
    std::vector<LoadRecord> history;
    std::mt19937 rng{MobileAdsSettings{}.seed};
    uint64_t nextOrder = 0;
    int nextId = 0;
    bool offline = false;
    bool initialized = false;
    bool initializing = false;
    bool pausesOnBackground = false;
};

State& S() {
    static State state;
    return state;
}

double Now() { return engine::Time::realtimeSinceStartup(); }

// The result is at least 0 and below 1, so a rate of 1 always passes a "less than" test and a rate
// of 0 never does.
float Roll() { return std::uniform_real_distribution<float>(0.f, 1.f)(S().rng); }

int RollInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(S().rng); }

// What one impression of a kind earns, in micro-units of a dollar.
int64_t PaidMicros(MobileAdKind kind) {
    // Both bounds are included. A banner draw of 1200 is 0.0012 dollars. Each draw advances the
    // shared generator and so shifts the rolls that follow.
    switch (kind) {
        case MobileAdKind::Banner: return RollInt(300, 1500);
        case MobileAdKind::Interstitial: return RollInt(6000, 22000);
        case MobileAdKind::Rewarded: return RollInt(12000, 38000);
        case MobileAdKind::RewardedInterstitial: return RollInt(9000, 30000);
        case MobileAdKind::AppOpen: return RollInt(4000, 15000);
    }
    return 0;
}

AdValue Paid(MobileAdKind kind) {
    AdValue v;
    v.precision = AdValue::Precision::Estimated;
    v.valueMicros = PaidMicros(kind);
    v.currencyCode = "USD";
    return v;
}

// Depends on the id alone, so it repeats between runs. Id 1 mixes to 0xc5e69024, and its digits
// are written lowest first: "sim-42096e5c-1".
std::string ResponseId(int id) {
    static const char* digits = "0123456789abcdef";
    std::string text = "sim-";
    uint32_t x = static_cast<uint32_t>(id) * 2654435761u ^ 0x5bd1e995u;
    for (int i = 0; i < 8; ++i, x >>= 4) text += digits[x & 15];
    return text + "-" + std::to_string(id);
}

const char* AdapterClassName(int roll) {
    // Callers pass a roll from 0 to 3, so the first name comes up about one time in four.
    return roll == 0 ? "com.google.ads.mediation.admob.AdMobAdapter" : "com.google.ads.mediation.house.HouseAdapter";
}

// The answer of a load, decided when it is asked.
std::optional<AdError> LoadOutcome(const std::string& adUnitId) {
    // The order matters: the fill roll is drawn only for a request with an ID and a connection, so
    // refused ones do not use up that draw.
    if (adUnitId.empty()) return AdError{1, "Invalid request: the ad unit ID is empty."};
    const std::optional<NetworkReachability> forced = Reachability::Forced();
    if (S().offline || (forced && *forced == NetworkReachability::NotReachable))
        return AdError{2, "Network error: no connection."};
    if (Roll() >= S().settings.fillRate) return AdError{3, "No fill."};
    return std::nullopt;
}

template <class F>
void Call(const F& handler) {
    // An unset handler is skipped without starting a thread. Capturing by reference works because
    // RunOnSdkThread returns only after the handler has finished.
    if (handler) RunOnSdkThread([&] { handler(); });
}
template <class F, class A>
void Call(const F& handler, const A& arg) {
    if (handler) RunOnSdkThread([&] { handler(arg); });
}

bool ParseFloat(std::string_view text, float& out) {
    // std::from_chars for float is in libstdc++ 11+.
    const char* end = text.data() + text.size();
    // The whole text must be consumed: "0.5" passes, while "0.5x" and an empty value fail.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

}  // namespace

// Gives handlers a thread other than the caller's, yet keeps events in order because of the join.
// A handler that waits for the calling thread would deadlock, and an exception escaping it ends
// the program.
void RunOnSdkThread(const std::function<void()>& handler) {
    std::thread worker(handler);
    worker.join();
}

const char* MobileAdKindName(MobileAdKind kind) {
    switch (kind) {
        case MobileAdKind::Banner: return "banner";
        case MobileAdKind::Interstitial: return "interstitial";
        case MobileAdKind::Rewarded: return "rewarded";
        case MobileAdKind::RewardedInterstitial: return "rewarded interstitial";
        case MobileAdKind::AppOpen: return "app open";
    }
    return "unknown";
}

// Starts from the defaults and overrides the keys given, so empty text yields the defaults. The
// first bad item stops parsing and returns nothing; error may be null.
std::optional<MobileAdsSettings> MobileAdsSettings::Parse(std::string_view text, std::string* error) {
    MobileAdsSettings s;
    auto fail = [&](const std::string& why) -> std::optional<MobileAdsSettings> {
        if (error) *error = why;
        return std::nullopt;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // After the last item start moves past the end, which stops the loop. For "fill=1,seed=7"
        // (13 characters) it goes from 0 to 7 and then to 14.
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) continue;
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) return fail("expected key=value, got '" + std::string(item) + "'");
        std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        float v = 0;
        // Handled before the float parsing because a float cannot hold every 32-bit whole number
        // exactly. A minus sign or a value too large for 32 bits is refused.
        if (key == "seed") {
            uint32_t seed = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (ec != std::errc() || p != value.data() + value.size()) return fail("seed must be a whole number");
            s.seed = seed;
            continue;
        }
        // Written as a negated comparison so that "nan", which from_chars accepts, is refused too;
        // v < 0 would let it through.
        if (!ParseFloat(value, v) || !(v >= 0)) return fail(std::string(key) + " must be a number of 0 or more");
        if (key == "fill" || key == "fail") {
            if (v > 1) return fail(std::string(key) + " must lie between 0 and 1");
            (key == "fill" ? s.fillRate : s.failRate) = v;
        } else if (key == "latency") {
            s.latencySeconds = v;
        } else if (key == "init") {
            s.initSeconds = v;
        } else if (key == "close") {
            s.interstitialCloseSeconds = v;
        } else if (key == "video") {
            s.rewardedSeconds = v;
        } else {
            return fail("unknown key '" + std::string(key) + "' (fill, latency, fail, init, close, video, seed)");
        }
    }
    return s;
}

AdSize AdSize::AnchoredAdaptive(int widthDp) {
    // A sixth of the width, held between 50 and 90: 320 gives 53, 240 gives 50 and 728 gives 90.
    int h = std::clamp(widthDp / 6, 50, 90);
    return {widthDp, h};
}

void MobileAds::SetSettings(const MobileAdsSettings& settings) {
    S().settings = settings;
    // Reseeding restarts the sequence, even when the settings are unchanged.
    S().rng.seed(settings.seed);
}
MobileAdsSettings MobileAds::Settings() { return S().settings; }
void MobileAds::SetOffline(bool offline) { S().offline = offline; }
void MobileAds::SetiOSAppPauseOnBackground(bool pause) { S().pausesOnBackground = pause; }
void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) { S().configuration = configuration; }
RequestConfiguration MobileAds::GetRequestConfiguration() { return S().configuration; }
bool MobileAds::IsInitialized() { return S().initialized; }
std::string MobileAds::Version() { return "sim-23.2.0"; }
void MobileAds::SetPresenter(IAdPresenter* presenter) { S().presenter = presenter; }
IAdPresenter* MobileAds::Presenter() { return S().presenter; }
std::vector<LoadRecord> MobileAds::LoadHistory() { return S().history; }
int MobileAds::PendingCount() { return static_cast<int>(S().tasks.size()); }

void MobileAds::Initialize(std::function<void(const std::vector<AdapterStatus>&)> onComplete) {
    S().initializing = true;
    Schedule(S().settings.initSeconds, [onComplete = std::move(onComplete)] {
        // Set before the handler runs, so IsInitialized() is already true inside it.
        S().initialized = true;
        S().initializing = false;
        std::vector<AdapterStatus> adapters{{"com.google.android.gms.ads.MobileAds", true},
                                            {"com.google.ads.mediation.house.HouseAdapter", true}};
        Call(onComplete, adapters);
    });
}

void MobileAds::Schedule(float delaySeconds, std::function<void()> task) {
    // A negative delay counts as zero. The running order number records which of two tasks came
    // first.
    S().tasks.push_back({Now() + std::max(0.f, delaySeconds), S().nextOrder++, std::move(task)});
}

void MobileAds::Pump() {
    // Tasks may schedule more; those wait for a later pump.
    double now = Now();
    // Due tasks are moved out before any runs, because a task that calls Schedule would grow the
    // vector and invalidate the iterators.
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
    std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) {
        // std::sort is not stable, so tasks due at the same moment need the order number to run as
        // they were scheduled.
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Task& t : due) t.run();
}

void MobileAds::Reset() {
    State& s = S();
    s.settings = MobileAdsSettings{};
    s.configuration = RequestConfiguration{};
    s.presenter = nullptr;
    // Pending tasks are dropped without running, so their callbacks get no answer.
    s.tasks.clear();
    s.history.clear();
    s.rng.seed(s.settings.seed);
    s.nextOrder = 0;
    s.nextId = 0;
    s.offline = false;
    s.initialized = false;
    s.initializing = false;
}

void MobileAds::Load(MobileAdKind kind, const std::string& adUnitId, const AdRequest& request, LoadCallback callback) {
    // Recorded before the outcome is known, with the configuration in force now, so failed loads
    // appear in the history as well.
    S().history.push_back({kind, adUnitId, request, S().configuration});
    std::optional<AdError> error = LoadOutcome(adUnitId);
    // Built even when the load will fail, so the id and the creative and adapter draws advance the
    // same way whether or not it fills.
    auto ad = std::shared_ptr<FullScreenAd>(new FullScreenAd());
    ad->kind_ = kind;
    ad->adUnitId_ = adUnitId;
    ad->id_ = ++S().nextId;
    ad->creative_ = RollInt(0, 1 << 20);
    ad->response_ = {ResponseId(ad->id_), AdapterClassName(RollInt(0, 3))};
    Schedule(S().settings.latencySeconds, [ad, error, callback = std::move(callback)] {
        if (!callback) return;
        RunOnSdkThread([&] {
            if (error)
                callback(nullptr, error);
            else
                callback(ad, std::nullopt);
        });
    });
}

void FullScreenAd::Show(std::function<void(const Reward&)> onUserEarnedReward) {
    MobileAds::Show(shared_from_this(), std::move(onUserEarnedReward));
}

void MobileAds::Show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onReward) {
    if (!ad->CanShowAd()) {
        // Reported through the queue, not from inside Show, so the caller has returned before its
        // failure handler runs.
        Schedule(0, [ad] { Call(ad->OnAdFullScreenContentFailed, AdError{1, "The ad has already been shown or destroyed."}); });
        return;
    }
    // Set before the failure roll, so an ad that fails to show is used up as well.
    ad->shown_ = true;
    if (Roll() < S().settings.failRate) {
        Schedule(0, [ad] { Call(ad->OnAdFullScreenContentFailed, AdError{0, "The ad failed to show."}); });
        return;
    }
    const bool rewardedKind = ad->kind_ == MobileAdKind::Rewarded || ad->kind_ == MobileAdKind::RewardedInterstitial;
    // The presentation holds the ad weakly, so the caller must keep it alive until it closes to
    // get the reward and closed events.
    std::weak_ptr<FullScreenAd> weak = ad;
    auto finished = [weak, onReward = std::move(onReward), rewardedKind](bool watchedToEnd) {
        std::shared_ptr<FullScreenAd> a = weak.lock();
        if (!a) return;
        // The reward comes before the closed event, so a closed handler can already know whether
        // it was earned.
        if (rewardedKind && watchedToEnd && onReward) RunOnSdkThread([&] { onReward(Reward{}); });
        Call(a->OnAdFullScreenContentClosed);
        engine::Application::NotifyFocus(true);
    };
    FullScreenPresentation p;
    p.adId = ad->id_;
    p.kind = ad->kind_;
    p.creative = ad->creative_;
    // Only an interstitial takes a close delay and only the rewarded kinds take a video length; an
    // app open ad gets zero for both.
    p.closeAfterSeconds = rewardedKind ? 0 : (ad->kind_ == MobileAdKind::AppOpen ? 0 : S().settings.interstitialCloseSeconds);
    p.videoSeconds = rewardedKind ? S().settings.rewardedSeconds : 0;
    p.onClicked = [weak] {
        if (auto a = weak.lock()) Call(a->OnAdClicked);
    };
    // Opened, impression and paid come as the ad appears; the rest when it leaves the screen.
    Call(ad->OnAdFullScreenContentOpened);
    Call(ad->OnAdImpressionRecorded);
    Call(ad->OnAdPaid, Paid(ad->kind_));
    engine::Application::NotifyFocus(false);
    if (IAdPresenter* presenter = S().presenter) {
        // Copies of a std::function share this flag through the pointer, so a presenter that
        // reports the end twice cannot pay the reward or close the ad twice.
        auto once = std::make_shared<bool>(false);
        p.onFinished = [finished, once](bool watchedToEnd) {
            if (*once) return;
            *once = true;
            finished(watchedToEnd);
        };
        presenter->PresentFullScreen(p);
    } else {
        // With no presenter a timer stands for the viewer and counts as watched to the end. Other
        // kinds last at least one second, so an app open ad, whose delay is 0, ends after 1.
        float length = rewardedKind ? p.videoSeconds : std::max(1.f, p.closeAfterSeconds);
        Schedule(length, [finished] { finished(true); });
    }
}

std::shared_ptr<BannerView> BannerView::Create(const std::string& adUnitId, AdSize size, AdPosition position) {
    auto b = std::shared_ptr<BannerView>(new BannerView());
    b->adUnitId_ = adUnitId;
    b->size_ = size;
    b->position_ = position;
    b->id_ = ++S().nextId;
    return b;
}

void BannerView::LoadAd(const AdRequest& request) {
    if (destroyed_) return;
    // Only the presence of the key counts, not its value.
    collapsible_ = request.extras.count("collapsible") > 0;
    MobileAds::LoadBanner(shared_from_this(), request);
}

void MobileAds::LoadBanner(const std::shared_ptr<BannerView>& banner, const AdRequest& request) {
    S().history.push_back({MobileAdKind::Banner, banner->adUnitId_, request, S().configuration});
    std::optional<AdError> error = LoadOutcome(banner->adUnitId_);
    // The queued load does not keep the banner alive; one released or destroyed before the answer
    // hears nothing.
    std::weak_ptr<BannerView> weak = banner;
    int creative = RollInt(0, 1 << 20);
    int adapter = RollInt(0, 3);
    Schedule(S().settings.latencySeconds, [weak, error, creative, adapter] {
        std::shared_ptr<BannerView> b = weak.lock();
        if (!b || b->destroyed_) return;
        if (error) {
            Call(b->OnBannerAdLoadFailed, *error);
            return;
        }
        b->loaded_ = true;
        b->creative_ = creative;
        b->response_ = {ResponseId(b->id_), AdapterClassName(adapter)};
        // Raised before Present, so a handler may call Hide() and the banner is then placed hidden
        // with no impression counted, or Destroy() and it is not placed at all.
        Call(b->OnBannerAdLoaded);
        b->Present();
    });
}

// Reached after a load and from Show, and may be repeated: presented_ limits placing to once,
// while visibility is sent again each time.
void BannerView::Present() {
    if (!loaded_ || destroyed_) return;
    if (IAdPresenter* presenter = S().presenter) {
        if (!presented_) {
            BannerPresentation p;
            p.bannerId = id_;
            p.creative = creative_;
            p.size = size_;
            p.position = position_;
            p.collapsible = collapsible_;
            std::weak_ptr<BannerView> weak = shared_from_this();
            p.onClicked = [weak] {
                auto b = weak.lock();
                if (!b) return;
                // A banner's landing page covers the game as a full-screen page, closed at once here.
                Call(b->OnAdClicked);
                Call(b->OnAdFullScreenContentOpened);
                Call(b->OnAdFullScreenContentClosed);
            };
            presenter->PresentBanner(p);
            presented_ = true;
        }
        presenter->SetBannerVisible(id_, visible_);
    }
    // One impression and one payment per banner, on the first Present that finds it loaded and
    // visible. A banner loaded while hidden earns this at a later Show.
    if (visible_ && !impressionSent_) {
        impressionSent_ = true;
        Call(OnAdImpressionRecorded);
        Call(OnAdPaid, Paid(MobileAdKind::Banner));
    }
}

void BannerView::Show() {
    if (destroyed_) return;
    // Before the load finishes this only records the wish; Present returns early and the load's
    // own call applies it.
    visible_ = true;
    Present();
}

void BannerView::Hide() {
    if (destroyed_) return;
    visible_ = false;
    // The banner stays placed with the presenter, so a later Show only switches its visibility.
    if (presented_ && S().presenter) S().presenter->SetBannerVisible(id_, false);
}

void BannerView::Destroy() {
    if (destroyed_) return;
    // Final: later Show, Hide and LoadAd calls return at once, and a load still queued is ignored.
    // The presenter is told to remove only a banner it was given.
    destroyed_ = true;
    if (presented_ && S().presenter) S().presenter->RemoveBanner(id_);
    presented_ = false;
}

}  // namespace Orvanta::Services
