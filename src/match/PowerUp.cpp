/*
 * Runs a power-up button from its start wait through a press to the next turn change. Start
 * launches WaitAndEnable, which draws the button and then unlocks it; turn changes redraw it
 * through SetVisuals, which also settles the Price that UsePowerUp later charges. A press sends
 * PowerUpSelected, and all enabled buttons answer by blocking themselves until OnSwitchTurn or
 * OnMatchStart lifts the block. Two separate locks are in play: the button's own interactable flag
 * follows the start wait and the advertisement, while the group's flag follows the turn, so
 * lifting one leaves the other as it was.
 */
#include "match/PowerUp.h"

#include <string>

#include "ads/Ads.h"
#include "analytics/FirebaseManager.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "match/AIPlayer.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "data/MatchServices.h"
#include "match/ShipInGame.h"
#include "services/RemoteConfigService.h"
#include "data/Screens.h"
#include "data/KelvastEvents.h"

namespace Kelvast {

// Returns a reference to one shared function, so a replacement holds for all buttons from then on.
// With no FirebaseManager instance the default answers false, which keeps the wait going.
std::function<bool()>& PowerUp::IsServiceInitialized() {
    static std::function<bool()> ready = [] {
        const Orvanta::FirebaseManager* firebase = Orvanta::FirebaseManager::Instance();
        return firebase && firebase->IsInitialized();
    };
    return ready;
}

void PowerUp::ShowObject(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.Get()) g->SetActive(on);
}

// Uses the group set in the scene, then one found on the object, and adds one as a last resort, so
// the show, hide and block methods work on a button that was set up without it.
engine::VisualGroup* PowerUp::Group() {
    if (!group) {
        group = GetComponent<engine::VisualGroup>();
        if (!group) group = gameObject()->AddComponent<engine::VisualGroup>();
    }
    return group.Get();
}

void PowerUp::SetTouchable(bool on) {
    if (engine::Button* b = button.Get()) b->SetInteractable(on);
}

void PowerUp::Awake() {
    if (!button) button = GetComponent<engine::Button>();
    if (engine::Button* b = button.Get()) {
        b->SetInteractable(false);  // until the start routine's wait is over
        // The click is subscribed here and not in OnEnable, so hiding and showing the layer does
        // not stack up handlers and sell twice on one press. The handler goes through a Ref and
        // does nothing once the component is gone.
        engine::Ref<PowerUp> self(this);
        b->onClick.Subscribe([self] {
            if (PowerUp* p = self.Get()) p->UsePowerUp();
        });
    }
    Group();
}

void PowerUp::OnEnable() {
    subscriptions_.Add(MatchController::OnSwitchTurn, [this](Player* p) { OnSwitchTurn(p); });
    subscriptions_.Add(MatchController::PowerUpSelected, [this] { OnPowerUpSelected(); });
    subscriptions_.Add(DataAccess::OnCoinAmountChange, [this](int coins) { SetPriceColor(coins); });
    subscriptions_.Add(Orvanta::Ads::OnRewardedLoaded(), [this] { OnRewardedLoaded(); });
    subscriptions_.Add(MatchController::OnMatchStart, [this] { OnMatchStart(); });
    subscriptions_.Add(MatchController::OnMatchOver, [this] { OnMatchOver(); });
    // Routines stop with the object: a start wait that the layer switch cut short carries on.
    if (started_ && !initialized_) StartRoutine(WaitAndEnable());
}

void PowerUp::OnDisable() { subscriptions_.Clear(); }

void PowerUp::Start() {
    started_ = true;
    // Fixed once, so a resumed wait only gets what is left: hidden after 4 s and shown again after
    // 7 s, the button waits at most 3 s more; shown after 12 s, it unlocks without waiting.
    deadline_ = engine::Time::unscaledTime() + INIT_TIMEOUT;
    StartRoutine(WaitAndEnable());
}

engine::Routine PowerUp::WaitAndEnable() {
    ShowObject(_Selected, false);
    SetVisuals();
    // Wait for the analytics service, looking every half second of real time, but never longer than
    // INIT_TIMEOUT after the first start: offline it does not start, and the buttons must work all the same.
    const double deadline = deadline_;
    // The function is fetched anew on each look, so one replaced during the wait takes effect; an
    // empty one counts as not started. The loop's margin of 1e-6 keeps a rounding error at the
    // deadline from costing another half second.
    auto ready = [] {
        const auto& query = IsServiceInitialized();
        return query && query();
    };
    while (!ready() && engine::Time::unscaledTime() < deadline - 1e-6) co_await engine::RealSeconds(INIT_CHECK_INTERVAL);
    if (!ready())
        engine::Log::Warning("[PowerUp.Start] WARNING: the analytics service has not started; the power-ups work without it");
    // Until this is set, SetVisualsAndPrice and OnRewardedLoaded leave the touch state alone, so
    // an advertisement that loads early cannot unlock the button ahead of the wait.
    initialized_ = true;
    SetTouchable(true);
}

void PowerUp::SetVisuals() {
    if (DataAccess::IsInTutorial()) {
        SetVisualsTuorial();
    } else {
        SetVisualsAndPrice();
    }
}

void PowerUp::SetVisualsTuorial() {
    ShowObject(_GlowEffect, true);
    ShowObject(_CoinFrame, false);
    ShowObject(_AddIcon, false);
    ShowObject(_LoadingRewardedIcon, false);
    // A zero price lets the tutorial press pass the balance check in UsePowerUp and deduct
    // nothing, even with no coins.
    Price = 0;
    if (_Kelvast_AttackType == DataAccess::GetCurrentTutorialAttackType()) {
        Show();
    } else {
        Hide();
    }
}

void PowerUp::SetVisualsAndPrice() {
    ShowObject(_GlowEffect, false);
    // Shown first, because the shield check at the end may hide the button again; in the other
    // order a shield button with no ship to protect would reappear.
    Show();
    if (RewardedAdd) {
        const bool loaded = Orvanta::Ads::IsRewardedAdLoaded();
        if (initialized_) SetTouchable(loaded);
        ShowObject(_AddIcon, loaded);
        ShowObject(_LoadingRewardedIcon, !loaded);
        ShowObject(_CoinFrame, false);
    } else {
        ShowObject(_AddIcon, false);
        ShowObject(_LoadingRewardedIcon, false);
        ShowObject(_CoinFrame, true);
        // Must be stored before SetPriceColor runs, which compares the balance with it.
        Price = _forceFree ? 0 : DataAccess::GetPowerUpPrice(_Kelvast_AttackType);
        if (engine::Text* t = _PriceText.Get()) t->SetText(std::to_string(Price));
        SetPriceColor(DataAccess::CurrentCoins());
    }
    CheckShieldButtonInteractable();
}

void PowerUp::Show() {
    if (engine::VisualGroup* g = Group()) {
        g->alpha = 1;
        g->blocksRaycasts = true;
    }
}

// The object stays active, so its subscriptions and routines go on and a later Show can bring it
// back. Turning off blocksRaycasts matters as much as the alpha, since an invisible group could
// still catch touches.
void PowerUp::Hide() {
    if (engine::VisualGroup* g = Group()) {
        g->alpha = 0;
        g->blocksRaycasts = false;
    }
}

void PowerUp::SetPriceColor(int coinAmount) {
    engine::Text* t = _PriceText.Get();
    if (RewardedAdd || !t) return;
    // A balance equal to the price is enough: at a price of 50, 49 coins give the unavailable
    // colour and 50 the available one.
    t->SetColor(coinAmount < Price ? _UnavailableColor : _AvailableColor);
}

void PowerUp::CheckShieldButtonInteractable() {
    if (_Kelvast_AttackType != AttackType::SHIELD) return;
    // The local player's own fleet lies on the computer's board.
    MatchController* mc = MatchController::Instance();
    Player* ai = mc ? static_cast<Player*>(mc->aiPlayer.Get()) : nullptr;
    GridPlayer* board = ai ? ai->_Grid.Get() : nullptr;
    // Before the fleet has been spawned there is nothing to judge yet: the button stays.
    bool anyEligible = !board || board->ShipsInGame.empty();
    // One ship that is afloat and unshielded is enough to keep the button. Refs whose ship is gone
    // are skipped, so a fleet with nothing else left hides it.
    if (board)
        for (auto& ref : board->ShipsInGame)
            if (ShipInGame* s = ref.Get(); s && !s->_Sunk && !s->Shielded()) anyEligible = true;
    if (anyEligible) {
        Show();
    } else {
        Hide();
    }
}

void PowerUp::OnRewardedLoaded() {
    if (!RewardedAdd) return;
    if (initialized_) SetTouchable(true);
    ShowObject(_AddIcon, true);
    ShowObject(_LoadingRewardedIcon, false);
}

void PowerUp::UsePowerUp() {
    MatchController* running = MatchController::Instance();
    LocalPlayer* player = running ? running->localPlayer.Get() : nullptr;
    if (!player || !player->PlayingMatch) return;  // a finished match sells nothing
    const int coins = DataAccess::CurrentCoins();
    // Reported before the balance is checked, so presses that end in the shop are counted too.
    KelvastEvents::Powerup_click(_Kelvast_AttackType, Price, coins >= Price);
    if (!RewardedAdd && Price > coins) {
        Screens::ChangeLayer(Kelvast_Layer::Shop);
        return;
    }
    // Sent only after the shop branch, so a press that cannot be paid leaves the buttons usable.
    MatchController::PowerUpSelected.Invoke();
    MatchController* mc = MatchController::Instance();
    engine::Ref<LocalPlayer> local = mc ? mc->localPlayer : engine::Ref<LocalPlayer>();
    const AttackType type = _Kelvast_AttackType;
    const bool tutorial = DataAccess::IsInTutorial();
    if (RewardedAdd && !tutorial) {
        // The callback may come much later, so it holds its own copies of the player and the type
        // instead of this button, and asks again whether the match is still on. This path takes no
        // coins and leaves the match's counters alone.
        Orvanta::Ads::ShowRewarded([local, type] {
            if (LocalPlayer* p = local.Get(); p && p->PlayingMatch) p->UsePowerUp(type);
        });
        return;
    }
    ShowObject(_Selected, true);
    DataAccess::SetCurrentCoins(coins - Price);
    if (mc) {
        if (type == AttackType::ATOMIC) mc->atomicBombUsed += 1;
        if (type == AttackType::SHIELD) mc->shieldUsed += 1;
        if (type == AttackType::RADAR) mc->radarUsed += 1;
        mc->powerUpUsed = true;
    }
    if (LocalPlayer* p = local.Get()) p->UsePowerUp(type);
    // Square::OnSquareClicked ignores touches in tutorial steps 1 to 3 until the selected flag is
    // set, so without this the armed power-up could not be aimed.
    if (tutorial && type == DataAccess::GetCurrentTutorialAttackType()) {
        MatchServices::LaunchExitCurrentTutorialStep();
        MatchServices::SetTutorialPowerUpSelected();  // the following square touches go through
    }
}

void PowerUp::OnPowerUpSelected() {
    if (engine::VisualGroup* g = Group()) g->interactable = false;
}

// A press blocks the buttons until the next turn change; a match abandoned before that change (the
// layer left during the radar) must not hand the block on to the next match, whose first turn starts
// without one.
void PowerUp::OnMatchStart() { RemoveSelected(); }

// The same block as after a press; the next match start lifts it.
void PowerUp::OnMatchOver() {
    if (engine::VisualGroup* g = Group()) g->interactable = false;
}

// Runs for either player's turn. The redraw is needed because ships may have sunk or lost a shield
// since the last one, which changes whether the shield button is offered.
void PowerUp::OnSwitchTurn(Player*) {
    RemoveSelected();
    SetVisuals();
    RemoveSelected();
}

void PowerUp::RemoveSelected() {
    if (engine::VisualGroup* g = Group()) g->interactable = true;
    ShowObject(_Selected, false);
}

}  // namespace Kelvast
