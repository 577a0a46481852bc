#pragma once
// The match screen's movements between the two participants' views, the flights of the attacks and the
// header's shake after a sinking or a bomb. The match logic waits for these: a shot is resolved only
// when its attack animation calls back (the moment the bomb lands), and a turn passes only when the
// turn-change animation calls back. Every visual field is optional, so a headless match runs the same
// clock with nothing drawn. Everything runs as tweens and routines bound to this component: hiding the
// match screen stops them, so no completion of an abandoned match reaches the next one, and showing it
// again puts every element back where it rests.
//
//   MatchAnimations.cpp          life cycle, views (turn changes, shield view), header switch, shake
//   MatchAnimationsAttacks.cpp   the aircraft of a normal shot and the atomic bomb
//
// Positions are world units of the match screen (10 units tall); the shake of the lower control panel
// is given in the canvas pixels of a 1080 x 1920 screen and converted.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "data/Catalogues.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Singleton.h"

namespace Kelvast {

class Player;
class Square;
class ShipCounts;
class AtomicBombAttack;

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
    engine::Ref<engine::GameObject> _PowerUps;  // its children are the buttons
    engine::Ref<engine::GameObject> _ControlPanelTransform;
    // Header: the avatar picture (an object with an Image; its parent is the avatar's frame), the timer
    // bar with its fill and background, the name plate with its picture and text.
    engine::Ref<engine::GameObject> _PlayerAvatar;
    engine::Ref<engine::GameObject> _PlayerTimerBar;
    engine::Ref<engine::Image> _PlayerTimerBarImage;
    engine::SpritePtr _LocalPlayerTimerBarSprite;
    engine::SpritePtr _AIPlayerTimerBarSprite;
    engine::Ref<engine::Image> _PlayerTimerBackgroundImage;
    engine::SpritePtr _LocalPlayerTimerBackgroundSprite;
    engine::SpritePtr _AIPlayerTimerBackgroundSprite;
    engine::Ref<engine::GameObject> _PlayerName;
    engine::Ref<engine::Image> _PlayerNameImage;
    engine::SpritePtr _LocalPlayerNameSprite;
    engine::SpritePtr _AIPlayerNameSprite;
    engine::Color _LocalPlayerNameTextColor = engine::Color::White();
    engine::Color _AIPlayerNameTextColor = engine::Color::White();
    engine::Ref<engine::Text> _PlayerNameText;

    // Scene values, chosen for a brisk match: a turn change under a second, a shot that lands in well
    // under a second and a half, a bomb that falls in about a second and a half.
    float switchTurnDuration = 0.8f;        // D
    int fadeOutPosition = 7;                // F: world x at which a board waits off screen
    float powerUpsFadeOutPosition = -7.5f;  // world y of the hidden power-up panel (below the screen)
    float basicAttackDuration = 1.1f;
    float shieldAnimationDuration = 0.5f;
    float atomicBombAttackDuration = 1.3f;

    float _PowerUpStartPosition = 0.f;  // measured when the component starts
    bool atomicReaction = false;

    // Strength of the lower control panel's shake, in canvas pixels, and what a pixel is here.
    static constexpr engine::Vec3 CONTROL_PANEL_SHAKE{10.f, 20.f, 0.f};
    static constexpr float CANVAS_PIXEL = 10.f / 1920.f;
    // How long the header shake holds off a second one.
    static constexpr float REACTION_GUARD = 1.3f;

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

    // Lengths of the sequences, for callers that wait on them (a turn change ends with its slowest
    // part: the ship pictures start D/10 late, the name plate 0.1 s late).
    float SwitchLength() const { return std::max(1.1f * switchTurnDuration, switchTurnDuration + 0.1f); }
    float FromShieldLength() const { return switchTurnDuration + 0.1f; }
    // Until a normal shot lands on a square at world y `targetY` (its aircraft flies straight down the
    // target's column): the drop, when the aircraft comes within 2 units, plus the bomb's fall.
    float BasicAttackLandingTime(float targetY) const;
    float AtomicLandingTime() const { return atomicBombAttackDuration / 5 + atomicBombAttackDuration; }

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
    // What the header shows for one side, applied at once.
    void ShowTimerSide(bool isLocalPlayer);
    void ShowNameSide(bool isLocalPlayer);
    void ShowAvatarOf(bool isLocalPlayer);
    engine::Routine AtomicFlight(engine::Ref<Square> target, engine::Ref<AtomicBombAttack> attack,
                                 engine::Ref<engine::GameObject> bombObject, engine::Vec2 aim, float top,
                                 Callback endCallBack);

    // Where the shaken and slid elements rest, taken when the component starts, so that a shake or a
    // slide cut short (the screen hidden, a second shake) never leaves anything out of place.
    struct Rest {
        engine::Ref<engine::GameObject> object;
        engine::Vec3 localPosition;
        float localRotation = 0;
        engine::Vec3 localScale;
    };
    void TakeRests();
    const Rest* RestOf(const engine::GameObject* o) const;
    void Restore();
    std::vector<Rest> rests_;

    float avatarTurn_ = 0.f;  // the avatar's turn about the vertical axis, degrees
    engine::Sequence shake_;
    engine::Subscriptions subscriptions_;
};

}  // namespace Kelvast
