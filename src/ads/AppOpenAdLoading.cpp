/*
 * Brackets the start of the application with two events raised one straight after the other, stop
 * first and init second, without waiting between them. The optional loading overlay is hidden when
 * the component wakes.
 */
#include "ads/AppOpenAdLoading.h"

#include "ads/AdsManager.h"
#include "engine/GameObject.h"

namespace Orvanta {

AppOpenAdLoading* AppOpenAdLoading::AddTo(engine::GameObject* host, engine::GameObject* overlay,
                                          std::function<void()> onStopApp, std::function<void()> onInitApp) {
    auto* c = host->AddComponent<AppOpenAdLoading>();
    // Awake reads this field, so it has to be set before the component wakes; hence the build
    // scope callers need.
    c->loadingOverlay = overlay;
    if (onStopApp) c->m_StopApp.Subscribe(std::move(onStopApp));
    if (onInitApp) c->m_InitApp.Subscribe(std::move(onInitApp));
    return c;
}

void AppOpenAdLoading::Awake() {
    if (engine::GameObject* overlay = loadingOverlay.Get()) overlay->SetActive(false);
}

void AppOpenAdLoading::Start() {
    m_StopApp.Invoke();
    m_InitApp.Invoke();
}

void AppOpenAdLoading::OnDestroy() {
    // Nothing subscribes these handlers here; a launch screen that waits for an ad would.
    if (AdsManager::Instance()) {
        if (m_loadedId) AdsManager::OnAppOpenAdLoaded.Unsubscribe(m_loadedId);
        if (m_closedId) AdsManager::OnAppOpenAdClosed.Unsubscribe(m_closedId);
    }
}

}  // namespace Orvanta
