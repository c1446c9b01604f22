/*
 * Checks what rays report for each collider shape and which colliders they skip. A table of shapes
 * runs through one parameterised test that compares point, normal, distance and owner with values
 * worked out by hand. A row of three boxes then tests layers, triggers, range, and disabled or
 * moved colliders by asking which box is hit first. Most scenes are queried without running a
 * frame, so a query has to see component and transform changes made just before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/render/mesh_generators.h"
#include "tests/physics/physics_fixture.h"

namespace sudsy::test {
namespace {

// Compares each axis on its own, so a failure names the shape and shows which component is off.
void ExpectVec(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

std::shared_ptr<const Mesh> BoxMesh(Vec3 size) {
    BoxDef def;
    def.size = size;
    return std::make_shared<const Mesh>(MakeBox(def));
}

// One row of the table: how to build the target, the ray, and the expected hit in world space.
// `tolerance` covers both the point and the distance, while `normalTolerance` is separate because
// a tessellated surface can be close in position and still lean noticeably.
struct ShapeCase {
    const char* name;
    std::function<void(Object&)> setup;  // adds the collider to an object at (0, 0, 5)
    Vec3 origin;
    Vec3 direction;
    Vec3 point;
    Vec3 normal;
    float tolerance;
    float normalTolerance = 0.02f;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `ShapeCase`. Failures then show the name instead of the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class RayOnShape : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(RayOnShape, HitsTheSurfaceWithItsNormal) {
    const ShapeCase& c = GetParam();
    Object& o = engine.CreateObject("target");
    // The object is placed before `setup` runs, so a case may still change its scale or rotation
    // but need not set its position.
    o.transform().SetPosition({0, 0, 5});
    c.setup(o);
    auto hit = Physics::Raycast(c.origin, c.direction);
    ASSERT_TRUE(hit) << c.name;
    ExpectVec(hit->point, c.point, c.tolerance, std::string(c.name) + " point");
    ExpectVec(hit->normal, c.normal, c.normalTolerance, std::string(c.name) + " normal");
    // The expected distance is measured in world units from origin to point, whatever the length
    // of the direction. The turned box uses direction (0, 0, 2) and must report 4, not 2.
    EXPECT_NEAR(hit->distance, glm::distance(c.origin, c.point), c.tolerance) << c.name;
    EXPECT_EQ(hit->object, &o);
    // Looking up the base type `Collider` finds whichever shape the case added. No case adds a
    // body, so the hit's rigidbody must be null.
    EXPECT_EQ(hit->collider, o.GetComponent<Collider>());
    EXPECT_EQ(hit->rigidbody, nullptr);
}

// The round shapes are hit off their axis so that the normal has two parts. For the sphere of
// radius 1 at x 0.6, the depth is sqrt(1 - 0.36) = 0.8, so the hit is at z 5 - 0.8 = 4.2 with
// normal (0.6, 0, -0.8). For the upright capsule, the ray at y 0.9 passes 0.4 above the centre of
// the end cap at y 0.5; with radius 0.5 the depth is 0.3, giving z 4.7 and normal (0.4, -0.3) /
// 0.5 = (0.8, -0.6) in y and z. The capsule along x uses the same triangle.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayOnShape,
    ::testing::Values(ShapeCase{"box",
                                [](Object& o) { o.AddComponent<BoxCollider>(); },
                                {0, 0, 0},
                                {0, 0, 1},
                                {0, 0, 4.5f},
                                {0, 0, -1},
                                1e-3f},
                      ShapeCase{"box stretched and turned",
                                [](Object& o) {
                                    o.transform().SetLocalScale({2, 1, 1});
                                    // The quarter turn lays the doubled x side along z, so the
                                    // half depth is 1 and the near face is at 5 - 1 = 4. Without
                                    // the turn it would be at 4.5.
                                    o.transform().SetEulerAngles({0, 90, 0});
                                    o.AddComponent<BoxCollider>();
                                },
                                {0, 0, 0},
                                {0, 0, 2},
                                {0, 0, 4},
                                {0, 0, -1},
                                1e-3f},
                      ShapeCase{"box with its centre moved",
                                [](Object& o) {
                                    // The offset moves the box but not the object: its middle is
                                    // at z 4 and its near face at 3.5.
                                    o.AddComponent<BoxCollider>().center = {0, 0, -1};
                                },
                                {0, 0, 0},
                                {0, 0, 1},
                                {0, 0, 3.5f},
                                {0, 0, -1},
                                1e-3f},
                      ShapeCase{
                          "scaled sphere",
                          [](Object& o) {
                              // A sphere cannot stretch into an ellipsoid here: the scale of 2 on
                              // x alone doubles the radius from 0.5 to 1 in every direction, so
                              // the ray along z hits at 4.
                              o.transform().SetLocalScale({2, 1, 1});  // the largest axis counts
                              o.AddComponent<SphereCollider>();
                          },
                          {0, 0, 0},
                          {0, 0, 1},
                          {0, 0, 4},
                          {0, 0, -1},
                          1e-3f},
                      ShapeCase{"sphere hit off its centre",
                                [](Object& o) { o.AddComponent<SphereCollider>().radius = 1; },
                                {0.6f, 0, 0},
                                {0, 0, 1},
                                {0.6f, 0, 4.2f},
                                {0.6f, 0, -0.8f},
                                1e-3f},
                      ShapeCase{"upright capsule on its rounded end",
                                [](Object& o) { o.AddComponent<CapsuleCollider>(); },
                                {0, 0.9f, 0},
                                {0, 0, 1},
                                {0, 0.9f, 4.7f},
                                {0, 0.8f, -0.6f},
                                1e-3f},
                      ShapeCase{"capsule along x, from above",
                                [](Object& o) { o.AddComponent<CapsuleCollider>().direction = 0; },
                                {0.9f, 5, 5},
                                {0, -1, 0},
                                {0.9f, 0.3f, 5},
                                {0.8f, 0.6f, 0},
                                1e-3f},
                      ShapeCase{"static mesh box",
                                [](Object& o) {
                                    // Half of the mesh's depth of 2 puts the near face at z 4. The
                                    // ray enters away from the middle of the face, and the point
                                    // must keep its x and y.
                                    o.AddComponent<MeshCollider>().sharedMesh = BoxMesh({2, 2, 2});
                                },
                                {0.3f, 0.2f, 0},
                                {0, 0, 1},
                                {0.3f, 0.2f, 4},
                                {0, 0, -1},
                                1e-4f},
                      ShapeCase{"stretched static mesh",
                                [](Object& o) {
                                    // The collider must apply the object's scale to the mesh's
                                    // vertices: a half depth of 0.5 times 3 is 1.5, so the face is
                                    // at 5 - 1.5 = 3.5.
                                    o.transform().SetLocalScale({1, 1, 3});
                                    o.AddComponent<MeshCollider>().sharedMesh = BoxMesh({1, 1, 1});
                                },
                                {0, 0, 0},
                                {0, 0, 1},
                                {0, 0, 3.5f},
                                {0, 0, -1},
                                1e-4f},
                      ShapeCase{"mesh sphere",
                                [](Object& o) {
                                    SphereDef def;
                                    // The near pole is at 5 - 1 = 4. The normal may be off by 0.15
                                    // per axis, a lean of nearly 9 degrees.
                                    def.radius = 1;
                                    o.AddComponent<MeshCollider>().sharedMesh =
                                        std::make_shared<const Mesh>(MakeSphere(def));
                                },
                                // Tessellated: the face under the ray leans by up to one segment.
                                {0, 0, 0},
                                {0, 0, 1},
                                {0, 0, 4},
                                {0, 0, -1},
                                0.02f,
                                0.15f},
                      ShapeCase{"convex mesh",
                                [](Object& o) {
                                    // Mesh and convex flag are set after the component is added,
                                    // so the collider has to take up later field changes. The
                                    // expected hit is that of the static box of the same size,
                                    // with a wider tolerance of 0.01.
                                    auto& m = o.AddComponent<MeshCollider>();
                                    m.sharedMesh = BoxMesh({2, 2, 2});
                                    m.convex = true;
                                },
                                {0, 0, 0},
                                {0, 0, 1},
                                {0, 0, 4},
                                {0, 0, -1},
                                0.01f}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite. "capsule along x, from above" becomes
        // "capsule_along_x__from_above". The cast to unsigned char is needed because `isalnum` is
        // undefined for negative values.
        std::string n = p.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// The plane's front faces up, so the downward ray hits it and the upward ray from below passes
// through.
TEST_F(PhysicsTest, AOneSidedMeshIsHitFromItsFrontOnly) {
    Object& floor = engine.CreateObject("floor");
    PlaneDef def;
    def.size = {4, 4};
    floor.AddComponent<MeshCollider>().sharedMesh = std::make_shared<const Mesh>(MakePlane(def));
    auto fromAbove = Physics::Raycast({0.3f, 2, 0.1f}, {0, -1, 0});
    ASSERT_TRUE(fromAbove);
    ExpectVec(fromAbove->point, {0.3f, 0, 0.1f}, 1e-4f, "point");
    ExpectVec(fromAbove->normal, {0, 1, 0}, 1e-4f, "normal");
    EXPECT_FALSE(Physics::Raycast({0.3f, -2, 0.1f}, {0, 1, 0}));
}

// A wall of three boxes along +z: near (z 2), middle (z 4), far (z 6).
class RayFilters : public PhysicsTest {
protected:
    // The boxes are 1 deep, so their near faces lie at z 1.5, 3.5 and 5.5. The distances in the
    // tests below rest on these numbers.
    RayFilters()
        : nearBox(Box("near", {0, 0, 2})),
          middle(Box("middle", {0, 0, 4})),
          far(Box("far", {0, 0, 6})) {}
    // Shoots from the origin along the row and returns the first box's name, or "none" for a miss.
    // With the default arguments it uses the standard layer mask and the global trigger setting.
    std::string FirstHit(float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::UseGlobal) {
        auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, maxDistance, mask, triggers);
        return hit ? hit->object->name : "none";
    }
    Object& nearBox;
    Object& middle;
    Object& far;
};

TEST_F(RayFilters, LayerMasksChooseWhichCollidersRaysSee) {
    EXPECT_EQ(FirstHit(), "near");
    nearBox.layer = kIgnoreRaycastLayer;
    EXPECT_EQ(FirstHit(), "middle");
    // The default mask leaves this layer out, but a mask that names it still sees the box.
    EXPECT_EQ(FirstHit(kInfinity, LayerBit(kIgnoreRaycastLayer)), "near");
    middle.layer = 5;
    // By now near is on the ignored layer and middle on layer 5, so far is the only box left on
    // the default layer.
    EXPECT_EQ(FirstHit(kInfinity, LayerBit(kDefaultLayer)), "far");
    EXPECT_EQ(FirstHit(kInfinity, LayerBit(5)), "middle");
    EXPECT_EQ(FirstHit(kInfinity, 0), "none");
}

// `UseGlobal` follows the setting, while an explicit `Ignore` or `Collide` overrides it in either
// direction. That is why near is found again at the end although the setting is off.
TEST_F(RayFilters, TriggersAreSeenUnlessTheQueryOrTheSettingSaysNo) {
    nearBox.GetComponent<BoxCollider>()->isTrigger = true;
    EXPECT_EQ(FirstHit(), "near");
    EXPECT_EQ(FirstHit(kInfinity, kDefaultRaycastLayers, QueryTriggers::Ignore), "middle");
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(FirstHit(), "middle");
    EXPECT_EQ(FirstHit(kInfinity, kDefaultRaycastLayers, QueryTriggers::Collide), "near");
}

TEST_F(RayFilters, MaximumDistanceEndsTheRay) {
    EXPECT_EQ(FirstHit(1.49f), "none");
    EXPECT_EQ(FirstHit(1.51f), "near");
    nearBox.SetActive(false);
    EXPECT_EQ(FirstHit(3.49f), "none");
    EXPECT_EQ(FirstHit(3.51f), "middle");
}

TEST_F(RayFilters, DisabledInactiveAndDestroyedCollidersAreNotHit) {
    nearBox.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(FirstHit(), "middle");
    nearBox.GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(FirstHit(), "near");
    nearBox.SetActive(false);
    EXPECT_EQ(FirstHit(), "middle");
    engine.Destroy(&middle);
    // Disabling a collider or its object shows in the next query, but a destroyed object needs a
    // frame to go away. Near is still inactive here, so far is next in line.
    Frames(1);
    EXPECT_EQ(FirstHit(), "far");
}

TEST_F(RayFilters, ARayStartingInsideAColliderDoesNotSeeIt) {
    // The ray starts at the centre of near. Its far side is not reported either, so the first hit
    // is middle.
    auto hit = Physics::Raycast({0, 0, 2}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "middle");
}

TEST_F(RayFilters, RaycastAllListsEveryColliderNearestFirst) {
    // `RaycastAll` applies the same default mask as a single ray, so near is left out and two hits
    // remain.
    nearBox.layer = kIgnoreRaycastLayer;
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name, "middle");
    EXPECT_NEAR(hits[0].distance, 3.5f, 1e-3f);
    EXPECT_EQ(hits[1].object->name, "far");
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
}

// No frame runs between a move and its query, so the query itself must bring the colliders up to
// date.
TEST_F(RayFilters, MovingATransformMovesItsColliderForTheNextQuery) {
    nearBox.transform().SetPosition({10, 0, 2});
    EXPECT_EQ(FirstHit(), "middle");
    far.transform().SetPosition({0, 0, 1});
    EXPECT_EQ(FirstHit(), "far");
    // Scaling counts as a change too: the depth shrinks to 0.2 around z 1, so the face moves from
    // 0.5 to 1 - 0.1 = 0.9.
    far.transform().SetLocalScale({1, 1, 0.2f});
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 0.9f, 1e-3f);
}

TEST_F(PhysicsTest, AChildColliderOfABodyReportsTheBodyAndItsOwnObject) {
    Object& body = engine.CreateObject("body");
    body.transform().SetPosition({0, 0, 5});
    auto& rb = body.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    Object& part = engine.CreateObject("part", &body.transform());
    // The offset is relative to the body at z 5, so the sphere sits at z 4 and its surface is met
    // at 3.5. The hit names the child as object and the parent's body as rigidbody.
    part.transform().SetLocalPosition({0, 0, -1});
    part.AddComponent<SphereCollider>();
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
    EXPECT_EQ(hit->object, &part);
    EXPECT_EQ(hit->rigidbody, &rb);
    EXPECT_EQ(part.GetComponent<Collider>()->attachedRigidbody(), &rb);
}

TEST_F(PhysicsTest, AMeshColliderWithoutAMeshTakesPartInNothing) {
    Object& o = engine.CreateObject("empty");
    o.transform().SetPosition({0, 0, 3});
    auto& m = o.AddComponent<MeshCollider>();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // The collider already exists when the source is set, so it must ask for a default mesh later
    // than its creation. The unit box at z 3 is then hit at 2.5.
    MeshCollider::SetDefaultMeshSource([](const Object&) { return BoxMesh({1, 1, 1}); });
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    // Cleared before the assertion, because a failing `ASSERT_TRUE` returns at once and would
    // leave the source set for later tests.
    MeshCollider::SetDefaultMeshSource(nullptr);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);
    EXPECT_EQ(hit->collider, &m);
}

// A ray with no direction and a ray with no length must miss even with a box ahead. The last ray
// is well formed but points away from the box.
TEST_F(PhysicsTest, DegenerateRaysHitNothing) {
    Box("box", {0, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 0));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
}

}  // namespace
}  // namespace sudsy::test
