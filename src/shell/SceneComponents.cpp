#include "shell/SceneComponents.h"

#include <cmath>

#include "ads/Ads.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

namespace Kelvast {

void RotateUI::Update() {
    // Kept within one turn so that a spinner left running for hours does not lose float precision.
    float angle = transform().localRotation() + rotationSpeed * engine::Time::deltaTime();
    transform().SetLocalRotation(std::fmod(angle, 360.f));
}

void Multitouch::Awake() { engine::Input::SetMultiTouchEnabled(_multiTouchEnabled); }

void NeverSleepPhone::Start() {
    const engine::DeviceInfo& device = engine::Application::device();
    // An unknown rate (0, or a ratio without a denominator) leaves the frame rate as it was rather than
    // uncapping it or dividing by zero.
    if (device.refreshRateDenominator != 0) {
        int rate = static_cast<int>(device.refreshRateNumerator / device.refreshRateDenominator);
        if (rate > 0) engine::Application::SetTargetFrameRate(rate);
    }
    engine::Application::SetNeverSleep(true);
}

void PersistentObject::Start() {
    if (gameObject()->parent()) {
        engine::Log::Warning("[PersistentObject] \"" + gameObject()->name() +
                             "\" is not a root object; only root objects survive scene loads");
        return;
    }
    gameObject()->DontDestroyOnLoad();
}

void HyperLinkPointer::OnPointerClick(engine::PointerEventData& eventData) {
    auto* text = GetComponent<engine::Text>();
    if (!text) return;
    std::string link = text->LinkAt(eventData.position);
    if (link.empty()) return;
    engine::Log::Info("[HyperLinkPointer] " + link);
    // The game itself sends the player away: no app-open ad on the way back.
    Orvanta::Ads::SetAppPausedInternally();
    engine::Application::OpenURL(link);
}

void TestButtonGoToScene::GoToScene() { engine::SceneManager::LoadScene(m_sceneToGo); }

}  // namespace Kelvast
