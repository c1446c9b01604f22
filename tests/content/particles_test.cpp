// Particle systems: emission over time, stopping, children, spaces and collisions.
#include "content_fixture.h"

namespace sudsy::test {
namespace {

// Hears the objects an emitter's particles hit, as the particle props do.
class HitCounter : public ComponentOf<HitCounter>, public ParticleHitListener {
    SUDSY_COMPONENT(HitCounter)
public:
    std::vector<std::string> hits;
    // Keeps the name instead of the object, in call order, so that a test can compare the whole
    // list and see how often and in what order the calls came.
    void OnParticleCollision(Object& other) override { hits.push_back(other.name); }
};
// The local static is built on the first call and the same reference is returned from then on, so
// the address of the type info stays fixed for the whole run.
const TypeInfo& HitCounter::Type() {
    static const TypeInfo t = TypeBuilder<HitCounter>("HitCounter").Build();
    return t;
}

// The tests below step with the default frame of 0.1 s. Where a test leaves rateOverTime alone,
// its expected counts rest on 10 particles a second, which is one new particle per default frame.
class Particles : public ContentTest {
protected:
    // A system on a new object that emits straight along +z and whose particles live long.
    ParticleSystem& Emitter(const std::string& name, Transform* parent = nullptr) {
        Object& o = engine.CreateObject(name, parent);
        // The object is switched off before the component is added, so the system wakes only at
        // SetActive(true), after its fields are set. Otherwise it would wake before playOnAwake is
        // turned off.
        o.SetActive(false);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.shape = ParticleShape::Point;
        ps.startLifetime = 100;
        // With no speed and a point shape, particles stay at the emitter's origin. Tests about
        // movement set their own speed.
        ps.startSpeed = 0;
        ps.playOnAwake = false;
        o.SetActive(true);
        return ps;
    }
};

// One emission run: `rate` is in particles per second, `duration` is the length of one cycle in
// seconds, and the run lasts `frames` steps of `dt`. The longest case runs 3 s against a lifetime
// of 100 s, so no particle dies and the live count equals the number emitted.
struct EmissionCase {
    float rate;
    float duration;
    bool looping;
    float dt;
    int frames;
    int expected;
};

// The parameter comes in through WithParamInterface because the fixture already has a test base
// class; TestWithParam would bring in a second one.
class Emission : public Particles, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(Emission, CountsFollowTheRateOverTime) {
    const EmissionCase& c = GetParam();
    ParticleSystem& ps = Emitter("Spray");
    ps.rateOverTime = c.rate;
    ps.duration = c.duration;
    ps.looping = c.looping;
    ps.Play();
    Frames(c.frames, c.dt);
    EXPECT_EQ(ps.particleCount(), c.expected);
}

// Fractions of a particle must carry over between frames and cycles. At 25 a second and 0.02 s a
// frame adds half a particle, so 50 frames give 25. The 0.25 s loop runs 8 cycles in 2 s: dropping
// the half particle at each cycle end would give 8 * 2 = 16 instead of 20. Without looping, 0.35 s
// at 10 a second is 3.5, of which 3 are whole.
INSTANTIATE_TEST_SUITE_P(Cases, Emission,
                         ::testing::Values(EmissionCase{10, 5, true, 0.1f, 10, 10},
                                           EmissionCase{10, 5, true, 0.1f, 25, 25},
                                           EmissionCase{25, 5, true, 0.02f, 50, 25},
                                           EmissionCase{3, 5, true, 0.1f, 10, 3},
                                           // across the ends of short loops
                                           EmissionCase{10, 0.25f, true, 0.1f, 20, 20},
                                           // one cycle only
                                           EmissionCase{10, 1, false, 0.1f, 30, 10},
                                           EmissionCase{10, 0.35f, false, 0.1f, 10, 3}));

TEST_F(Particles, BurstsFireAtTheirTimesInEveryCycle) {
    ParticleSystem& ps = Emitter("Confetti");
    ps.rateOverTime = 0;
    ps.duration = 1;
    // A burst holds its time, count, number of repeats and the interval between them. The first
    // fires 5 particles at 0, 0.1 and 0.2 s, the second fires 2 once at 0.5 s. The rate is zero,
    // so the bursts account for the whole count.
    ps.bursts = {ParticleBurst{0, 5, 3, 0.1f}, ParticleBurst{0.5f, 2, 1, 0.01f}};
    ps.Play();
    Frames(1);  // (0, 0.1]: the bursts at 0 and 0.1
    EXPECT_EQ(ps.particleCount(), 10);
    Frames(1);
    // The third repeat at 0.2 s takes 10 to 15; the next three frames reach 0.5 s, where the
    // second burst adds 2.
    EXPECT_EQ(ps.particleCount(), 15);
    Frames(3);
    EXPECT_EQ(ps.particleCount(), 17);
    Frames(6);  // into the second cycle: 1.0 and 1.1
    EXPECT_EQ(ps.particleCount(), 27);
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem& ps = Emitter("Dust");
    // The lifetime lies between two frame steps, so rounding in the summed time can't decide
    // whether a particle is still alive. After 3 s the ones of age 0, 0.1, 0.2, 0.3 and 0.4
    // remain, which makes 5, and the one of age 0.5 is gone.
    ps.startLifetime = 0.45f;
    ps.Play();
    Frames(30);
    EXPECT_EQ(ps.particleCount(), 5);
}

TEST_F(Particles, StopLetsLiveParticlesFinishWhileClearingRemovesThem) {
    ParticleSystem& ps = Emitter("Foam");
    ps.startLifetime = 0.45f;
    ps.Play();
    Frames(10);
    // Stop without arguments ends emission and leaves the live particles to age. The five have
    // ages 0 to 0.4 here; two frames later those are 0.2 to 0.6 and three are still under 0.45,
    // and after three more frames the youngest is 0.5 old.
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_TRUE(ps.IsAlive());
    Frames(2);
    EXPECT_EQ(ps.particleCount(), 3) << "no new ones, the old ones age out";
    Frames(3);
    EXPECT_EQ(ps.particleCount(), 0);
    // IsAlive stays true after Stop for as long as particles remain, whereas isPlaying turns false
    // at once.
    EXPECT_FALSE(ps.IsAlive());

    ps.Play();
    Frames(3);
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    // Clearing alone keeps a playing system playing.
    ps.Play();
    Frames(3);
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
    // Emission goes on from where it was, so the next frame adds its usual one particle without
    // another Play.
    Frames(1);
    EXPECT_EQ(ps.particleCount(), 1);
}

TEST_F(Particles, ASystemThatDoesNotLoopStopsOnceItsLastParticleIsGone) {
    ParticleSystem& ps = Emitter("Shine");
    ps.looping = false;
    ps.duration = 0.5f;
    ps.startLifetime = 0.25f;
    ps.Play();
    // The 0.5 s cycle is over, but particles born near its end are still alive. That is the state
    // in which isPlaying and isEmitting differ.
    Frames(5);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    // The youngest particle was born at 0.5 s and lives 0.25 s, so 0.3 s more outlasts it, and the
    // system then stops without a call to Stop.
    Frames(3);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    // And plays again from its start.
    ps.Play();
    Frames(1);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_EQ(ps.particleCount(), 1);
}

// Play and Stop reach down through the whole tree by default, grandchildren included. Passing
// false as the first argument limits the call to the system itself.
TEST_F(Particles, ChildSystemsPlayAndStopWithTheirParentUnlessToldOtherwise) {
    ParticleSystem& parent = Emitter("BubblePs");
    ParticleSystem& child = Emitter("Sparkle", &parent.transform());
    ParticleSystem& grandchild = Emitter("Drops", &child.transform());
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    EXPECT_TRUE(grandchild.isPlaying());
    Frames(2);

    // The water ball stops its own particles at once and leaves its children playing.
    parent.Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent.particleCount(), 0);
    EXPECT_TRUE(child.isPlaying());
    EXPECT_EQ(child.particleCount(), 2);

    // Only the parent starts here, since its children were left running. The plain Stop that
    // follows must still reach all three.
    parent.Play(false);
    EXPECT_TRUE(parent.isPlaying());
    parent.Stop();
    EXPECT_FALSE(child.isPlaying());
    EXPECT_FALSE(grandchild.isPlaying());
    EXPECT_EQ(child.particleCount(), 2) << "stopped, not cleared";
}

// playOnAwake is read whenever the object is shown, not just the first time: Emitter has already
// activated this one once with the flag off. Hiding the object both stops the system and removes
// its particles.
TEST_F(Particles, AHiddenSystemCannotPlayAndShowingItPlaysItOnAwake) {
    ParticleSystem& ps = Emitter("ShowerPS");
    ps.object().SetActive(false);
    ps.Play();
    EXPECT_FALSE(ps.isPlaying());
    ps.playOnAwake = true;
    ps.object().SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    Frames(3);
    ps.object().SetActive(false);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(Particles, TheCountNeverPassesTheCap) {
    ParticleSystem& ps = Emitter("Pile");
    ps.maxParticles = 3;
    ps.rateOverTime = 100;
    ps.Play();
    // At 100 a second, 0.5 s asks for 50 particles. None dies in that time, so no room opens up
    // under the cap, and a direct Emit is held to the same limit.
    Frames(5);
    EXPECT_EQ(ps.particleCount(), 3);
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 3);
}

TEST_F(Particles, ANewStartSizeAppliesToParticlesEmittedAfterIt) {
    ParticleSystem& ps = Emitter("AllBubbles");
    ps.Play();
    Frames(2);
    // The size is picked when a particle is born and then kept. particles() lists the oldest first
    // here, so index 0 still has the default size of 1 and index 2 was born after the change.
    ps.startSize = 0.5f;
    Frames(1);
    ASSERT_EQ(ps.particleCount(), 3);
    EXPECT_FLOAT_EQ(ps.particles()[0].startSize, 1);
    EXPECT_FLOAT_EQ(ps.particles()[2].startSize, 0.5f);
    // A range gives each new particle its own size. The loop can check all particles because the
    // three older ones, sized 1, 1 and 0.5, lie within the range too.
    ps.startSize = ParticleRange(0.2f, 2);
    ps.Emit(50);
    for (const Particle& p : ps.particles()) {
        EXPECT_GE(p.startSize, 0.2f);
        EXPECT_LE(p.startSize, 2.0f);
    }
}

TEST_F(Particles, LocalParticlesMoveWithTheEmitterAndWorldOnesStayBehind) {
    ParticleSystem& local = Emitter("Local");
    ParticleSystem& world = Emitter("World");
    world.simulationSpace = SimulationSpace::World;
    // The emitter moves after the particle is born and no frame runs in between, so the result
    // depends on the simulation space alone. The local particle is carried along to x = 5, the
    // world one keeps x = 1.
    for (ParticleSystem* ps : {&local, &world}) {
        ps->transform().SetPosition({1, 0, 0});
        ps->Emit(1);
        ps->transform().SetPosition({5, 0, 0});
    }
    EXPECT_NEAR(local.WorldPosition(local.particles()[0]).x, 5, 1e-6);
    EXPECT_NEAR(world.WorldPosition(world.particles()[0]).x, 1, 1e-6);
}

TEST_F(Particles, SpeedFollowsTheEmittersFacingAndGravityPullsDown) {
    ParticleSystem& ps = Emitter("Stream");
    // In world space p.position can be compared with world axes directly; a local particle would
    // need WorldPosition first.
    ps.simulationSpace = SimulationSpace::World;
    ps.startSpeed = 2;
    ps.gravityModifier = 1;
    ps.transform().SetEulerAngles({0, 90, 0});  // +z turns to +x
    ps.Emit(1);
    Frames(2);
    const Particle& p = ps.particles()[0];
    // Speed 2 for two frames of 0.1 s. The particle comes from Emit alone, and it moves although
    // Play was not called.
    EXPECT_NEAR(p.position.x, 0.4f, 1e-5);
    // Each frame adds g * dt to the speed, then moves: (0.1 + 0.2) * 9.81 * 0.1 down.
    EXPECT_NEAR(p.position.y, -0.2943f, 1e-4);
}

TEST_F(Particles, ConesStayInsideTheirAngleAndSpheresGoOutwards) {
    ParticleSystem& cone = Emitter("Cone");
    cone.shape = ParticleShape::Cone;
    cone.angle = 20;
    cone.radius = 0.5f;
    cone.startSpeed = 1;
    cone.Emit(200);
    // No frame has run, so positions are still birth places on the cone's base and velocities are
    // launch directions. The base radius bounds x and y, and the angle to +z is at most 20 degrees
    // when the cosine is at least cos(20).
    for (const Particle& p : cone.particles()) {
        EXPECT_LE(glm::length(Vec2(p.position)), 0.5f + 1e-5f);
        EXPECT_GE(glm::normalize(p.velocity).z, std::cos(glm::radians(20.0f)) - 1e-5f);
    }
    ParticleSystem& sphere = Emitter("Sphere");
    sphere.shape = ParticleShape::Sphere;
    sphere.startSpeed = 1;
    sphere.Emit(200);
    for (const Particle& p : sphere.particles()) {
        EXPECT_LE(glm::length(p.position), 1 + 1e-5f);
        // Close to the centre a position has no reliable direction, and normalizing a zero vector
        // would divide by zero.
        if (glm::length(p.position) > 1e-3f) {
            // The speed is 1, so this dot product is the cosine of the angle between place and
            // velocity; 0.999 allows about 2.6 degrees.
            EXPECT_GT(glm::dot(glm::normalize(p.position), p.velocity), 0.999f);
        }
    }
}

// A gun at the origin fires along +z at 5 units a second, or 0.5 per frame, at a dust wall at z =
// 0.9 that faces it. Particles therefore hit in the second frame after Emit. With the rate at
// zero, Emit is the sole source and event counts are exact.
class ParticleHits : public Particles {
protected:
    ParticleHits() {
        dust = &engine.CreateObject("dust");
        fan = &engine.CreateObject("fan");
        InstallWalls();
        // A wall is an object, a point and a normal. Tests may add and remove entries later, and
        // the next frame sees the change.
        walls.push_back({dust, {0, 0, 0.9f}, {0, 0, -1}});
        ps = &Emitter("VacuumGun");
        ps->startSpeed = 5;
        ps->collision = true;
        ps->dieOnCollision = true;
        ps->rateOverTime = 0;
        // The listener sits on the emitter's own object. It gets one call per object hit in a
        // frame, while the handler below gets an event for each particle.
        listener = &ps->object().AddComponent<HitCounter>();
        ps->AddCollisionHandler([this](const ParticleCollisionEvent& e) { events.push_back(e); });
    }
    Object* dust = nullptr;
    Object* fan = nullptr;
    ParticleSystem* ps = nullptr;
    HitCounter* listener = nullptr;
    std::vector<ParticleCollisionEvent> events;
};

TEST_F(ParticleHits, EveryParticleHitIsReportedOnceWithItsPointAndNormal) {
    ps->Emit(4);
    Frames(1);  // 0.5 along
    EXPECT_TRUE(events.empty());
    Frames(1);  // crosses z = 0.9
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].other, dust);
    EXPECT_NEAR(events[0].point.z, 0.9f, 1e-5);
    EXPECT_EQ(events[0].normal, Vec3(0, 0, -1));
    // The event carries the velocity before the hit, even though the particle dies from it.
    EXPECT_NEAR(events[0].velocity.z, 5, 1e-5);
    EXPECT_EQ(ps->particleCount(), 0) << "they die on the hit";
    // Dead particles must not report again in later frames.
    Frames(5);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(ParticleHits, ListenersHearOncePerHitObjectPerFrame) {
    walls.push_back({fan, {0, 0, 0.6f}, {0, 0, -1}});  // in front of the dust
    // Three particles this frame, two next frame.
    ps->Emit(3);
    Frames(1);
    ps->Emit(2);
    // The first three cross z = 0.6 in one frame and the other two in the next, so five events
    // become two listener calls. The step from 0.5 to 1.0 also spans the dust at 0.9, but the fan
    // is nearer and the particles die there.
    Frames(3);
    EXPECT_EQ(listener->hits, (std::vector<std::string>{"fan", "fan"}));
    walls.pop_back();
    ps->Emit(2);
    Frames(3);
    EXPECT_EQ(listener->hits, (std::vector<std::string>{"fan", "fan", "dust"}));
    // 3 and 2 on the fan plus 2 on the dust.
    EXPECT_EQ(events.size(), 7u);

    listener->SetEnabled(false);
    ps->Emit(1);
    Frames(3);
    EXPECT_EQ(listener->hits.size(), 3u) << "a switched-off listener hears nothing";
}

TEST_F(ParticleHits, BouncingParticlesComeBackAndHitOnce) {
    ps->dieOnCollision = false;
    ps->bounce = 0.5f;
    ps->Emit(2);
    // The hit turns 5 into -2.5, which is 0.25 back per frame. Over the 8 or so frames left that
    // is about 2 units, from 0.9 to well below 0. A particle moving away from the wall must not
    // count as hitting it again.
    Frames(10);
    EXPECT_EQ(events.size(), 2u);
    ASSERT_EQ(ps->particleCount(), 2);
    EXPECT_NEAR(ps->particles()[0].velocity.z, -2.5f, 1e-5);
    EXPECT_LT(ps->particles()[0].position.z, 0);
}

TEST_F(ParticleHits, NothingIsHitWithCollisionOffOrWithoutARaycaster) {
    ps->collision = false;
    ps->Emit(2);
    Frames(3);
    EXPECT_TRUE(events.empty());
    ps->collision = true;
    // A null raycaster is a valid setting and means that particles fly through everything, even
    // with collision on. The first two are already past the wall by now, so the new pair makes the
    // test.
    engine.Service<RenderWorld>().SetParticleRaycaster(nullptr);
    ps->Emit(2);
    Frames(3);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(listener->hits.empty());
}

TEST_F(Particles, PlayAndStopAreTracedOncePerChange) {
    // The recorder must exist before the first Play in order to hear it.
    trace::Recorder rec;
    ParticleSystem& ps = Emitter("EndPs");
    ps.Play();
    ps.Play();
    ps.Stop();
    ps.Stop();
    const auto events = rec.Of("particles");
    // Repeating a call that changes nothing leaves no trace, so four calls give two events. The
    // size is asserted first because the lines below index into the list.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["object"], "EndPs");
    EXPECT_EQ(events[0]["action"], "play");
    EXPECT_EQ(events[1]["action"], "stop");
}

}  // namespace
}  // namespace sudsy::test
