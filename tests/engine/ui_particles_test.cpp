/*
 * Drives particle emitters frame by frame and checks what they report, draw and leave behind. The
 * fixture seeds the shared random generator and places a counter box. CoinFlight builds a burst
 * emitter that flies to that box, and most tests adjust it before the first Step. Results are read
 * from the emitter's particle list, its arrival and finish events, and the world's draw list. Time
 * advances only through Step, at 60 frames per second, so frame counts stand for seconds.
 */
#include "engine/Random.h"
#include "engine/ui/ParticleEmitter.h"
#include "ui_fixture.h"

namespace uitest {

class UiParticlesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Random::Seed(7);
        counter = Box("Counter", nullptr, {900, 1700}, {80, 80});
    }
    // Every field is set before Play, and playOnAwake is off so nothing starts with half the
    // settings. Callers can still change the target or strength afterwards, as long as they do so
    // before stepping.
    ParticleEmitter* CoinFlight(int coins, Vec2 from) {
        GameObject* g = Box("Coins", counter, {}, {1, 1}, false);
        auto* e = g->AddComponent<ParticleEmitter>();
        e->playOnAwake = false;
        e->startLifetime = 1;
        e->startSize = 121.32f;
        e->startSpeedMin = 200;
        e->startSpeedMax = 400;
        e->attractionStrength = 8;
        e->arrivalRadius = 20;
        e->destroyWhenDone = true;
        g->transform().SetPosition(Vec3(from));
        e->attractionTarget = counter;
        e->bursts = {{0, coins}};
        e->Play();
        return e;
    }

    GameObject* counter = nullptr;
};

TEST_F(UiParticlesTest, CoinFlightReportsEveryArrivalAndCleansUp) {
    ParticleEmitter* e = CoinFlight(100, {100, 200});
    // The emitter destroys its own object when done, so this reference, which turns false on
    // destruction, is what the test may still examine at the end; the raw pointer e may not be
    // used by then.
    Ref<GameObject> object = e->gameObject();
    std::vector<int> arrivals;
    std::vector<double> times;
    e->onParticleArrived.Subscribe([&](int n) {
        arrivals.push_back(n);
        times.push_back(Time::time());
    });
    Step();
    EXPECT_EQ(e->particleCount(), 100);
    int drawn = 0;
    for (auto& item : CollectDrawList(world).items) drawn += item.source == object.Get();
    EXPECT_EQ(drawn, 100);

    // With the Step above this makes 63 frames, about 1.05 s against a lifetime of 1 s.
    Step(62);  // a little over the lifetime
    ASSERT_EQ(arrivals.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(arrivals[i], i + 1);
    EXPECT_LT(times.front(), 0.95);  // the attraction brings coins in, not only the end of their life
    EXPECT_LE(times.back(), 1.0 + 2.0 / 60);
    EXPECT_FALSE(object);  // destroyed once done
}

TEST_F(UiParticlesTest, DrawsComeFromTheGameGeneratorSoSeededRunsRepeat) {
    float next = 0;
    auto positions = [&](uint32_t seed) {
        Random::Seed(seed);
        ParticleEmitter* e = CoinFlight(5, {300, 300});
        // With no pull, positions depend only on the random draws. Ten frames at no more than 400
        // px/s cover under 70 px, so no coin can reach the counter and all five are still listed.
        e->attractionStrength = 0;
        Step(10);
        // Read straight after the steps, before anything else can draw, so it shows how far the
        // emitter advanced the sequence.
        next = Random::Value();
        std::vector<Vec3> out;
        for (auto& p : e->particles()) out.push_back(p.position);
        world.DestroyImmediate(e->gameObject());
        return out;
    };
    // The three calls run from left to right, which leaves next holding the value that followed
    // seed 2.
    auto a = positions(1), b = positions(1), c = positions(2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // A direction and a speed per particle, nothing else: the shared sequence is where it should be.
    Random::Seed(2);
    for (int i = 0; i < 2 * 5; ++i) Random::Range(0.f, 1.f);
    EXPECT_EQ(Random::Value(), next);
}

TEST_F(UiParticlesTest, RateGravityAndFadeOverLife) {
    GameObject* g = Box("Sparks", nullptr, {540, 960}, {1, 1}, false);
    auto* e = g->AddComponent<ParticleEmitter>();
    e->rateOverTime = 30;
    e->duration = 1;
    e->startLifetime = 2;
    e->gravity = {0, -100};
    e->endColor = Color(1, 1, 1, 0);
    e->endSizeScale = 0.5f;
    int finished = 0;
    e->onFinished.Subscribe([&] { ++finished; });
    // 61 frames pass the 1 s duration: 30 per second gives about 30 particles, with one of slack
    // for the frame boundary. Gravity of -100 drops the oldest by nearly 50 in that time.
    Step(61);
    EXPECT_NEAR(e->particleCount(), 30, 1);
    EXPECT_FALSE(e->isPlaying());
    const Particle& oldest = e->particles().front();
    EXPECT_LT(oldest.velocity.y, -90.f);
    EXPECT_LT(oldest.position.y, 960.f - 40.f);

    std::vector<float> alphas, widths;
    for (auto& item : CollectDrawList(world).items)
        if (item.source == g) {
            alphas.push_back(item.color.a);
            widths.push_back(item.corners[2].x - item.corners[0].x);
        }
    ASSERT_EQ(alphas.size(), e->particles().size());
    EXPECT_LT(alphas.front(), alphas.back());  // older particles are fainter
    EXPECT_NEAR(alphas.front(), 0.5f, 0.02f);
    EXPECT_NEAR(widths.front(), e->startSize * 0.75f, 0.2f);  // and smaller: half-way to half size
    EXPECT_GT(widths.back(), widths.front());

    // The last particle is born near 1 s and lives for 2 s; 186 frames in all reach 3.1 s.
    Step(125);
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(g->GetComponent<ParticleEmitter>());  // not asked to destroy itself
}

TEST_F(UiParticlesTest, WorldEmitterFliesToAnOverlayTargetThroughTheCamera) {
    world.Create("Camera")->AddComponent<Camera>();  // 192 px per unit, centred on (0, 0)
    GameObject* ship = world.Create("SunkShip");
    ship->transform().SetPosition({-1, -2, 0});
    auto* e = ship->AddComponent<ParticleEmitter>();
    e->playOnAwake = false;
    e->bursts = {{0, 20}};
    e->startSpeedMin = e->startSpeedMax = 1;
    e->attractionTarget = counter;
    e->attractionStrength = 10;
    // Distances here are in world units, so this is roughly 10 px, unlike the 20 px used by
    // CoinFlight.
    e->arrivalRadius = 0.05f;
    e->Play();
    int arrivals = 0;
    e->onParticleArrived.Subscribe([&](int) { ++arrivals; });
    Vec3 target{(900 - 540) / 192.f, (1700 - 960) / 192.f, 0};  // about 6.5 units away
    Step(30);
    ASSERT_EQ(e->particleCount(), 20);
    for (auto& p : e->particles()) EXPECT_LT(Vec3::Distance(p.position, target), 1.2f);
    Step(35);
    EXPECT_EQ(arrivals, 20);
}

TEST_F(UiParticlesTest, ATargetDestroyedInFlightEndsTheAttraction) {
    GameObject* other = Box("Other", nullptr, {200, 1700}, {10, 10}, false);
    ParticleEmitter* e = CoinFlight(10, {100, 200});
    // A separate target is needed because the coins are children of counter: destroying counter
    // would take the emitter with it.
    e->attractionTarget = other;
    int arrivals = 0;
    e->onParticleArrived.Subscribe([&](int) { ++arrivals; });
    Step(10);
    world.Destroy(other);
    Step(70);
    EXPECT_LT(arrivals, 10);  // the rest just fade out
    EXPECT_FALSE(counter->GetComponentInChildren<ParticleEmitter>());
}

}  // namespace uitest
