#pragma once
// Every dialog-like window of the app is a Popup: settings, stores, the coin shop, the rating request,
// remote-configured popups and the exit confirmation. Open popups form the PopupManager's stack; only
// the top one takes input and each is drawn above the one below.
//
//   Open():  PopupManager.Push(this), OpenAnimation() (the base shows popupObject), then OnOpen.
//   Close(): PopupManager.Pop(this) (refused unless on top: a warning and nothing else), then OnClose,
//            then CloseAnimation() (the base hides popupObject).
//
// The component sits on an object that stays active (a popup may run its own Update while closed, like
// the exit popup); popupObject is the part that is shown and hidden. Subclasses with animations override
// OpenAnimation / CloseAnimation.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {
class Canvas;
class VisualGroup;
}  // namespace engine

namespace Orvanta {

class Popup : public engine::Component {
public:
    engine::Ref<engine::GameObject> popupObject;
    bool _canCloseWithBackButton = true;
    bool startOpen = false;  // carried for the scene; the stack does not read it
    std::string screenName;
    engine::Ref<engine::Canvas> canvas;         // optional: receives the stacking order
    engine::Ref<engine::VisualGroup> raycaster;  // optional: takes input exactly while the popup does

    engine::Event<> OnOpen;
    engine::Event<> OnClose;

    virtual void Open();
    virtual void Close();

    bool IsOnTop() const;
    // In the stack (open), whether on top or below another popup.
    bool IsInStack() const;
    bool canCloseWithBackButton() const { return _canCloseWithBackButton; }
    void SetCanvasOrder(int order);
    void SetInteractuable(bool interactable);
    void SendScreenViewEvent() {}

protected:
    virtual void OpenAnimation();
    virtual void CloseAnimation();
    void OnDestroy() override;
};

}  // namespace Orvanta
