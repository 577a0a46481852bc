#pragma once
// One power-up button of the match screen: it sells its power-up for coins (price from the economy
// table) or, on a rewarded button, for watching a rewarded advertisement, and arms it on the local
// player. A press the balance cannot pay opens the coin shop instead. After a press every button is
// blocked until the next turn change; the shield button hides while no own ship can take a shield.
//
// The buttons become touchable once the analytics service has started, or after INIT_TIMEOUT seconds
// of real time without it (offline the service never starts, and the power-ups must not stay dead).
// A wait cut short by the match layer being hidden goes on when the layer is shown again. Nothing is
// sold once the match is over.
#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "framework/Singleton.h"
#include "data/AttackType.h"

namespace Kelvast {

class Player;

class PowerUp : public engine::Component {
public:
    static constexpr float INIT_CHECK_INTERVAL = 0.5f;  // real seconds between looks at the service
    static constexpr float INIT_TIMEOUT = 10.f;         // real seconds before the buttons work anyway

    // Whether the analytics service has started. The default asks FirebaseManager for PASS; tests
    // replace it.
    static std::function<bool()>& IsServiceInitialized();

    // Scene fields.
    engine::Ref<engine::GameObject> _Selected;
    AttackType _Kelvast_AttackType = AttackType::BASIC;
    bool _forceFree = false;
    bool RewardedAdd = false;
    engine::Ref<engine::GameObject> _AddIcon;
    engine::Ref<engine::GameObject> _LoadingRewardedIcon;
    engine::Ref<engine::Button> button;
    engine::Color _AvailableColor{1, 1, 1, 1};
    engine::Color _UnavailableColor{0.93f, 0.42f, 0.30f, 1};
    engine::Ref<engine::GameObject> _CoinFrame;
    engine::Ref<engine::Text> _PriceText;
    engine::Ref<engine::GameObject> _GlowEffect;
    engine::Ref<engine::VisualGroup> group;  // on the button's object when not set

    int Price = 0;

    void SetVisuals();
    void SetVisualsTuorial();
    void SetVisualsAndPrice();
    void Show();
    void Hide();
    void SetPriceColor(int coinAmount);
    void CheckShieldButtonInteractable();
    void OnRewardedLoaded();
    void UsePowerUp();
    void OnPowerUpSelected();
    void OnMatchStart();
    void OnMatchOver();
    void OnSwitchTurn(Player* player);
    void RemoveSelected();

    // The start routine's wait is over (the service started, or the time limit passed).
    bool initialized() const { return initialized_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Routine WaitAndEnable();
    engine::VisualGroup* Group();
    void SetTouchable(bool on);
    static void ShowObject(const engine::Ref<engine::GameObject>& object, bool on);

    engine::Subscriptions subscriptions_;
    bool initialized_ = false;
    bool started_ = false;
    double deadline_ = 0;  // real time at which the wait gives up on the service
};

}  // namespace Kelvast
