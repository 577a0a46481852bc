#pragma once
// The popup that the back key opens when no popup is open: it offers to quit the app. The decision uses
// the state at the end of the previous frame, so the back press that closes the last popup does not
// also open this one.
#include <vector>

#include "engine/Object.h"
#include "popups/Popup.h"

namespace engine {
class Button;
}

namespace Orvanta {

class ExitPopup : public Popup {
public:
    engine::Ref<engine::Button> exitButton;
    std::vector<engine::Ref<engine::Button>> closeButtons;
    bool prevFrameWithPopupsClosed = true;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace Orvanta
