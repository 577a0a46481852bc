#pragma once
// A popup that scales its panel in and out over a fading background, and never opens on top of another
// popup: Open() waits until the popup stack is empty, then opens (a second Open while it waits does
// nothing more).
#include "engine/Object.h"
#include "engine/Routine.h"
#include "popups/Popup.h"

namespace engine {
class Image;
}

namespace Kelvast {

class AnimatedPopUp : public Orvanta::Popup {
public:
    engine::Ref<engine::GameObject> _canvas;
    engine::Ref<engine::GameObject> _popUp;  // the panel that scales
    engine::Ref<engine::Image> _bgColor;     // the dimmed background
    float _targetBgAlpha = 0;                // read from the background when created
    float _showDuration = 0.5f;
    float _hideDuration = 0.3f;

    bool IsOpen() const { return isOpen_; }
    bool IsInTransition() const { return inTransition_; }
    bool IsWaitingToOpen() const { return _inOpenRoutine; }

    void Open() override;
    void Close() override;

protected:
    void Awake() override;
    void OpenAnimation() override;
    void CloseAnimation() override;

private:
    engine::Routine OpenWhenAlone();
    bool isOpen_ = false;
    bool inTransition_ = false;
    bool _inOpenRoutine = false;
};

}  // namespace Kelvast
