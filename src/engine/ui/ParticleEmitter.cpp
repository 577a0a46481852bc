/*
 * Throws out sprites, moves them and draws them. Update picks the clock and passes the step to
 * Simulate, which moves the living particles, spawns new ones from bursts and the steady rate, and
 * raises events last. Spawning by time needs Play first, because it resets the clock and sizes the
 * burst flags, while Emit works without it. Populate only reads the particles, turning each into
 * one quad.
 */
#include "engine/ui/ParticleEmitter.h"

#include <cmath>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/UISpace.h"

namespace engine {

namespace {

float Draw(float lo, float hi) { return Random::Range(lo, hi); }

// The integral of a / (1 - a) from 0: the homing rate over the life fraction a.
float HomingIntegral(float a) { return -std::log1p(-a) - a; }

}  // namespace

void ParticleEmitter::Awake() {
    if (playOnAwake) Play();
}

// Restarting leaves living particles and the arrival count as they are.
void ParticleEmitter::Play() {
    playing_ = true;
    finished_ = false;
    time_ = 0;
    rateCarry_ = 0;
    // One flag per burst. A burst added later has no flag and is passed over until the flags are
    // rebuilt, here or at a loop.
    burstDone_.assign(bursts.size(), false);
}

// finished_ is left alone, so the next Simulate with no particles remaining still raises
// onFinished.
void ParticleEmitter::Stop(bool clearParticles) {
    playing_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleEmitter::Clear() { particles_.clear(); }

void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
    // Re-arms onFinished, which then also follows an Emit made without Play.
    if (count > 0) finished_ = false;
}

void ParticleEmitter::EmitOne() {
    // Particles over the limit are dropped, not postponed.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    p.position = transform().position();
    // The square root offsets the smaller area near the centre: a draw of 0.25 gives half the
    // radius, and that inner disc holds a quarter of the area.
    if (spawnRadius > 0) {
        // Uniform over the disc.
        float r = spawnRadius * std::sqrt(Draw(0, 1)), a = Draw(0, 2 * PI);
        p.position += Vec3(r * std::cos(a), r * std::sin(a), 0);
    }
    float angle = (direction + Draw(-spread / 2, spread / 2)) * DEG2RAD;
    // A maximum below the minimum counts as equal to it, so the speed is then fixed.
    float speed = Draw(startSpeedMin, std::max(startSpeedMin, startSpeedMax));
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.lifetime = startLifetime > 0 ? startLifetime : 0;
    particles_.push_back(p);
}

// The object takes precedence over the fixed point. Its position is converted only when one of the
// two is seen through the camera and the other is not; the fixed point is returned unconverted.
std::optional<Vec3> ParticleEmitter::TargetPosition() const {
    if (GameObject* t = attractionTarget.Get()) {
        Vec3 world = t->transform().position();
        bool targetThroughCamera = IsSeenThroughCamera(t);
        if (targetThroughCamera == IsSeenThroughCamera(gameObject())) return world;
        return ScreenToSpace(gameObject(), SpaceToScreen(t, world));
    }
    return attractionPoint;
}

void ParticleEmitter::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleEmitter::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Existing particles move first; new ones start at the emitter this frame.
    // A plain value and a flag: g++ 12 at -O3 takes reads of the optional's value in the loop for reads
    // of uninitialised memory.
    const std::optional<Vec3> found = attractionStrength > 0 ? TargetPosition() : std::nullopt;
    const bool homing = found.has_value();
    const Vec3 target = found.value_or(Vec3());
    std::vector<Particle> alive;
    alive.reserve(particles_.size());
    int arrivedNow = 0;
    for (Particle p : particles_) {
        // Taken before the age advances, so that the homing below covers exactly this step.
        float lifeBefore = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.f;
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += Vec3(p.velocity.x, p.velocity.y, 0) * dt;
        if (homing) {
            float life = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.f;
            // The homing rate grows without bound towards the end of the life, so every particle
            // arrives in time; integrated exactly, so the flight does not depend on the frame rate.
            float keep = life >= 1 ? 0.f : std::exp(-attractionStrength * (HomingIntegral(life) - HomingIntegral(lifeBefore)));
            // With strength 8, a step from birth to half the life gives an integral of 0.693 - 0.5
            // = 0.193 and keep = exp(-1.545), about 0.21: a fifth of the distance remains.
            p.velocity = p.velocity * keep;
            p.position = Vec3::Lerp(target, p.position, keep);
            Vec3 d = target - p.position;
            if (Vec2(d.x, d.y).Length() <= arrivalRadius || life >= 1) {
                ++arrivedNow;
                continue;
            }
        } else if (p.age >= p.lifetime) {
            // Without a target an expired particle just disappears and counts as no arrival.
            continue;
        }
        alive.push_back(p);
    }
    // Replaced before emission, so the places of dead particles are free again under maxParticles.
    particles_ = std::move(alive);

    if (playing_) {
        float before = time_;
        time_ += dt;
        for (size_t i = 0; i < bursts.size() && i < burstDone_.size(); ++i) {
            if (!burstDone_[i] && bursts[i].time <= time_) {
                burstDone_[i] = true;
                for (int k = 0; k < bursts[i].count; ++k) EmitOne();
            }
        }
        if (rateOverTime > 0) {
            // Only time inside the cycle emits: a step from 0.9 to 1.2 with duration 1 counts as
            // 0.1 seconds.
            float span = std::min(time_, duration) - std::min(before, duration);
            rateCarry_ += rateOverTime * std::max(0.f, span);
            // The fraction carries over. At 10 per second and steps of 0.016, each adds 0.16; the
            // seventh reaches 1.12, emits one and keeps 0.12.
            int n = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(n);
            for (int k = 0; k < n; ++k) EmitOne();
        }
        if (time_ >= duration) {
            // A zero duration cannot loop, as fmod would have nothing to divide by; it ends after
            // one step.
            if (loop && duration > 0) {
                time_ = std::fmod(time_, duration);
                burstDone_.assign(bursts.size(), false);
            } else {
                playing_ = false;
            }
        }
    }

    // Arrivals are reported after the step, so a listener sees the emitter in a settled state.
    Ref<ParticleEmitter> self = this;
    // A listener may destroy the emitter, so self is tested before each call and again before
    // members are used.
    for (int i = 0; i < arrivedNow && self; ++i) onParticleArrived.Invoke(++arrived_);
    if (!self) return;
    if (!finished_ && !IsAlive()) {
        finished_ = true;
        onFinished.Invoke();
        if (self && destroyWhenDone) world().Destroy(gameObject());
    }
}

void ParticleEmitter::Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const {
    if (particles_.empty()) return;
    DrawItem base = BaseItem(ctx);
    base.sprite = sprite;
    const Color mul = base.color;
    for (const Particle& p : particles_) {
        DrawItem item = base;
        float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.f;
        item.color = Color::Lerp(startColor, endColor, t) * mul;
        // Half the side: size 10 shrinking to 0 gives 2.5 at mid-life.
        const float half = startSize * Lerp(1.f, endSizeScale, t) / 2;
        Vec3 c = p.position;
        item.corners[0] = ctx.ToScreen({c.x - half, c.y - half, c.z});
        item.corners[1] = ctx.ToScreen({c.x - half, c.y + half, c.z});
        item.corners[2] = ctx.ToScreen({c.x + half, c.y + half, c.z});
        item.corners[3] = ctx.ToScreen({c.x + half, c.y - half, c.z});
        out.push_back(std::move(item));
    }
}

}  // namespace engine
