/*
 * Pays coins into the stored balance, at once or after a burst of particles has flown to a
 * counter, and rolls the counter's number when the balance changes. A reward enters through
 * RewardCoinsAt or RewardCoinsFrom, which pick an active counter; EmitCoinsFromPosition records a
 * Flight and starts Fly, and Land removes the record and pays it. OnDisable pays the records that
 * are left, so flights_ is the list of coins still owed. Payment goes through DataAccess, whose
 * balance event leads back to Roll.
 */
#include "data/CoinTextUpdater.h"

#include <algorithm>
#include <string>

#include "audio/AudioClips.h"
#include "audio/AudioManager.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/UISpace.h"

namespace Kelvast {

using engine::GameObject;
using engine::ParticleEmitter;
using engine::Vec2;
using engine::Vec3;

namespace {

// Canvas pixels per unit of the space an object lives in (1 on an overlay canvas).
float PixelsPerUnit(const GameObject* g) {
    // The scale is measured by projecting two points one unit apart. A distance of zero becomes 1
    // because callers divide by the result.
    Vec2 a = engine::SpaceToScreen(g, {0, 0, 0});
    Vec2 b = engine::SpaceToScreen(g, {0, 1, 0});
    float d = Vec2::Distance(a, b);
    return d > 0 ? d : 1.f;
}

// Whatever counter is active when a sink reward comes, or none.
class ActiveCoinCounter : public ICoinCounter {
public:
    // The counter is looked up at each call, so this object holds no pointer that could outlive a
    // scene.
    void EmitCoinsFromPosition(Vec3 worldPosition, int coins) override {
        CoinTextUpdater::RewardCoinsAt(worldPosition, coins);
    }
};

}  // namespace

engine::Template CoinFlightTemplate(CoinFlightLook look) {
    // The look is captured by value because the template runs after this function has returned.
    // The scale depends on the parent, so pixels are converted at each instantiation: at 100
    // pixels per unit, 350 pixels per second becomes 3.5 units per second.
    return [look](GameObject* parent) {
        GameObject* g = engine::World::Get().Create("CoinParticles", parent);
        auto* p = g->AddComponent<ParticleEmitter>();
        const float perPixel = 1.f / PixelsPerUnit(g);
        // EmitCoinsFromPosition calls Play itself, once the size, target and burst are set.
        p->playOnAwake = false;
        p->duration = 0.1f;
        p->startLifetime = look.lifetime;
        p->endSizeScale = look.endSizeScale;
        p->startSpeedMin = look.speedMin * perPixel;
        p->startSpeedMax = look.speedMax * perPixel;
        p->spawnRadius = look.spawnRadius * perPixel;
        p->spread = 360;
        p->attractionStrength = look.attractionStrength;
        p->arrivalRadius = 12 * perPixel;
        p->maxParticles = 100000;
        p->sprite = engine::Resources::LoadSprite(look.sprite);
        p->SetSortingOrder(look.sortingOrder);
        return g;
    };
}

// ---------------------------------------------------------------------------------------------------
// Set-up and the rolling number

void CoinTextUpdater::Awake() {
    if (!coinText) coinText = GetComponent<engine::Text>();
}

void CoinTextUpdater::OnEnable() {
    subscriptions_.Add(DataAccess::OnCoinAmountChange, [this](int coins) { Roll(coins); });
    // A function that was set beforehand is kept; writing to the label is only the default.
    if (!updateTextFn && coinText) updateTextFn = [this](int value) { UpdateText(value); };
    // What is shown is the balance, and a later roll starts from it.
    currentValue = DataAccess::CurrentCoins();
    if (updateTextFn) updateTextFn(currentValue);
}

void CoinTextUpdater::Start() {
    currentValue = DataAccess::CurrentCoins();
    if (updateTextFn) updateTextFn(currentValue);
}

void CoinTextUpdater::UpdateText(int value) {
    if (engine::Text* t = coinText.Get()) t->SetText(std::to_string(value));
}

void CoinTextUpdater::Roll(int to) {
    // The old roll is killed first so that two tweens never write currentValue together. If a roll
    // from 100 to 200 has reached 140 when the balance becomes 240, the new one runs from 140 to
    // 240. The target has to be the event's argument, since DataAccess raises the event before it
    // stores the balance.
    roll_.Kill();
    roll_ = engine::Tween::Value(currentValue, to, rollDuration,
                                 [this](int value) {
                                     currentValue = value;
                                     if (updateTextFn) updateTextFn(value);
                                 })
                .SetEase(engine::Ease::Linear)
                .SetTarget(this);
}

// ---------------------------------------------------------------------------------------------------
// Coin flights

engine::Vec2 CoinTextUpdater::ReferenceResolution() { return {engine::kCanvasWidth, engine::kCanvasHeight}; }

float CoinTextUpdater::CoinStartSize() {
    Vec2 r = ReferenceResolution();
    // For 1080 x 1920 the squared length is 4,852,800, and times 0.000025 that is 121.32 pixels.
    return (r.x * r.x + r.y * r.y) * START_SIZE_FACTOR;
}

int CoinTextUpdater::CoinsInFlight() const {
    int n = 0;
    for (const Flight& f : flights_) n += f.coins;
    return n;
}

void CoinTextUpdater::Credit(int coins) {
    // Lets OnDisable pass an empty sum without causing a balance event and a save.
    if (coins == 0) return;
    DataAccess::AddCoins(coins);
}

void CoinTextUpdater::EmitCoinsFromPosition(Vec3 spawnPosition, int coinAmount) {
    if (coinAmount <= 0) return;
    // The routine that lands a flight runs on this component, so an inactive counter has to pay
    // directly.
    if (!isActiveAndEnabled()) {
        engine::Log::Info("[CoinTextUpdater.EmitCoinsFromPosition] counter not active: " + std::to_string(coinAmount) +
                          " coins credited at once");
        Credit(coinAmount);
        return;
    }
    GameObject* effect = _CoinParticlesPrefab ? world().Instantiate(_CoinParticlesPrefab, gameObject()) : nullptr;
    // A template that yields no emitter is treated like a missing one, and whatever it did create
    // is destroyed before the coins are paid.
    ParticleEmitter* particles = effect ? effect->GetComponentInChildren<ParticleEmitter>(true) : nullptr;
    if (!particles) {
        engine::Log::Info("[CoinTextUpdater.EmitCoinsFromPosition] no coin particle effect: " +
                             std::to_string(coinAmount) + " coins credited at once");
        if (effect) world().Destroy(effect);
        Credit(coinAmount);
        return;
    }

    const Vec2 resolution = ReferenceResolution();
    const float squared = resolution.x * resolution.x + resolution.y * resolution.y;
    engine::Log::Info("referenceResolution: " + engine::FloatToString(squared));
    // Canvas pixels become units of the effect's own space: 121.32 pixels at 100 pixels per unit
    // give 1.2132.
    particles->startSize = squared * START_SIZE_FACTOR / PixelsPerUnit(particles->gameObject());

    effect->transform().SetPosition(spawnPosition);
    particles->attractionTarget = coinImage ? coinImage.Get() : gameObject();
    particles->bursts = {engine::ParticleBurst{0, coinAmount}};
    // The cap is raised for very large rewards so that it does not cut the burst below one
    // particle per coin.
    particles->maxParticles = std::max(particles->maxParticles, coinAmount);
    // Land or OnDisable destroys the effect, so the emitter must not do it.
    particles->destroyWhenDone = false;
    // An arrival only pulses the icon; payment depends on the timer in Fly. The Ref gives null if
    // the counter has gone before the particles.
    particles->onParticleArrived.Subscribe([self = engine::Ref<CoinTextUpdater>(this)](int) {
        if (CoinTextUpdater* c = self.Get()) c->PulseIcon();
    });
    particles->Play();

    // The flight is recorded before its routine starts, because Land looks it up. It is known by
    // id rather than by index, since another flight may land first and shift the vector.
    const int id = nextFlightId_++;
    flights_.push_back({id, coinAmount, effect});
    StartRoutine(Fly(id, particles->startLifetime, particles->useUnscaledTime));
}

void CoinTextUpdater::EmitCoinsFromObject(const GameObject* source, int coinAmount) {
    Vec3 at = transform().position();
    // Source and counter can lie in spaces of different scale, so the point travels through screen
    // coordinates. Without a source the coins start at the counter itself.
    if (source) at = engine::ScreenToSpace(gameObject(), engine::SpaceToScreen(source, source->transform().position()));
    EmitCoinsFromPosition(at, coinAmount);
}

engine::Routine CoinTextUpdater::Fly(int id, float seconds, bool realTime) {
    // The wait follows the same clock as the particles; on the other clock, a changed time scale
    // would separate the payment from the arrival.
    if (realTime)
        co_await engine::RealSeconds(seconds);
    else
        co_await engine::Seconds(seconds);
    Land(id);
}

void CoinTextUpdater::Land(int id) {
    auto it = std::find_if(flights_.begin(), flights_.end(), [id](const Flight& f) { return f.id == id; });
    // A flight that is no longer listed has already been paid by OnDisable.
    if (it == flights_.end()) return;
    // Copied because the erase invalidates the iterator, while the effect and the amount are still
    // needed.
    Flight flight = *it;
    flights_.erase(it);  // out of the list before the balance listeners run: paid once
    if (GameObject* effect = flight.effect.Get()) world().Destroy(effect);
    if (Orvanta::AudioManager* audio = Orvanta::AudioManager::Instance())
        if (auto clip = Orvanta::AudioClips::Load(coinArrivalClip)) audio->PlaySound(clip, 1.f);
    Credit(flight.coins);
}

void CoinTextUpdater::PulseIcon() {
    GameObject* icon = coinImage.Get();
    if (!icon || lastPulseFrame_ == engine::Time::frameCount()) return;  // one pulse a frame, however many land
    lastPulseFrame_ = engine::Time::frameCount();
    engine::Tween::Kill(icon, true);
    engine::Tween::Scale(icon, 1.f, 0.12f).From(1.18f).SetEase(engine::Ease::OutQuad);
}

void CoinTextUpdater::OnDisable() {
    // Listening stops first: the payment at the end raises a balance event, which must not start a
    // roll on a counter that is being disabled.
    subscriptions_.Clear();
    roll_.Kill();
    // Flights cut short pay now (their routines stop with this component), all of them in one change.
    std::vector<Flight> cut;
    // The list is emptied before anything is paid, so balance listeners see no coins in flight and
    // a late Land finds nothing to pay again.
    cut.swap(flights_);
    int coins = 0;
    for (const Flight& f : cut) {
        coins += f.coins;
        if (GameObject* effect = f.effect.Get()) world().Destroy(effect);
    }
    if (coins > 0)
        engine::Log::Info("[CoinTextUpdater.OnDisable] " + std::to_string(coins) + " coins in flight credited");
    Credit(coins);
}

// ---------------------------------------------------------------------------------------------------
// Finding the counter

CoinTextUpdater* CoinTextUpdater::FindActive() {
    engine::World* w = engine::World::Current();
    if (!w) return nullptr;
    for (CoinTextUpdater* c : w->FindObjectsOfType<CoinTextUpdater>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

void CoinTextUpdater::RewardCoinsAt(Vec3 position, int coins) {
    if (coins <= 0) return;
    if (CoinTextUpdater* c = FindActive()) {
        c->EmitCoinsFromPosition(position, coins);
        return;
    }
    engine::Log::Info("[CoinTextUpdater.RewardCoins] no active coin counter: " + std::to_string(coins) +
                      " coins credited at once");
    Credit(coins);
}

CoinTextUpdater* CoinTextUpdater::FindActiveNear(const GameObject* source) {
    // Each step up searches the whole subtree of that ancestor, so the smallest enclosing panel
    // with an active counter wins. A null source skips the loop.
    for (const GameObject* g = source; g; g = g->parent())
        for (CoinTextUpdater* c : g->GetComponentsInChildren<CoinTextUpdater>())
            if (c->isActiveAndEnabled()) return c;
    return FindActive();
}

void CoinTextUpdater::RewardCoinsFrom(const GameObject* source, int coins) {
    if (coins <= 0) return;
    if (CoinTextUpdater* c = FindActiveNear(source)) {
        c->EmitCoinsFromObject(source, coins);
        return;
    }
    engine::Log::Info("[CoinTextUpdater.RewardCoins] no active coin counter: " + std::to_string(coins) +
                      " coins credited at once");
    Credit(coins);
}

void CoinTextUpdater::InstallMatchHooks() {
    MatchServices::Table hooks;
    hooks.getSinkShipReward = [](int shipSize) { return DataAccess::GetSinkShipReward(shipSize); };
    hooks.findCoinCounter = []() -> ICoinCounter* {
        // Static because the hook hands out a raw pointer, which must stay valid after the call.
        static ActiveCoinCounter counter;
        return &counter;
    };
    MatchServices::Install(hooks);
}

CoinTextUpdater* CoinTextUpdater::Attach(GameObject* host, engine::Text* label, GameObject* icon, CoinFlightLook look) {
    auto* counter = host->AddComponent<CoinTextUpdater>();
    counter->coinText = label;
    counter->coinImage = icon;
    counter->_CoinParticlesPrefab = CoinFlightTemplate(std::move(look));
    return counter;
}

}  // namespace Kelvast
