/*
 * Keeps the open popups in a vector of weak references with the top at the back, and derives
 * input, drawing order and the dimming background from it. Push adds at the back, Pop takes from
 * the back and Forget removes from any depth; both removals end in PlaceBackground, which gives
 * input to the new top. The back key and a background tap meet in CloseTopPopupIfAble, which only
 * asks the popup to close: the entry stays until Pop or Forget is called.
 */
#include "popups/PopupManager.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "popups/Popup.h"

namespace Orvanta {

void PopupManager::Awake() {
    Singleton<PopupManager>::Awake();
    // An instance that is not the registered one stops here, so it adds no second tap handler.
    if (!IsRegisteredInstance()) return;
    popupStack.clear();
    ShowBackground(false);
    if (engine::Canvas* c = popupBackgroundCanvas.Get()) c->sortingOrder = baseCanvasOrder;
    if (engine::Button* b = buttonBackground.Get()) {
        engine::Ref<PopupManager> self(this);
        b->onClick.Subscribe([self] {
            if (PopupManager* m = self.Get()) m->CloseTopPopupIfAble();
        });
    }
}

void PopupManager::Update() {
    if (engine::Input::GetBackKeyDown() && !popupStack.empty()) CloseTopPopupIfAble();
}

void PopupManager::Push(Popup* popup) {
    if (!popup) return;
    if (Popup* top = Top()) top->SetInteractuable(false);
    // The size is read before the popup is added, so it counts those beneath: with the defaults
    // the third popup gets 1000 + 100 * 2 = 1200 and the background 1199.
    const int order = baseCanvasOrder + stepCanvasOrder * static_cast<int>(popupStack.size());
    popup->SetCanvasOrder(order);
    popup->SetInteractuable(true);
    popupStack.emplace_back(popup);
    if (popupStack.size() == 1) ShowBackground(true);
    if (engine::Canvas* c = popupBackgroundCanvas.Get()) c->sortingOrder = order - 1;
}

bool PopupManager::Pop(Popup* popup) {
    if (popup) popup->SetInteractuable(false);
    if (popupStack.empty()) {
        engine::Log::Warning("[PopupManager] WARNING: popup stack empty");
        return false;
    }
    if (popupStack.back().Get() != popup) {
        engine::Log::Warning("[PopupManager] WARNING: trying to remove popup not on top of stack");
        return false;
    }
    popupStack.pop_back();
    PlaceBackground();
    return true;
}

void PopupManager::PlaceBackground() {
    if (Popup* top = Top()) {
        top->SetInteractuable(true);
        const int below = static_cast<int>(popupStack.size()) - 1;
        if (engine::Canvas* c = popupBackgroundCanvas.Get())
            c->sortingOrder = baseCanvasOrder + stepCanvasOrder * below - 1;
    } else {
        ShowBackground(false);
    }
}

void PopupManager::Forget(const Popup* popup) {
    const size_t before = popupStack.size();
    // References that have gone null are swept out in the same pass.
    std::erase_if(popupStack, [popup](const engine::Ref<Popup>& p) { return !p || p.Get() == popup; });
    // A popup that was not on the stack, for example one already popped, leaves the background
    // alone.
    if (popupStack.size() != before) PlaceBackground();
}

bool PopupManager::IsOnTop(const Popup* popup) const { return !popupStack.empty() && popupStack.back().Get() == popup; }

bool PopupManager::Contains(const Popup* popup) const {
    return std::any_of(popupStack.begin(), popupStack.end(), [popup](const engine::Ref<Popup>& p) { return p.Get() == popup; });
}

int PopupManager::openPopupCount() const { return static_cast<int>(popupStack.size()); }

Popup* PopupManager::Top() const { return popupStack.empty() ? nullptr : popupStack.back().Get(); }

void PopupManager::CloseTopPopupIfAble() {
    Popup* top = Top();
    if (top && top->canCloseWithBackButton()) top->Close();
}

void PopupManager::ShowBackground(bool on) {
    if (engine::VisualGroup* g = popupBackground.Get()) {
        // Alpha alone would leave an invisible veil that still takes touches, so the input flags
        // change with it.
        g->interactable = on;
        g->blocksRaycasts = on;
        g->alpha = on ? 1.f : 0.f;
    }
}

}  // namespace Orvanta
