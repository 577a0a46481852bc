#pragma once
// Small scene components of the game shell, each self-contained:
//   RotateUI             spins its object in the screen plane
//   Multitouch           switches multi-touch input on or off when created
//   NeverSleepPhone      frames at the display's refresh rate and keeps the screen awake
//   PersistentObject     keeps its (root) object across scene loads
//   HyperLinkPointer     opens the web link clicked in the rich text of its object
//   TestButtonGoToScene  jumps straight to a scene (debug buttons)
#include <string>

#include "engine/Component.h"

namespace Kelvast {

class RotateUI : public engine::Component {
public:
    float rotationSpeed = 200;  // degrees per second of game time, counter-clockwise

protected:
    void Update() override;
};

class Multitouch : public engine::Component {
public:
    bool _multiTouchEnabled = false;

protected:
    void Awake() override;
};

class NeverSleepPhone : public engine::Component {
protected:
    void Start() override;
};

class PersistentObject : public engine::Component {
protected:
    void Start() override;
};

// On an object with an engine::Text: a click on a <link="..."> span logs the link's identifier and hands
// it to the system's URL handler (which opens only http and https addresses).
class HyperLinkPointer : public engine::Component {
public:
    unsigned HandledPointerEvents() const override { return engine::kPointerClick; }
    void OnPointerClick(engine::PointerEventData& eventData) override;
};

class TestButtonGoToScene : public engine::Component {
public:
    std::string m_sceneToGo = "MainMenu";

    // Loads m_sceneToGo at the end of this frame, with no loading screen.
    void GoToScene();
};

}  // namespace Kelvast
