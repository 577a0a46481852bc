/*
 * Lets the local side buy and use power-ups by pressing the same buttons and squares a player
 * would. A purchase spans several frames: one update presses a button, and later ones see the
 * player's selection flags and place the shield or the bomb. It runs ahead of the shooting bot in
 * each frame, so switching that bot off takes effect before it can shoot.
 */
#include "PowerUpBot.h"

#include "Bots.h"
#include "data/DataAccess.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "match/AIPlayer.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/PowerUp.h"
#include "match/RadarEffect.h"
#include "match/ShipInGame.h"
#include "match/Square.h"

namespace sim {

using Kelvast::AttackType;
using Kelvast::PowerUp;

std::vector<engine::Ref<PowerUp>> PowerUpBot::MakeButtons(engine::World& world, engine::GameObject* matchRoot) {
    std::vector<engine::Ref<PowerUp>> out;
    engine::World::BuildScope scope(world);
    engine::GameObject* panel = world.Create("PowerUps", matchRoot);
    for (AttackType t : {AttackType::ATOMIC, AttackType::SHIELD, AttackType::RADAR}) {
        engine::GameObject* g = world.Create(Kelvast::AttackTypeName(t), panel);
        auto* p = g->AddComponent<PowerUp>();
        p->_Kelvast_AttackType = t;
        p->button = g->AddComponent<engine::Button>();
        out.push_back(p);
    }
    return out;
}

void PowerUpBot::Update() {
    Kelvast::LocalPlayer* p = player.Get();
    if (!p) return;
    const bool radarShowing = world().FindObjectOfType<Kelvast::RadarEffect>() != nullptr;
    // Done before the early returns, so the shooter is switched on again even if the match ended
    // while the radar showed.
    if (SimBot* s = shooter.Get()) s->SetEnabled(!radarShowing);
    if (!p->PlayingMatch) {
        wasMyTurn_ = false;
        return;
    }
    // True only in the first frame of a turn, so a turn gets one chance to buy, even if that frame
    // then returns early.
    const bool turnStarts = p->IsMyTurn() && !wasMyTurn_;
    wasMyTurn_ = p->IsMyTurn();

    // An armed shield goes on the first own ship that can take it.
    if (p->_shieldSelectionActive) {
        Kelvast::Player* ai = p->opponent.Get();
        if (Kelvast::GridPlayer* own = ai ? ai->_Grid.Get() : nullptr)
            for (auto& ref : own->ShipsInGame)
                if (Kelvast::ShipInGame* s = ref.Get(); s && s->_WaitingForShield) {
                    s->SetShield();
                    break;
                }
        return;
    }
    // An armed bomb falls on a random inner square.
    if (p->_bombSelectionActive) {
        if (p->_isAnimatingAttack || !p->IsMyTurn()) return;
        Kelvast::GridPlayer* board = p->_Grid.Get();
        // The upper bound is left out, as the index draw below relies on, so both coordinates run
        // from 1 to 8 and the rim is never picked.
        if (Kelvast::Square* s = board ? board->SquareOf({engine::Random::Range(1, 9), engine::Random::Range(1, 9)}) : nullptr)
            s->OnSquareClicked();
        return;
    }
    if (!turnStarts || p->_isAnimatingAttack || engine::Random::Value() >= chance) return;
    std::vector<PowerUp*> affordable;
    const int coins = Kelvast::DataAccess::CurrentCoins();
    for (auto& ref : buttons) {
        PowerUp* b = ref.Get();
        if (!b || !b->button || !b->button->IsInteractable()) continue;
        if (!engine::VisualGroup::EffectiveBlocksRaycasts(b->gameObject())) continue;  // hidden (no ship to shield)
        if (b->Price <= coins) affordable.push_back(b);
    }
    if (affordable.empty()) return;
    PowerUp* pick = affordable[size_t(engine::Random::Range(0, static_cast<int>(affordable.size())))];
    engine::PointerEventData press;
    pick->button->OnPointerClick(press);
    // The press itself may have brought up the radar, after the check at the top of this update.
    if (SimBot* s = shooter.Get(); s && world().FindObjectOfType<Kelvast::RadarEffect>()) s->SetEnabled(false);
}

}  // namespace sim
