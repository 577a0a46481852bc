#pragma once
// Scene components of native ads. A NativeAdDisplay panel draws the loaded native ad's content into its
// own texts and images (each element can be switched off), registers the objects that show it with the
// network (the impression) and appears only while an ad is there; a tap on a registered object counts
// as the ad's click (NativeAdColliderCheck). NativeAdRemoteMenuOrder puts the panel's menu element at the
// position the remote configuration's NativeAdOrder names.
#include <memory>
#include <vector>

#include "ads/AdsNetwork.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace Orvanta {

class NativeAdDisplay : public engine::Component {
public:
    struct NativeItemText {
        engine::Text* m_display = nullptr;
        engine::GameObject* m_registrable = nullptr;
    };
    struct NativeItemImage {
        engine::Image* m_display = nullptr;
        engine::GameObject* m_registrable = nullptr;
    };

    // Settings.
    engine::Ref<engine::GameObject> m_nativeAdGO;
    NativeItemText m_headline, m_advertiser, m_body, m_store, m_price, m_stars, m_callToAction;
    NativeItemImage m_icon, m_adChoice;
    std::vector<NativeItemImage> m_images;
    engine::GameObject* m_starImagesHolder = nullptr;
    std::vector<engine::Image*> m_starImages;
    bool _headlineActive = true, _advertiserActive = true, _bodyActive = true, _storeActive = true, _priceActive = true,
         _starsActive = true, _callToActionActive = true, _iconActive = true, _adChoiceActive = true, _starImagesActive = true;
    bool _isCollisionEnabled = true;

    engine::Event<> OnNativeAdInitialized;

    bool IsShowingAd() const { return shown_ != nullptr; }
    const NativeAdDisplayObjects& registered() const { return objects_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void TryShow();
    void Hide();
    NativeAdDisplayObjects Objects() const;

    std::shared_ptr<NativeAdResources> shown_;
    NativeAdDisplayObjects objects_;
    engine::SubscriptionId loadedId_ = 0, closedId_ = 0;
};

// On a registered object of a native ad: a tap is the ad's click.
class NativeAdColliderCheck : public engine::Component {
public:
    unsigned HandledPointerEvents() const override { return engine::kPointerClick; }
    void OnPointerClick(engine::PointerEventData& eventData) override;
};

class NativeAdRemoteMenuOrder : public engine::Component {
public:
    NativeAdDisplay* m_nativeAdDisplay = nullptr;
    engine::GameObject* m_nativeAdMenuElementGO = nullptr;
    int m_menuOrder = -1;

    // The configuration's NativeAdOrder, or m_menuOrder when that is negative; 0 or more moves the
    // element to that place among its siblings.
    void SetMenuOrder();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<NativeAdDisplay> display_;
    engine::SubscriptionId initializedId_ = 0;
};

}  // namespace Orvanta
