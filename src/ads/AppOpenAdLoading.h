#pragma once
// The launch scene's bracket around the start of the application: when it starts it raises m_StopApp
// and then, in the same frame, m_InitApp. Its loading overlay stays hidden and nothing waits for an ad:
// no app-open ad is shown at launch. App-open ads come from the ads manager's pause rule (every
// m_appOpenAdFrequency-th pause report after the first one since launch, never right after the game
// itself sent the player away: Ads::SetAppPausedInternally()).
//
// A scene adds it with one line: AppOpenAdLoading::AddTo(host, overlay, onStop, onInit).
#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

namespace Orvanta {

class AppOpenAdLoading : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::GameObject> loadingOverlay;
    float m_maxTimeInSeconds = 2;  // 1 to 10
    engine::Event<> m_StopApp;
    engine::Event<> m_InitApp;

    // Adds the component to a scene object (inside a build scope), with the overlay and the listeners of
    // its two events (either may be empty).
    static AppOpenAdLoading* AddTo(engine::GameObject* host, engine::GameObject* overlay = nullptr,
                                   std::function<void()> onStopApp = {}, std::function<void()> onInitApp = {});


protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::RoutineHandle m_waitForAppOpenAdCR;
    engine::SubscriptionId m_loadedId = 0, m_closedId = 0;
};

}  // namespace Orvanta
