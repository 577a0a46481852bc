#pragma once
// Particles for the interface and the world: bursts at given times and/or a steady rate, each particle
// with a start size (optionally shrinking or growing over its life) and a constant lifetime, a start speed within a cone of directions, gravity and a colour
// that changes over its life (fade out with an end colour of alpha 0). Particles may be drawn to a
// target (an object, or a fixed point): they home in more and more strongly over their life and
// arrive at the latest when their life ends, each arrival raising onParticleArrived; that is how coins
// fly into the coin counter, one particle per coin.
//
// Positions are in the world space of the emitter's layer (canvas pixels on an overlay canvas, world
// units otherwise); particles stay where they were emitted when the emitter moves. A target in the
// other kind of space (a counter on the overlay, an emitter in the world) is converted through the
// camera. Random draws go through engine::Random, so a seeded run is reproducible.
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct ParticleBurst {
    float time = 0;  // seconds after Play
    int count = 0;
};

struct Particle {
    Vec3 position;
    Vec2 velocity;
    float age = 0, lifetime = 1;
};

class ParticleEmitter : public Graphic {
public:
    ParticleEmitter() { raycastTarget_ = false; }

    // Emission.
    float duration = 1;  // seconds of one emission cycle
    bool loop = false;
    bool playOnAwake = true;
    float rateOverTime = 0;  // particles per second
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    bool useUnscaledTime = false;

    // Each particle.
    float startLifetime = 1;
    float startSize = 10;
    float endSizeScale = 1;  // the size at the end of a particle's life, as a fraction of startSize
    float startSpeedMin = 0, startSpeedMax = 0;
    float direction = 90;  // degrees counter-clockwise from +x
    float spread = 360;    // width of the cone of directions, in degrees
    float spawnRadius = 0;  // particles start anywhere within this distance of the emitter
    Vec2 gravity;
    Color startColor = Color::White();
    Color endColor = Color::White();
    SpritePtr sprite;

    // Attraction (strength 0: none). Particles fly freely at first and home in more and more strongly:
    // at a fraction a of its life a particle still has ((1 - a) e^a)^strength of its distance to go
    // (with strength 8: 8% at 60% of the life, 0.2% at 80%), and it arrives at the latest when its life
    // ends. It arrives earlier once within arrivalRadius of the target.
    Ref<GameObject> attractionTarget;
    std::optional<Vec3> attractionPoint;  // used while there is no target object
    float attractionStrength = 0;
    float arrivalRadius = 10;

    // Destroys the emitter's object once it has stopped emitting and every particle is gone.
    bool destroyWhenDone = false;

    Event<int> onParticleArrived;  // with the number arrived so far
    Event<> onFinished;

    void Play();
    void Stop(bool clearParticles = false);
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    int arrivedCount() const { return arrived_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the emitter by dt seconds (the frame does this; tests may call it directly).
    void Simulate(float dt);

    void Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    std::optional<Vec3> TargetPosition() const;
    void EmitOne();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool finished_ = true;
    float time_ = 0;
    float rateCarry_ = 0;
    std::vector<bool> burstDone_;
    int arrived_ = 0;
};

}  // namespace engine
