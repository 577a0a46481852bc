#pragma once
// The match screen's movements between the two participants' views and the flights of the attacks. The
// match logic waits for these: a shot is resolved only when its attack animation calls back (the
// moment the bomb lands), and a turn passes only when the turn-change animation calls back. The
// timings here are the game's own; every visual field is optional, so a headless match runs the same
// clock with nothing drawn. Everything runs as tweens bound to this component: hiding the match screen
// kills them, so no completion of an abandoned match reaches the next one.
#include <functional>
#include <memory>
#include <vector>

#include "data/Catalogues.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "framework/Singleton.h"
#include "engine/tween/Tween.h"

namespace Kelvast {

class Player;
class Square;
class ShipCounts;

class MatchAnimations : public Orvanta::Singleton<MatchAnimations> {
public:
    using Callback = std::function<void()>;

    // Scene fields (all optional).
    engine::Ref<engine::GameObject> _CanvasGameplay;  // parent of the flying attacks
    engine::Ref<engine::GameObject> _localPlayerGrid;
    engine::Ref<engine::GameObject> _AIPlayerGrid;
    engine::Ref<engine::GameObject> _localPlayerShipAvatar;
    engine::Ref<engine::GameObject> _AIPlayerShipAvatar;
    engine::Template _basicAttackPrefab;   // an object with a BasicAttack
    engine::Template _atomicAttackPrefab;  // an object with an AtomicBombAttack
    engine::Ref<engine::GameObject> _AttomicVeil;  // a dark graphic shown while a bomb is armed
    engine::Ref<Kelvast::ShipCounts> _ShipCounts;
    engine::Ref<engine::GameObject> _PowerUps;
    engine::Ref<engine::GameObject> _ControlPanelTransform;
    engine::Ref<engine::GameObject> _PlayerAvatar;    // header avatar
    engine::Ref<engine::GameObject> _PlayerTimerBar;  // header timer bar
    engine::Ref<engine::GameObject> _PlayerName;      // header name plate

    float switchTurnDuration = 1.0f;        // D
    int fadeOutPosition = 8;                // F: world x at which a board waits off screen
    float powerUpsFadeOutPosition = -12.f;  // world y of the hidden power-up panel
    float basicAttackDuration = 1.2f;
    float shieldAnimationDuration = 0.6f;
    float atomicBombAttackDuration = 1.5f;

    float _PowerUpStartPosition = 0.f;  // measured when the component starts
    bool atomicReaction = false;

    // Notified at the middle of a header switch (edge-on) with whether the local player is the new
    // side, so that the header's pictures can change then.
    engine::Event<bool> OnHeaderSwitch;

    void StartingPosition();
    void SwitchPlayerAnimation(Player* playerFrom, Callback callBackAction);
    void SwitchToAIPlayerAnimation(Callback endCallBack);
    void SwitchToLocalPlayerAnimation(Callback endCallBack);
    void ToShieldViewAnimation(Callback endCallBack);
    void FromShieldToAIPlayer(Callback endCallBack);
    // The header's part of a turn change; added to `into` at its start, or played on its own.
    void AvatarInfoSwitch(bool isLocalPlayer, float switchDuration, engine::Sequence* into = nullptr);
    void BasicAttackAnimation(Square* squareDestination, std::shared_ptr<const SO_PlaneData> planeData,
                              Callback endCallBack);
    void AtomicBombAttackAnimation(Square* squareDestination, Callback endCallBack);
    void BombSelected();
    void AtomicReactionAvatar();
    void EndAtomicReacting() { atomicReaction = false; }
    void NormalExplotionReaction() {}
    void SinkExplotionReaction() { AtomicReactionAvatar(); }

    // World y of the screen's top and bottom edges (through the main camera; +-5 without one).
    static float ScreenTop();
    static float ScreenBottom();

    int ExecutionOrder() const override { return -100; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // A sequence bound to this component, lasting at least `length`, that ends with `done`.
    engine::Sequence Timeline(float length, Callback done);
    engine::Subscriptions subscriptions_;
};

}  // namespace Kelvast
