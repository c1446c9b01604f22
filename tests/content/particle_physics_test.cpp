// Particles against real colliders, through the raycaster the app installs from the physics
// module (the same few lines as in the app's wiring).
#include "content_fixture.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_generators.h"

namespace sudsy::test {
namespace {

// Listens for hits as a component on the object that carries the particle system, and notes the
// name of what was hit.
class DustCounter : public ComponentOf<DustCounter>, public ParticleHitListener {
    SUDSY_COMPONENT(DustCounter)
public:
    std::vector<std::string> hits;
    void OnParticleCollision(Object& other) override { hits.push_back(other.name); }
};
const TypeInfo& DustCounter::Type() {
    static const TypeInfo t = TypeBuilder<DustCounter>("DustCounter").Build();
    return t;
}

class ParticlePhysics : public ContentTest {
protected:
    ScopedInput input;  // the physics world's pointer reads it every frame
};

TEST_F(ParticlePhysics, ParticlesHitCollidersButNotTriggers) {
    // Connects particle rays to the physics colliders; it comes before the particles are emitted
    // so that they have something to hit.
    UsePhysicsForParticles(engine);
    Object& dust = engine.CreateObject("dust");
    dust.transform().SetPosition({0, 0, 2});
    dust.AddComponent<BoxCollider>();
    Object& zone = engine.CreateObject("zone");
    zone.transform().SetPosition({0, 0, 1});
    // This box lies between the gun and the dust, so particles have to pass through it. A trigger
    // that stopped them would give a first hit nearer than 1.5.
    zone.AddComponent<BoxCollider>().isTrigger = true;

    Object& gun = engine.CreateObject("VacuumGun");
    auto& ps = gun.AddComponent<ParticleSystem>();
    // Ends the system's own emission and clears what it had emitted, so only the particles from
    // Emit are counted.
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.shape = ParticleShape::Point;
    ps.startSpeed = 10;
    ps.collision = true;
    ps.dieOnCollision = true;
    auto& counter = gun.AddComponent<DustCounter>();
    std::vector<Vec3> points;
    ps.AddCollisionHandler([&](const ParticleCollisionEvent& e) { points.push_back(e.point); });

    ps.Emit(3);
    Frames(3);
    ASSERT_EQ(points.size(), 3u);
    // The dust is centred at z = 2 and its box is 1 deep, so the near face is at 2 - 0.5 = 1.5.
    EXPECT_NEAR(points[0].z, 1.5f, 1e-4) << "the dust box's near face";
    // The handler ran for each of the three particles, but the listener was told once about the
    // object they hit together.
    EXPECT_EQ(counter.hits, std::vector<std::string>{"dust"});
}

TEST_F(ParticlePhysics, MeshCollidersTakeTheMeshTheObjectShows) {
    UsePhysicsForParticles(engine);
    // The collider is given no mesh of its own, so it asks this source for the one the object
    // renders. The source is set before the collider is added.
    MeshCollider::SetDefaultMeshSource([](const Object& o) { return RenderMeshOf(o); });
    Object& carpet = engine.CreateObject("DirtyCarpet");
    carpet.transform().SetPosition({0, -1, 0});
    PlaneDef plane;
    plane.size = {4, 4};
    carpet.AddComponent<MeshFilter>().SetMesh(
        std::make_shared<MeshAsset>("Carpet", MakePlane(plane)));
    carpet.AddComponent<MeshCollider>();

    Object& spray = engine.CreateObject("Spray");
    auto& ps = spray.AddComponent<ParticleSystem>();
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.shape = ParticleShape::Point;
    // With no starting speed, gravity alone takes the particle from the origin down to the carpet
    // at y = -1.
    ps.startSpeed = 0;
    ps.gravityModifier = 1;
    ps.collision = true;
    auto& counter = spray.AddComponent<DustCounter>();
    ps.Emit(1);
    Frames(6);
    EXPECT_EQ(counter.hits, std::vector<std::string>{"DirtyCarpet"});
    // Dying on collision is not switched on here, so the particle must outlive the hit.
    ASSERT_EQ(ps.particleCount(), 1) << "it bounced";
    // Still above the carpet, so it did not fall through after the hit.
    EXPECT_GT(ps.particles()[0].position.y, -1);
}

}  // namespace
}  // namespace sudsy::test
