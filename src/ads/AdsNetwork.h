#pragma once
// The one interface between the ads manager and an ad network. An adapter is a component on the ads
// manager's object; the manager finds it by class, asks which formats it offers, selects its identifiers,
// starts its SDK and then drives each format through create / loaded test / show / destroy.
//
// Contract of an adapter:
//   - OnSDKInitializedEvent() once its SDK is ready, on the main thread;
//   - a create operation starts one load and returns at once; every load ends in exactly one loaded or
//     load-failed report to the manager (otherwise the manager's request queue stalls);
//   - every report reaches the manager on the main thread, with a fresh AdCallbackInfo whose type is the
//     adapter's NetworkName; callbacks of an SDK that come from other threads are handed over first.
// The defaults below are those of a network that does not offer a format: it answers "no" and a call
// to its operations writes "<NETWORK> does not implement <Operation>" to the engine log as an error.
#include <memory>
#include <string>

#include "ads/AdsTypes.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace Orvanta {

// The objects a native-ad element shows its content in, and the content itself. Native ads have no
// working network in this game; the types exist so that the interface is complete.
struct NativeAdDisplayObjects {
    engine::GameObject* root = nullptr;
};
class NativeAdResources {
public:
    virtual ~NativeAdResources() = default;
    virtual void Destroy() {}
};

class AdsNetwork : public engine::Component {
public:
    engine::Event<> OnSDKInitialized;

    virtual AdsNetworkType NetworkName() const = 0;
    virtual bool IsSDKActive() const = 0;
    virtual void SetIds() = 0;
    virtual void SetTestIds() = 0;
    virtual void InitializeSDK() = 0;

    bool IsSDKInitialized() const { return m_isSDKInitialized; }
    // Destroys every ad and drops the SDK-ready subscribers; nothing when the SDK never became ready.
    void ShutDown();
    // The banner's height as a fraction of the screen height.
    float GetBannerHeight() const;

    // The screen ads are measured against. The game's 1080 x 1920 canvas stands for a phone's screen
    // at 420 dots per inch, whatever the desktop window's size and density; a platform with a real
    // phone screen (or a test) sets its own.
    struct Screen {
        float width = 1080, height = 1920, dpi = 420;
    };
    static Screen& AdScreen();

    virtual bool HasBannerAd() const { return false; }
    virtual bool IsBannerAdLoaded() const { return false; }
    virtual void SystemShowBanner() { NotImplemented("ShowBanner"); }
    virtual void SystemHideBanner() { NotImplemented("HideBanner"); }
    virtual void SystemDestroyBanner() { NotImplemented("DestroyBanner"); }
    virtual void SystemCreateBanner() { NotImplemented("CreateBanner"); }

    virtual bool HasInterstitialAd() const { return false; }
    virtual bool IsInterstitialAdLoaded() const { return false; }
    virtual void SystemShowInterstitial() { NotImplemented("ShowInterstitial"); }
    virtual void SystemDestroyInterstitial() { NotImplemented("DestroyInterstitial"); }
    virtual void SystemCreateInterstitial() { NotImplemented("CreateInterstitial"); }

    virtual bool HasRewardedAd() const { return false; }
    virtual bool IsRewardedAdLoaded() const { return false; }
    virtual void SystemShowRewarded() { NotImplemented("ShowRewarded"); }
    virtual void SystemDestroyRewarded() { NotImplemented("DestroyRewarded"); }
    virtual void SystemCreateRewarded() { NotImplemented("CreateRewarded"); }

    virtual bool HasRewardedInterstitialAd() const { return false; }
    virtual bool IsRewardedInterstitialAdLoaded() const { return false; }
    virtual void SystemShowRewardedInterstitial() { NotImplemented("ShowRewardedInterstitial"); }
    virtual void SystemDestroyRewardedInterstitial() { NotImplemented("DestroyRewardedInterstitial"); }
    virtual void SystemCreateRewardedInterstitial() { NotImplemented("CreateRewardedInterstitial"); }

    virtual bool HasAppOpenAd() const { return false; }
    virtual bool IsAppOpenAdLoaded() const { return false; }
    virtual void SystemShowAppOpenAd() { NotImplemented("ShowAppOpenAd"); }
    virtual void SystemDestroyAppOpenAd() { NotImplemented("DestroyAppOpenAd"); }
    virtual void SystemCreateAppOpenAd() { NotImplemented("CreateAppOpenAd"); }

    virtual bool HasNativeAd() const { return false; }
    virtual bool IsNativeAdLoaded() const { return false; }
    virtual void SystemDestroyNativeAd() { NotImplemented("DestroyNativeAd"); }
    virtual void SystemCreateNativeAd() { NotImplemented("CreateNativeAd"); }
    virtual void RegisterNativeAdResources(const NativeAdDisplayObjects& /*gameObjectsToRegister*/) {
        NotImplemented("RegisterNativeAdResources");
    }
    virtual std::shared_ptr<NativeAdResources> RetrieveNativeAdResources() {
        NotImplemented("RetrieveNativeAdResources");
        return nullptr;
    }

    // Whether the adapter offers a format (the format test the manager asks at registration).
    bool HasFormat(AdFormat format) const;
    bool IsFormatLoaded(AdFormat format) const;

protected:
    AdsNetwork() = default;

    virtual void DestroyAllAdFormats() = 0;
    virtual void SendPaidEventToSingular() = 0;
    virtual int GetDP() const { return 0; }

    // Marks the SDK ready and raises OnSDKInitialized once, then drops its subscribers.
    void OnSDKInitializedEvent();
    void UnsubscribeAllEvents() { OnSDKInitialized.Clear(); }

    void NotImplemented(const char* operation) const;

    bool m_isSDKInitialized = false;
};

}  // namespace Orvanta
