#pragma once
// Stand-in for the mobile-ads SDK. It answers like the real one: initialisation completes a moment
// later, loads succeed (by the fill rate) or fail with the network's error codes after a latency,
// shows may fail, paid impressions carry a value in micro-units, and every callback comes from a
// thread of the SDK's own, never the main thread. Whoever listens hands the callbacks over to the main
// thread (engine::MainThread::Post).
//
// The SDK keeps time in the engine's real time and advances when Pump() runs, once a frame on the main
// thread (the ads adapter calls it from its update), so a headless run stepped frame by frame is
// deterministic. A full-screen ad covers the game as the ad's own window does on a phone: the game
// loses the focus when it opens and gets it back when it closes. What a shown ad looks like is the business of a presenter the game installs; without
// one a shown ad plays for its length, is watched to the end and closes by itself.
//
// Error codes of a load: 0 internal error, 1 invalid request, 2 network error, 3 no fill.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta::Services {

struct MobileAdsSettings {
    float fillRate = 1.f;          // share of loads that get an ad (0 to 1)
    float latencySeconds = 0.8f;   // how long a load takes to answer
    float failRate = 0.f;          // share of shows that fail (0 to 1)
    float initSeconds = 0.5f;      // how long initialisation takes to answer
    float interstitialCloseSeconds = 5.f;  // countdown before an interstitial's close button appears
    float rewardedSeconds = 15.f;          // length of a rewarded video
    uint32_t seed = 20240611;

    // "fill=0.5,latency=1.5,fail=0.2" (any subset, in any order; also init=, close=, video=, seed=).
    // Returns nothing and sets error on an unknown key or a value out of range.
    static std::optional<MobileAdsSettings> Parse(std::string_view text, std::string* error);
};

enum class MobileAdKind { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* MobileAdKindName(MobileAdKind kind);

struct AdRequest {
    std::map<std::string, std::string> extras;  // "npa" = "1", "collapsible" = "bottom" / "top"
};

enum class TagFor { Unspecified, True, False };
struct RequestConfiguration {
    TagFor tagForChildDirectedTreatment = TagFor::Unspecified;
    TagFor tagForUnderAgeOfConsent = TagFor::Unspecified;
    std::string maxAdContentRating;  // "G", "PG", "T", "MA" or empty
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdValue {
    enum class Precision { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
    Precision precision = Precision::Estimated;
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
    int width = 320, height = 50;  // density-independent pixels
    static AdSize Banner() { return {320, 50}; }
    static AdSize Leaderboard() { return {728, 90}; }
    // The anchored adaptive size for a width: about a sixth of it in height, from 50 to 90.
    static AdSize AnchoredAdaptive(int widthDp);
};

// What the game draws. The presenter is called on the main thread and answers on it.
struct FullScreenPresentation {
    int adId = 0;
    MobileAdKind kind = MobileAdKind::Interstitial;
    int creative = 0;              // which house advert; the presenter picks the picture
    float closeAfterSeconds = 0;   // interstitial and app-open: close button after this countdown
    float videoSeconds = 0;        // rewarded kinds: the video's length; closing earlier pays nothing
    std::function<void(bool watchedToEnd)> onFinished;  // exactly once, when the ad leaves the screen
    std::function<void()> onClicked;
};
struct BannerPresentation {
    int bannerId = 0;
    int creative = 0;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool collapsible = false;
    std::function<void()> onClicked;
};
class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    virtual void PresentFullScreen(const FullScreenPresentation& presentation) = 0;
    virtual void PresentBanner(const BannerPresentation& presentation) = 0;
    virtual void SetBannerVisible(int bannerId, bool visible) = 0;
    virtual void RemoveBanner(int bannerId) = 0;
};

// A loaded full-screen ad (interstitial, rewarded, rewarded interstitial, app-open). Its handlers are
// called on the SDK's thread.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void()> OnAdClicked;
    std::function<void(const AdValue&)> OnAdPaid;

    MobileAdKind kind() const { return kind_; }
    const std::string& adUnitId() const { return adUnitId_; }
    ResponseInfo GetResponseInfo() const { return response_; }
    // Loaded, not shown yet and not destroyed.
    bool CanShowAd() const { return !shown_ && !destroyed_; }
    // The rewarded kinds pass the reward handler (called on the SDK's thread when the video ends).
    void Show(std::function<void(const Reward&)> onUserEarnedReward = {});
    void Destroy() { destroyed_ = true; }
    bool destroyed() const { return destroyed_; }

private:
    friend class MobileAds;
    MobileAdKind kind_ = MobileAdKind::Interstitial;
    std::string adUnitId_;
    ResponseInfo response_;
    int id_ = 0, creative_ = 0;
    bool shown_ = false, destroyed_ = false;
};

// A banner view: created for an ad unit, size and position, then loaded; it can be shown, hidden and
// destroyed. Its handlers are called on the SDK's thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> Create(const std::string& adUnitId, AdSize size, AdPosition position);

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdValue&)> OnAdPaid;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    ResponseInfo GetResponseInfo() const { return response_; }

    const std::string& adUnitId() const { return adUnitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool collapsible() const { return collapsible_; }
    bool loaded() const { return loaded_; }
    bool visible() const { return visible_; }
    bool destroyed() const { return destroyed_; }

private:
    friend class MobileAds;
    void Present();
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_ = AdPosition::Bottom;
    ResponseInfo response_;
    int id_ = 0, creative_ = 0;
    bool collapsible_ = false, loaded_ = false, visible_ = true, destroyed_ = false, presented_ = false,
         impressionSent_ = false;
};

struct AdapterStatus {
    std::string name;
    bool ready = true;
};

// One load as the SDK saw it (for tests and the debug log).
struct LoadRecord {
    MobileAdKind kind;
    std::string adUnitId;
    AdRequest request;
    RequestConfiguration configuration;
};

class MobileAds {
public:
    using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

    static void SetSettings(const MobileAdsSettings& settings);
    static MobileAdsSettings Settings();
    // Offline (or with the device forced off the network), every load answers with a network error.
    static void SetOffline(bool offline);

    static void SetiOSAppPauseOnBackground(bool pause);
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static RequestConfiguration GetRequestConfiguration();
    // Answers once, after initSeconds, on the SDK's thread, with every mediation adapter's state.
    static void Initialize(std::function<void(const std::vector<AdapterStatus>&)> onComplete);
    static bool IsInitialized();
    static std::string Version();

    static void Load(MobileAdKind kind, const std::string& adUnitId, const AdRequest& request, LoadCallback callback);

    // The game's drawing of ads (not owned; null: ads play unseen and end by themselves).
    static void SetPresenter(IAdPresenter* presenter);
    static IAdPresenter* Presenter();

    // Main thread, once a frame: delivers the answers that are due.
    static void Pump();
    // Drops everything: settings back to their defaults, nothing pending, no presenter.
    static void Reset();

    static std::vector<LoadRecord> LoadHistory();
    static int PendingCount();

private:
    friend class FullScreenAd;
    friend class BannerView;
    static void Schedule(float delaySeconds, std::function<void()> task);
    static void LoadBanner(const std::shared_ptr<BannerView>& banner, const AdRequest& request);
    static void Show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onReward);
};

// Runs a handler on the SDK's callback thread and waits until it has run (what keeps headless runs
// deterministic while the handlers still never see the main thread).
void RunOnSdkThread(const std::function<void()>& handler);

}  // namespace Orvanta::Services
