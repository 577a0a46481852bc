/*
 * Fills a panel's texts and images from the loaded native ad and switches the panel on or off.
 * Start subscribes to the ads manager's loaded and closed events and then tries once directly, so
 * an ad that was ready earlier is drawn too. TryShow keeps the ad's resources in shown_, which is
 * what IsShowingAd tests, and ends by raising the event the menu-order component listens to.
 * Clicks travel the other way, from the collider component on a registered object to the AdMob
 * component beside the manager.
 */
#include "ads/NativeAdDisplay.h"

#include <cmath>
#include <cstdio>

#include "ads/AdmobAdsNetwork.h"
#include "ads/AdsManager.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvanta {

// Collects the objects given to the network, with null entries left in, so callers must test each
// one. The star text and star images are not part of the set.
NativeAdDisplayObjects NativeAdDisplay::Objects() const {
    std::vector<engine::GameObject*> images;
    for (const NativeItemImage& i : m_images) images.push_back(i.m_registrable);
    return NativeAdDisplayObjects(m_advertiser.m_registrable, m_body.m_registrable, m_callToAction.m_registrable,
                                  m_headline.m_registrable, m_price.m_registrable, m_store.m_registrable,
                                  m_adChoice.m_registrable, m_icon.m_registrable, images);
}

void NativeAdDisplay::Start() {
    // Skips objects that already have the click component, so one object used for two elements
    // reports a tap once.
    if (_isCollisionEnabled)
        for (engine::GameObject* g : Objects().All())
            if (g && !g->GetComponent<NativeAdColliderCheck>()) g->AddComponent<NativeAdColliderCheck>();
    // The handlers hold a Ref rather than this, and test it on every call, because the events are
    // static and can outlive the panel.
    engine::Ref<NativeAdDisplay> self(this);
    loadedId_ = AdsManager::OnNativeAdLoaded.Subscribe([self] {
        if (NativeAdDisplay* d = self.Get()) d->TryShow();
    });
    closedId_ = AdsManager::OnNativeAdClosed.Subscribe([self] {
        if (NativeAdDisplay* d = self.Get()) d->Hide();
    });
    TryShow();
}

void NativeAdDisplay::OnDestroy() {
    AdsManager::OnNativeAdLoaded.Unsubscribe(loadedId_);
    AdsManager::OnNativeAdClosed.Unsubscribe(closedId_);
}

void NativeAdDisplay::Hide() {
    shown_.reset();
    if (engine::GameObject* g = m_nativeAdGO.Get()) g->SetActive(false);
}

void NativeAdDisplay::TryShow() {
    AdsManager* m = AdsManager::Instance();
    // Stored before the ad is looked for, so registered() gives the current set even when no ad is
    // shown.
    objects_ = Objects();
    // No manager, no loaded ad and no resources all end the same way: a null r, which hides the
    // panel.
    std::shared_ptr<NativeAdResources> r = m && m->IsNativeAdLoaded() ? m->GetNativeAdResources(objects_) : nullptr;
    if (!r) {
        Hide();
        return;
    }
    shown_ = r;
    auto text = [](const NativeItemText& item, bool active, const std::string& value) {
        // An empty value hides the element even when its switch is on. The text itself is still
        // set to empty, so nothing of an earlier ad stays in it.
        if (item.m_registrable) item.m_registrable->SetActive(active && !value.empty());
        if (item.m_display && active) item.m_display->SetText(value);
    };
    auto image = [](const NativeItemImage& item, bool active, const std::string& path) {
        if (item.m_registrable) item.m_registrable->SetActive(active && !path.empty());
        // An empty path never reaches LoadSprite; the old sprite stays in place while the
        // element's object is switched off.
        if (item.m_display && active && !path.empty()) item.m_display->SetSprite(engine::Resources::LoadSprite(path));
    };
    text(m_headline, _headlineActive, r->m_headlineText);
    text(m_advertiser, _advertiserActive, r->m_advertiserText);
    text(m_body, _bodyActive, r->m_bodyText);
    text(m_store, _storeActive, r->m_storeText);
    text(m_price, _priceActive, r->m_priceText);
    text(m_callToAction, _callToActionActive, r->m_callToActionText);
    char starsText[32] = "";
    // A rating of 4.5 gives "4.5 stars"; 0 or less leaves the text empty, which hides the element.
    if (r->m_starRating > 0) std::snprintf(starsText, sizeof starsText, "%.1f stars", r->m_starRating);
    text(m_stars, _starsActive, starsText);
    image(m_icon, _iconActive, r->m_iconTexture);
    image(m_adChoice, _adChoiceActive, r->m_adChoiceLogoTexture);
    // Slots beyond the ad's list get an empty path: with three slots and one picture, slots 1 and
    // 2 are hidden.
    for (size_t i = 0; i < m_images.size(); ++i)
        image(m_images[i], true, i < r->m_imageTextureList.size() ? r->m_imageTextureList[i] : "");
    // Rounds to whole stars, halves upward: 4.5 lights five images, 4.4 lights four, and 0.4 gives
    // 0, which hides the holder.
    const long stars = std::lround(r->m_starRating);
    if (m_starImagesHolder) m_starImagesHolder->SetActive(_starImagesActive && stars > 0);
    for (size_t i = 0; i < m_starImages.size(); ++i)
        if (m_starImages[i]) m_starImages[i]->gameObject()->SetActive(static_cast<long>(i) < stars);
    // The panel appears only after its content is filled in, and listeners are told after that.
    if (engine::GameObject* g = m_nativeAdGO.Get()) g->SetActive(true);
    OnNativeAdInitialized.Invoke();
}

void NativeAdColliderCheck::OnPointerClick(engine::PointerEventData&) {
    engine::Log::Warning("[Native Ad] Click on: " + gameObject()->name());
    if (AdsManager* m = AdsManager::Instance())
        if (auto* admob = m->GetComponent<AdmobAdsNetwork>()) admob->NativeObjectClicked(gameObject());
}

void NativeAdRemoteMenuOrder::Awake() {
    // OnDestroy unsubscribes through this Ref and not through the raw setting, since the display
    // may be destroyed before this component.
    display_ = m_nativeAdDisplay;
    if (!m_nativeAdDisplay) return;
    engine::Ref<NativeAdRemoteMenuOrder> self(this);
    initializedId_ = m_nativeAdDisplay->OnNativeAdInitialized.Subscribe([self] {
        if (NativeAdRemoteMenuOrder* o = self.Get()) o->SetMenuOrder();
    });
}

void NativeAdRemoteMenuOrder::OnDestroy() {
    if (NativeAdDisplay* d = display_.Get()) d->OnNativeAdInitialized.Unsubscribe(initializedId_);
}

void NativeAdRemoteMenuOrder::SetMenuOrder() {
    int order = -1;
    if (AdsManager* m = AdsManager::Instance()) order = m->AdsInfo().NativeAdOrder;
    // Without a manager the order is still -1, so the setting decides then too; 0 is a valid
    // place, the first one.
    if (order < 0) order = m_menuOrder;
    if (order >= 0 && m_nativeAdMenuElementGO) m_nativeAdMenuElementGO->SetSiblingIndex(order);
}

}  // namespace Orvanta
