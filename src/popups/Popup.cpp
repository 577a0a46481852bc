#include "popups/Popup.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "popups/PopupManager.h"

namespace Orvanta {

void Popup::Open() {
    PopupManager* manager = PopupManager::Instance();
    if (!manager) {
        engine::Log::Warning("[Popup] WARNING: no popup manager in the scene");
        return;
    }
    // A second push would leave the popup twice in the stack, and one close would not close it.
    if (manager->Contains(this)) {
        engine::Log::Warning("[Popup] WARNING: already open");
        return;
    }
    manager->Push(this);
    OpenAnimation();
    OnOpen.Invoke();
}

void Popup::Close() {
    PopupManager* manager = PopupManager::Instance();
    if (!manager || !manager->Pop(this)) {
        engine::Log::Warning("[Popup] WARNING: trying to close but not in top of the popup stack");
        return;
    }
    OnClose.Invoke();
    CloseAnimation();
}

bool Popup::IsOnTop() const {
    PopupManager* manager = PopupManager::Instance();
    return manager && manager->IsOnTop(this);
}

bool Popup::IsInStack() const {
    PopupManager* manager = PopupManager::Instance();
    return manager && manager->Contains(this);
}

void Popup::SetCanvasOrder(int order) {
    if (engine::Canvas* c = canvas.Get()) c->sortingOrder = order;
}

void Popup::SetInteractuable(bool interactable) {
    if (engine::VisualGroup* r = raycaster.Get()) {
        r->interactable = interactable;
        r->blocksRaycasts = interactable;
    }
}

void Popup::OpenAnimation() {
    if (engine::GameObject* g = popupObject.Get()) g->SetActive(true);
}

void Popup::CloseAnimation() {
    if (engine::GameObject* g = popupObject.Get()) g->SetActive(false);
}

void Popup::OnDestroy() {
    // A popup that goes away while open (a scene change) must not hold the stack for ever.
    if (PopupManager* manager = PopupManager::Instance()) manager->Forget(this);
}

}  // namespace Orvanta
