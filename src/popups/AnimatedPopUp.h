#pragma once
// A popup that scales its panel in and out, and that never opens over another popup: Open() waits until
// the popup stack is empty (at once when it already is), so an animated popup asked for while another is
// open takes its turn after it. Open is ignored while open, in transition or already waiting; Close
// only when fully open.
//
//   opening: _canvas shown, own background 0 -> _targetBgAlpha over 0.7 x _showDuration, panel scale
//            0 -> 1 over _showDuration (back overshoot 1.5, easing out); then IsOpen
//   closing: background -> 0 over 0.7 x _hideDuration after 0.25 x _hideDuration, panel scale -> 0 over
//            _hideDuration (back overshoot 1.5, easing in); then not open and _canvas hidden
#include "engine/Object.h"
#include "popups/Popup.h"

namespace engine {
class Image;
}

namespace Orvanta {

class AnimatedPopUp : public Popup {
public:
    engine::Ref<engine::GameObject> _canvas;
    engine::Ref<engine::GameObject> _popUp;
    engine::Ref<engine::Image> _bgColor;
    float _targetBgAlpha = 0;
    float _showDuration = 0.5f;
    float _hideDuration = 0.3f;

    bool IsOpen() const { return isOpen_; }
    bool IsInTransition() const { return inTransition_; }
    bool IsWaitingToOpen() const { return _inOpenRoutine; }

    void Open() override;
    void Close() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OpenAnimation() override;
    void CloseAnimation() override;

private:
    bool isOpen_ = false;
    bool inTransition_ = false;
    bool _inOpenRoutine = false;
};

}  // namespace Orvanta
