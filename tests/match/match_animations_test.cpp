// The match presentation over a real headless match: when shots land, when turns pass, what the header
// shows half-way through a turn change, the header shake's guard, and the effect objects removing
// themselves.
#include <cmath>
#include <memory>

#include "MatchTestWorld.h"
#include "audio/AudioManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "match/AnimationEventReceivers.h"
#include "match/AttackEffects.h"
#include "match/Confetti.h"
#include "match/MatchAnimations.h"
#include "match/PowerUp.h"

using Kelvast::MatchAnimations;
using engine::GameObject;

namespace {

constexpr float DT = 1.f / 64;  // exact in binary, so that times add up without drift

engine::SpritePtr NamedSprite(const char* name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    return s;
}

// A headless match with the presentation's elements in place: the two boards and ship pictures, a
// header (avatar in its frame, timer bar, name plate), three power-up buttons, a control panel and
// the two attack templates.
class Presentation : public kt::MatchTestWorld {
protected:
    void SetUp() override {
        MatchTestWorld::SetUp();
        engine::World& w = eng->world();
        anim = m.animations.Get();
        GameObject* root = m.matchRoot.Get();
        anim->_localPlayerGrid = m.localBoard->gameObject();
        anim->_AIPlayerGrid = m.aiBoard->gameObject();
        anim->_localPlayerShipAvatar = At(w.Create("LocalShip", root), {0, 4});
        anim->_AIPlayerShipAvatar = At(w.Create("AIShip", root), {0, 4});
        GameObject* header = At(w.Create("Header", root), {0, 4});
        GameObject* frame = At(w.Create("AvatarFrame", header), {-2, 0});
        anim->_PlayerAvatar = w.Create("Avatar", frame);
        avatar = anim->_PlayerAvatar->AddComponent<engine::Image>();
        anim->_PlayerTimerBar = At(w.Create("TimerBar", header), {0, -0.25f});
        anim->_PlayerTimerBarImage = anim->_PlayerTimerBar->AddComponent<engine::Image>();
        anim->_LocalPlayerTimerBarSprite = NamedSprite("bar-local");
        anim->_AIPlayerTimerBarSprite = NamedSprite("bar-ai");
        anim->_PlayerName = At(w.Create("NamePlate", header), {0, 0.3f});
        anim->_PlayerNameImage = anim->_PlayerName->AddComponent<engine::Image>();
        anim->_LocalPlayerNameSprite = NamedSprite("plate-local");
        anim->_AIPlayerNameSprite = NamedSprite("plate-ai");
        anim->_PlayerNameText = w.Create("Name", anim->_PlayerName.Get())->AddComponent<engine::Text>();
        anim->_LocalPlayerNameTextColor = engine::Color::White();
        anim->_AIPlayerNameTextColor = engine::Color::Hex(0xEE6C4D);
        // Both participants show themselves on the shared header, as on the match screen.
        for (Kelvast::Player* p : {static_cast<Kelvast::Player*>(&local()), static_cast<Kelvast::Player*>(&ai())}) {
            p->_AvatarImage = avatar;
            p->_nameText = anim->_PlayerNameText;
            p->_TimerBar = anim->_PlayerTimerBarImage;
        }
        GameObject* panel = At(w.Create("PowerUps", root), {0, -4});
        for (float x : {-1.8f, 0.f, 1.8f}) At(w.Create("Button", panel), {x, 0});
        anim->_PowerUps = panel;
        anim->_ControlPanelTransform = At(w.Create("ControlPanel", root), {0, -3});
        anim->_CanvasGameplay = w.Create("Flights", root);
        anim->_basicAttackPrefab = [](GameObject* parent) {
            engine::World& world = engine::World::Get();
            GameObject* g = world.Create("Aircraft", parent);
            auto* attack = g->AddComponent<Kelvast::BasicAttack>();
            attack->_bomb = world.Create("Bomb", g);
            return g;
        };
        anim->_atomicAttackPrefab = [](GameObject* parent) {
            engine::World& world = engine::World::Get();
            GameObject* g = world.Create("AtomicBomb", parent);
            auto* bomb = g->AddComponent<Kelvast::AtomicBombAttack>();
            bomb->BombImage = world.Create("Bomb", g);
            bomb->ShadowImage = world.Create("Shadow", g);
            bomb->AtomicExplotionPrefab = [](GameObject* under) {
                GameObject* blast = engine::World::Get().Create("Blast", under);
                blast->AddComponent<Kelvast::ExplosionSinHumo>();
                return blast;
            };
            return g;
        };
    }
    static GameObject* At(GameObject* g, engine::Vec2 p) {
        g->transform().SetLocalPosition({p.x, p.y, 0});
        return g;
    }
    float Now() const { return static_cast<float>(engine::Time::time()); }
    // Steps until the condition holds; the time it took, or a negative number after `limit` seconds.
    float TimeUntil(const std::function<bool()>& done, float limit = 10.f) {
        const float t0 = Now();
        while (!done()) {
            if (Now() - t0 > limit) return -1.f;
            Step(DT);
        }
        return Now() - t0;
    }
    int Flying() const {
        int n = 0;
        for (GameObject* c : anim->_CanvasGameplay->children()) n += !c->IsDestroying();
        return n;
    }
    float LocalY(const engine::Ref<GameObject>& g) const { return g->transform().localPosition().y; }

    MatchAnimations* anim = nullptr;
    engine::Image* avatar = nullptr;
};

}  // namespace

TEST_F(Presentation, AShotResolvesOnlyWhenItsFlightLandsAndLeavesNothingBehind) {
    StartStandardMatch();
    HoldComputer();
    struct Case {
        const char* what;
        int x, y;
        bool bomb;
    };
    // Water in the top row (the aircraft comes in above the screen and still drops its bomb), in the
    // bottom row, and a hit in the middle; then an atomic bomb.
    const Case cases[] = {{"top row", 2, 9, false}, {"hit", 4, 4, false}, {"bottom row", 4, 0, false}, {"bomb", 5, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A miss passes the turn: the (held) computer hands it straight back.
        ASSERT_TRUE(StepUntil([&] { return ai().IsMyTurn() || (local().IsMyTurn() && !local()._isAnimatingAttack); }, 10.f, DT));
        if (ai().IsMyTurn()) ai().EndTurn();
        ASSERT_TRUE(StepUntil([&] { return local().IsMyTurn() && !local()._isAnimatingAttack; }, 10.f, DT));
        Kelvast::Square& target = P(c.x, c.y);
        if (c.bomb) local().UsePowerUp(Kelvast::AttackType::ATOMIC);
        const float expected =
            c.bomb ? anim->AtomicLandingTime() + DT  // the bomb's flight is a routine: it goes on a frame later
                   : anim->BasicAttackLandingTime(target.GetWorldPosition().y);
        target.OnSquareClicked();
        EXPECT_EQ(Flying(), 1);
        const float landed = TimeUntil([&] { return target.isRevealed; });
        EXPECT_NEAR(landed, expected, 2 * DT);
        StepSeconds(1.2f, DT);  // the aircraft leaves the screen; the blast's smoke clears
        EXPECT_EQ(Flying(), 0);
    }
    StepSeconds(1.f, DT);
    EXPECT_EQ(eng->world().FindObjectsOfType<Kelvast::ExplosionSinHumo>().size(), 0u);
}

TEST_F(Presentation, ATurnPassesOnlyWhenTheTurnChangeEndsAndTheHeaderSwitchesHalfWay) {
    StartStandardMatch();
    HoldComputer();
    const std::string localName = local()._User->Name, aiName = ai()._User->Name;
    ASSERT_NE(localName, aiName);
    float ended = -1, switched = -1;
    engine::Subscription a(Kelvast::MatchController::OnEndTurn, [&](Kelvast::Player*) { ended = Now(); });
    engine::Subscription b(Kelvast::MatchController::OnSwitchTurn, [&](Kelvast::Player*) { switched = Now(); });
    const float D = anim->switchTurnDuration;
    ASSERT_TRUE(Shoot(5, 5));  // water: the turn ends a second later
    ASSERT_TRUE(StepUntil([&] { return ended >= 0; }, 3.f, DT));
    const float t0 = ended;
    struct Sample {
        float at;  // seconds after the turn ended
        const char* name;
        const char* bar;
        bool passed;
    };
    // The bar changes side when it is out of view (D/2), the name plate 0.1 s later; the turn passes
    // only when the slowest part (the ship pictures, starting D/10 late) has arrived.
    const Sample samples[] = {
        {D / 2 - 2 * DT, localName.c_str(), "bar-local", false},
        {D / 2 + 2 * DT, localName.c_str(), "bar-ai", false},
        {D / 2 + 0.1f + 2 * DT, aiName.c_str(), "bar-ai", false},
        {anim->SwitchLength() - 2 * DT, aiName.c_str(), "bar-ai", false},
        {anim->SwitchLength() + 2 * DT, aiName.c_str(), "bar-ai", true},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        while (Now() < t0 + s.at) Step(DT);
        EXPECT_EQ(anim->_PlayerNameText->text(), s.name);
        EXPECT_EQ(anim->_PlayerTimerBarImage->sprite()->name, s.bar);
        EXPECT_EQ(switched >= 0, s.passed);
    }
    EXPECT_NEAR(switched - t0, anim->SwitchLength(), 2 * DT);
    // The computer's view: its board in, the player's out, the power-ups below the screen.
    const float F = static_cast<float>(anim->fadeOutPosition);
    EXPECT_NEAR(computerBoard().transform().position().x, 0.f, 1e-4);
    EXPECT_NEAR(playerBoard().transform().position().x, -F, 1e-4);
    EXPECT_NEAR(anim->_PowerUps->transform().position().y, anim->powerUpsFadeOutPosition, 1e-4);
    EXPECT_NEAR(anim->_AIPlayerShipAvatar->transform().position().x, 0.f, 1e-4);
    EXPECT_EQ(anim->_PlayerNameText->color(), anim->_AIPlayerNameTextColor);
    // Half a turn of the avatar ends face on.
    EXPECT_NEAR(std::fabs(avatar->gameObject()->transform().localScale().x), 1.f, 1e-3);
}

TEST_F(Presentation, EachViewChangeCallsBackWhenItsWholeSequenceHasRun) {
    StartStandardMatch();
    HoldComputer();
    struct Case {
        const char* what;
        std::function<void(MatchAnimations::Callback)> run;
        float length;
    };
    const Case cases[] = {
        {"to the computer", [&](auto cb) { anim->SwitchToAIPlayerAnimation(cb); }, anim->SwitchLength()},
        {"to the player", [&](auto cb) { anim->SwitchToLocalPlayerAnimation(cb); }, anim->SwitchLength()},
        {"to the shield view", [&](auto cb) { anim->ToShieldViewAnimation(cb); }, anim->shieldAnimationDuration},
        {"from the shield view", [&](auto cb) { anim->FromShieldToAIPlayer(cb); }, anim->FromShieldLength()},
        {"no end action", [&](auto) { anim->ToShieldViewAnimation(nullptr); }, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float called = -1;
        const float t0 = Now();
        c.run([&] { called = Now() - t0; });
        StepSeconds(1.5f, DT);
        if (c.length < 0) {
            EXPECT_LT(called, 0.f);
        } else {
            EXPECT_NEAR(called, c.length, 2 * DT);
        }
    }
}

TEST_F(Presentation, TheHeaderShakeIgnoresASecondOneWhileItRunsAndAlwaysSettlesAtRest) {
    StartStandardMatch();
    HoldComputer();
    GameObject* bar = anim->_PlayerTimerBar.Get();
    const float barY = LocalY(anim->_PlayerTimerBar), shipY = LocalY(anim->_localPlayerShipAvatar);
    const float t0 = Now();
    anim->AtomicReactionAvatar();
    EXPECT_TRUE(anim->atomicReaction);
    StepSeconds(0.5f, DT);
    anim->SinkExplotionReaction();  // a second sinking within the guard: no new shake
    // The bar's tilt: 10 degrees at 0.35 s, back at 0.7 s. A shake restarted at 0.5 s would still be
    // tilting up at 0.75 s.
    while (Now() < t0 + 0.75f) Step(DT);
    EXPECT_NEAR(bar->transform().localRotation(), 0.f, 0.05f);
    while (Now() < t0 + MatchAnimations::REACTION_GUARD + DT) Step(DT);
    EXPECT_FALSE(anim->atomicReaction);
    // After the guard a new shake may start, even while the first still settles (the ship picture
    // takes 2 s); both leave everything where it rests.
    anim->AtomicReactionAvatar();
    StepSeconds(0.35f, DT);
    EXPECT_NEAR(bar->transform().localRotation(), 10.f, 0.5f);
    EXPECT_GT(LocalY(anim->_localPlayerShipAvatar), shipY + 0.3f);
    StepSeconds(2.5f, DT);
    EXPECT_NEAR(LocalY(anim->_PlayerTimerBar), barY, 1e-4);
    EXPECT_NEAR(LocalY(anim->_localPlayerShipAvatar), shipY, 1e-4);
    EXPECT_NEAR(anim->_localPlayerShipAvatar->transform().localRotation(), 0.f, 1e-3);
    for (GameObject* button : anim->_PowerUps->children()) EXPECT_NEAR(button->transform().localPosition().y, 0.f, 1e-4);
    EXPECT_NEAR(anim->_ControlPanelTransform->transform().localPosition().x, 0.f, 1e-4);
    EXPECT_NEAR(anim->_ControlPanelTransform->transform().localPosition().y, -3.f, 1e-4);
}

TEST_F(Presentation, HidingTheScreenMidAnimationLandsNothingAndShowingItAgainRestoresTheStartingView) {
    // The very first showing leaves the power-up panel where the scene put it.
    StartStandardMatch();
    HoldComputer();
    EXPECT_NEAR(anim->_PowerUps->transform().position().y, -4.f, 1e-4);
    EXPECT_NEAR(anim->_PowerUpStartPosition, -4.f, 1e-4);

    const float barY = LocalY(anim->_PlayerTimerBar);
    bool turned = false;
    anim->AtomicReactionAvatar();
    anim->SwitchToAIPlayerAnimation([&] { turned = true; });
    P(5, 5).OnSquareClicked();
    StepSeconds(0.3f, DT);
    EXPECT_EQ(Flying(), 1);
    m.matchRoot->SetActive(false);
    StepSeconds(2.f, DT);
    EXPECT_FALSE(turned);
    EXPECT_FALSE(P(5, 5).isRevealed);
    EXPECT_FALSE(anim->atomicReaction);

    m.matchRoot->SetActive(true);
    Step(DT);
    EXPECT_EQ(Flying(), 0);  // the abandoned aircraft is not left hanging
    EXPECT_NEAR(playerBoard().transform().position().x, 0.f, 1e-4);
    EXPECT_NEAR(computerBoard().transform().position().x, static_cast<float>(anim->fadeOutPosition), 1e-4);
    EXPECT_NEAR(anim->_PowerUps->transform().position().y, -4.f, 1e-4);
    EXPECT_NEAR(LocalY(anim->_PlayerTimerBar), barY, 1e-4);
    EXPECT_NEAR(anim->_PlayerTimerBar->transform().localPosition().x, 0.f, 1e-4);
    EXPECT_EQ(anim->_PlayerTimerBarImage->sprite()->name, "bar-local");
}

TEST_F(Presentation, EffectObjectsRemoveThemselvesInTime) {
    engine::World& w = eng->world();
    struct Case {
        const char* what;
        std::function<void(GameObject*)> make;
        float lifetime;
    };
    const Case cases[] = {
        {"delay 0.5 s", [](GameObject* g) { g->AddComponent<Kelvast::DeleteObjectDelay>()->delay = 0.5f; }, 0.5f},
        {"default delay", [](GameObject* g) { g->AddComponent<Kelvast::DeleteObjectDelay>(); }, 1.f},
        {"smokeless explosion", [](GameObject* g) { g->AddComponent<Kelvast::ExplosionSinHumo>(); }, 2.f},
        {"confetti", [](GameObject* g) { g->AddComponent<Kelvast::ConfettiBurst>()->duration = 1.5f; }, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Ref<GameObject> g = w.Create("Effect");
        c.make(g.Get());
        const float gone = TimeUntil([&] { return !g; });
        EXPECT_NEAR(gone, c.lifetime, 2 * DT);
    }
}

TEST_F(Presentation, TheCameraShakeStopsByItselfAndPutsTheCameraBack) {
    engine::World& w = eng->world();
    GameObject* cam = At(w.Create("Camera"), {1, 2});
    Kelvast::CameraShake* shake = nullptr;
    {
        engine::World::BuildScope scope(w);
        shake = w.Create("Shake")->AddComponent<Kelvast::CameraShake>();
        shake->camTransform = cam;
        shake->shakeDuration = 0.25f;
        shake->shakeAmount = 0.1f;
        shake->decreaseFactor = 0.5f;  // the time runs out at half speed: 0.5 s of shaking
    }
    bool moved = false;
    const float stopped = TimeUntil([&] {
        const engine::Vec3 p = cam->transform().localPosition();
        moved = moved || p.x != 1.f || p.y != 2.f;
        EXPECT_LE(engine::Vec3::Distance(p, {1, 2, 0}), 0.1f + 1e-4);
        return !shake->enabled();
    });
    EXPECT_TRUE(moved);
    EXPECT_NEAR(stopped, 0.5f, 2 * DT);
    EXPECT_EQ(cam->transform().localPosition(), (engine::Vec3{1, 2, 0}));
}

TEST_F(Presentation, TheBombsWhistleStopsWhenItExplodesOrIsRemoved) {
    engine::World& w = eng->world();
    Orvanta::AudioManager* audio = nullptr;
    {
        engine::World::BuildScope scope(w);
        audio = Orvanta::AudioManager::Create(w);
    }
    auto manualSources = [&] { return audio->gameObject()->GetComponents<engine::AudioSource>().size(); };
    const size_t fixed = manualSources();
    struct Case {
        const char* what;
        bool explode;
    };
    for (Case c : {Case{"explodes", true}, Case{"removed", false}}) {
        SCOPED_TRACE(c.what);
        engine::Ref<GameObject> parent = w.Create("Square");
        engine::Ref<GameObject> g = w.Create("AtomicBomb");
        auto* bomb = g->AddComponent<Kelvast::AtomicBombAttack>();
        bomb->AtomicExplotionPrefab = [](GameObject* under) { return engine::World::Get().Create("Blast", under); };
        Step(DT);
        EXPECT_EQ(manualSources(), fixed + 1);
        EXPECT_TRUE(bomb->FallingSource.playing());
        if (c.explode) {
            bomb->AttomicExplotion({0, 0, 0}, parent.Get());
        } else {
            w.Destroy(g.Get());
        }
        Step(DT);
        EXPECT_FALSE(g);
        EXPECT_EQ(manualSources(), fixed);
        EXPECT_EQ(parent->children().size(), c.explode ? 1u : 0u);
    }
    // With sound switched off the whistle does not play at all.
    audio->SetSFX(false);
    auto* quiet = w.Create("AtomicBomb")->AddComponent<Kelvast::AtomicBombAttack>();
    Step(DT);
    EXPECT_FALSE(quiet->FallingSource.playing());
    EXPECT_EQ(manualSources(), fixed);
}

TEST_F(Presentation, AnimationEventsPlayTheSharedClipsAndRemoveTheirObjects) {
    engine::World& w = eng->world();
    const Kelvast::AttackClips clips = Kelvast::AttackClips::Current();
    auto played = [] {
        std::vector<std::string> out;
        for (const Kelvast::PlayedSound& s : Kelvast::MatchServices::RecordedSounds()) out.push_back(s.clip);
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(GameObject*)> raise;
        std::vector<std::string> sounds;
        bool removed;
    };
    const Case cases[] = {
        {"bomb explosion", [](GameObject* g) { g->AddComponent<Kelvast::AtomicAttackAnimationFunctions>()->Explosion(); },
         {clips.atomicExplosioClip}, false},
        {"bomb destroy", [](GameObject* g) { g->AddComponent<Kelvast::AtomicAttackAnimationFunctions>()->Destroy(); }, {}, true},
        {"aircraft destroy", [](GameObject* g) { g->AddComponent<Kelvast::AirAttackAnimationFunctions>()->Destroy(); }, {}, true},
        {"zoom in", [](GameObject* g) { g->AddComponent<Kelvast::InGameAnimationsFunctions>()->EnableZoomInSound(); },
         {clips.powerUpMusicClip, clips.zoomInClip}, false},
        {"zoom out", [](GameObject* g) { g->AddComponent<Kelvast::InGameAnimationsFunctions>()->EnableZoomOutSound(); },
         {clips.zoomInClip}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kelvast::MatchServices::ClearRecordedSounds();
        engine::Ref<GameObject> g = w.Create("Animated");
        c.raise(g.Get());
        Step(DT);
        EXPECT_EQ(played(), c.sounds);
        EXPECT_EQ(!g, c.removed);
    }
}
