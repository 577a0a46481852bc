#pragma once
// Small scene components of the game shell, each self-contained:
//   RotateUI             spins its object in the screen plane
//   Multitouch           switches multi-touch input on or off when created
//   NeverSleepPhone      frames at the display's refresh rate and keeps the screen awake
//   PersistentObject     keeps its (root) object across scene loads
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

class TestButtonGoToScene : public engine::Component {
public:
    std::string m_sceneToGo = "MainMenu";

    // Loads m_sceneToGo at the end of this frame, with no loading screen.
    void GoToScene();
};

}  // namespace Kelvast
