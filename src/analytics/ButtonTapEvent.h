#pragma once
// Sends an analytics event on every tap of its object's button. The parameters are read once, when
// the component starts.
#include <string>
#include <vector>

#include "analytics/EventManager.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace Orvanta {

struct FirebaseParameter {
    std::string paramName;
    std::string paramValue;
};

class ButtonTapEvent : public engine::Component {
public:
    std::string eventName = "button";
    std::vector<FirebaseParameter> parameters{{"button_name", ""}, {"button_screen_name", ""}};

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<EventManager::Parameter> _parameters;
    engine::Ref<engine::Component> button_;
    engine::SubscriptionId click_ = 0;
};

// Sends "no_internet_connection" to the analytics service when the connection is lost (wired to the
// reachability monitor's disconnection by the app's services).
class NetworkDisconnectionEventSender : public engine::Component {
public:
    void OnConnectionLost();
};

}  // namespace Orvanta
