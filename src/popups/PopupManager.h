#pragma once
// The stack of open popups. Drawing orders come from the depth at push time: the first popup draws at
// baseCanvasOrder, each one above it stepCanvasOrder higher; the shared dimming background sits one
// order beneath the top popup and is visible (and takes touches) exactly while the stack is not empty.
// Only the top popup is interactive. The back key, and a tap on the background, close the top popup
// when it allows that.
//
// The manager updates before the popups (ExecutionOrder), so that the back press that closes the last
// popup is seen by the exit popup only in the next frame.
#include <vector>

#include "engine/Object.h"
#include "framework/Singleton.h"

namespace engine {
class Button;
class Canvas;
class VisualGroup;
}  // namespace engine

namespace Orvanta {

class Popup;

class PopupManager : public Singleton<PopupManager> {
public:
    int baseCanvasOrder = 1000;
    int stepCanvasOrder = 100;
    engine::Ref<engine::VisualGroup> popupBackground;
    engine::Ref<engine::Canvas> popupBackgroundCanvas;
    engine::Ref<engine::Button> buttonBackground;

    void Push(Popup* popup);
    // Removes the popup when it is on top; otherwise a warning, nothing changes and the answer is false.
    bool Pop(Popup* popup);
    bool IsOnTop(const Popup* popup) const;
    bool Contains(const Popup* popup) const;
    int openPopupCount() const;
    Popup* Top() const;
    // The back key and a background tap: closes the top popup if it allows that.
    void CloseTopPopupIfAble();
    // A popup that is being destroyed leaves the stack wherever it is, without warnings.
    void Forget(const Popup* popup);

    int ExecutionOrder() const override { return -300; }

protected:
    void Awake() override;
    void Update() override;

private:
    void ShowBackground(bool on);
    void PlaceBackground();
    std::vector<engine::Ref<Popup>> popupStack;  // top = back
};

}  // namespace Orvanta
