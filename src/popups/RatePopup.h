#pragma once
// The rating request that remote rules open: "rate" (the review flow, then never again), "never ask
// again", and close buttons that only close (the popup may come back at a later moment). Once the
// player rated or chose never again ("RateShown" = 1), the popup never listens to the rules again, in
// this run or any later one.
#include <vector>

#include "engine/Object.h"
#include "popups/RemoteConfigPopup.h"

namespace engine {
class Button;
}

namespace Orvanta {

class RatePopup : public RemoteConfigPopup {
public:
    static constexpr const char* PP_RateShown = "RateShown";

    engine::Ref<engine::Button> rateButton;
    engine::Ref<engine::Button> notShowAgainButton;
    std::vector<engine::Ref<engine::Button>> closeButtons;

    void Rate();
    void CloseForever();
    static bool RateShown();

protected:
    void Awake() override;
    void Start() override;
};

// A rate button anywhere (the settings): the review flow without touching "RateShown".
class RateButton : public engine::Component {
public:
    engine::Ref<engine::Button> button;

protected:
    void Awake() override;
};

}  // namespace Orvanta
