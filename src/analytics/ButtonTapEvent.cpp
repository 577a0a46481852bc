/*
 * Turns button taps and a lost connection into analytics events. Taps go through EventManager and
 * so obey its switches, while the lost connection goes straight to FirebaseManager.
 */
#include "analytics/ButtonTapEvent.h"

#include "analytics/FirebaseManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"

namespace Orvanta {

void ButtonTapEvent::Start() {
    // Cleared first, so a repeated Start would not double the list. Later changes to parameters
    // have no effect, but eventName is read at each tap.
    _parameters.clear();
    for (const FirebaseParameter& p : parameters) _parameters.emplace_back(p.paramName, p.paramValue);
    engine::Button* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("[ButtonTapEvent] \"" + gameObject()->name() + "\" has no button");
        return;
    }
    engine::Ref<ButtonTapEvent> self(this);
    button_ = button;
    click_ = button->onClick.Subscribe([self] {
        if (ButtonTapEvent* t = self.Get()) EventManager::Send(t->eventName, t->_parameters);
    });
}

void ButtonTapEvent::OnDestroy() {
    // The Ref is empty when Start found no button; the cast then gives null and nothing is
    // unsubscribed.
    if (auto* b = dynamic_cast<engine::Button*>(button_.Get())) b->onClick.Unsubscribe(click_);
    click_ = 0;
}

void NetworkDisconnectionEventSender::OnConnectionLost() {
    FirebaseManager::Route("no_internet_connection", std::nullopt);
    engine::Log::Info("[NetworkDisconnectionEventSender] Event sent: 'no_internet_connection'");
}

}  // namespace Orvanta
