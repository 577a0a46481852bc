/*
 * Connects the exit and close buttons once in Awake, then watches the back key in each Update.
 */
#include "popups/ExitPopup.h"

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "popups/PopupManager.h"

namespace Orvanta {

void ExitPopup::Awake() {
    engine::Ref<ExitPopup> self(this);
    if (engine::Button* b = exitButton.Get()) b->onClick.Subscribe([] { engine::Application::Quit(); });
    for (auto& button : closeButtons)
        if (engine::Button* b = button.Get()) b->onClick.Subscribe([self] {
                if (ExitPopup* p = self.Get()) p->Close();
            });
}

void ExitPopup::Update() {
    PopupManager* manager = PopupManager::Instance();
    if (engine::Input::GetBackKeyDown() && prevFrameWithPopupsClosed) Open();
    // Refreshed after the key test, never before it: otherwise the press that empties the stack
    // would already count as made with no popup open.
    prevFrameWithPopupsClosed = !manager || manager->openPopupCount() == 0;
}

}  // namespace Orvanta
