#pragma once
// The privacy-options button: shown only to a player for whom the consent service requires privacy
// options (inside the GDPR area), as soon as the consent form has been loaded at start-up (also when the
// screen with the button was built earlier); a click loads and shows the consent form again.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace Orvanta {

class ModifyConsentButton : public engine::Component {
public:
    engine::Ref<engine::GameObject> _buttonObject;  // setting

    // Adds the component beside a button (inside a build scope) and makes the button's click open the form.
    static ModifyConsentButton* AddTo(engine::Button* button);
    void ButtonClick();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Show();
    engine::SubscriptionId enabledId_ = 0;
};

}  // namespace Orvanta
