/*
 * Tests the mesh generators against exact geometry instead of stored meshes. A table of cases
 * pairs each shape with its area, volume and bounds from formulas, and three parameterized tests
 * run over every case to check its topology and normals, its UV layout, and its size. Separate
 * tests cover texel density, lathe creases and profile clean-up. A second table holds invalid
 * definitions, each with the error text it must produce. The lathe definitions are shared by the
 * case table and the separate tests, so changing one changes the expected numbers in both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

#include "platform/render/mesh_generators.h"
#include "tests/mesh/mesh_test_support.h"

namespace sudsy {
namespace {

using namespace mesh_test;

constexpr double kPi = std::numbers::pi;
// No real volume is negative, so -1 can mark an open surface and be compared exactly.
constexpr double kNotClosed = -1;

// The argument is ignored; it is there so that the function fits GeneratorCase::core.
Vec3 Centre(Vec3) {
    return Vec3(0);
}

// The nearest point of a ring of the given radius about the y axis at height y.
std::function<Vec3(Vec3)> RingCore(float radius, float y = 0) {
    // A point on the y axis has no direction to normalize, so this suits only tubes that stay
    // clear of the axis, such as ring radius 0.6 with tube radius 0.25.
    return [=](Vec3 p) { return glm::normalize(Vec3(p.x, 0, p.z)) * radius + Vec3(0, y, 0); };
}

// The nearest point of the segment of the y axis between y0 and y1.
std::function<Vec3(Vec3)> AxisCore(float y0, float y1) {
    // Beside the straight part the nearest point is level with p; beyond y0 or y1 it stays at the
    // end, which for a capsule is the centre of the round cap.
    return [=](Vec3 p) { return Vec3(0, std::clamp(p.y, y0, y1), 0); };
}

// Returns points + 1 entries running counterclockwise from the outermost point, the last a repeat
// of the first.
std::vector<Vec2> TyreProfile(float ringRadius, float tubeRadius, int points) {
    std::vector<Vec2> profile;
    for (int k = 0; k <= points; ++k) {
        // The modulo makes the last angle exactly 0 again. With 2 * kPi the sine would come out as
        // a tiny nonzero number, the end points would differ, and LatheArea would take the profile
        // for an open one.
        const double a = 2 * kPi * (k % points) / points;
        profile.push_back(
            {ringRadius + tubeRadius * float(std::cos(a)), tubeRadius * float(std::sin(a))});
    }
    return profile;
}

// Pappus: each profile segment sweeps a band of its length times the circle of its mid radius.
double LatheArea(const LatheDef& def) {
    const auto& p = def.profile;
    double area = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        // The mid radius is (r0 + r1) / 2, so its circle is kPi * (r0 + r1). For kFrustum that is
        // kPi * 0.8 times a slant of about 1.02.
        area += kPi * (p[i].x + p[i + 1].x) * glm::distance(p[i], p[i + 1]);
    }
    // Only an open profile has ends to cap. An end on the axis has radius 0 and adds nothing, as
    // at the start of kPot.
    if (p.front() != p.back()) {
        if (def.capStart) area += kPi * p.front().x * p.front().x;
        if (def.capEnd) area += kPi * p.back().x * p.back().x;
    }
    return area;
}

// Green's theorem on the region the profile encloses with the axis, swept around it.
double LatheVolume(const std::vector<Vec2>& p) {
    double volume = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const double r0 = p[i].x, r1 = p[i + 1].x;
        // With the factor below, each segment adds the volume of a frustum, kPi / 3 * height *
        // (r0² + r0 * r1 + r1²). Level segments add 0, so caps need no term of their own, and
        // segments running down subtract. The profile must therefore run up the outside for a
        // positive result. kFrustum gives kPi / 3 * (0.09 + 0.15 + 0.25), about 0.513.
        volume += (p[i + 1].y - p[i].y) * (r0 * r0 + r0 * r1 + r1 * r1);
    }
    return 2 * kPi * volume / 6;
}

// One shape with its expected measures. The name becomes part of the test name, so it must be
// unique and made of letters and digits. The core maps a surface point to the inner point that its
// normal must point away from.
struct GeneratorCase {
    std::string name;
    std::function<Mesh()> make;
    double area;
    double volume;  // kNotClosed for open surfaces
    Bounds bounds;
    std::function<Vec3(Vec3)> core;  // for outward normals; empty where the shape is not convex
    // Must equal the uvGutter that make uses, because the UV test checks the layout against this
    // value.
    float gutter = 1.0f / 128.0f;
};

// Lets a failure show the case by name; without it gtest would print the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const GeneratorCase& c) {
    return out << c.name;
}

LatheDef Lathe(std::vector<Vec2> profile) {
    LatheDef def;
    def.profile = std::move(profile);
    return def;
}

// Profile points are radius and height, listed from the bottom up.
const LatheDef kFrustum = Lathe({{0.3f, 0}, {0.5f, 1}});
// The right angle at (0.5, 0) is the hard corner that the shading tests examine. The profile stops
// at the upper rim, so a cap has to close the top.
const LatheDef kPot = Lathe({{0, 0}, {0.5f, 0}, {0.5f, 0.8f}});
// 24 points is a multiple of four, so the ring has vertices at its exact top, bottom, inner and
// outer extremes, and the bounds can be checked to 1e-5.
const LatheDef kTyre = Lathe(TyreProfile(0.6f, 0.25f, 24));
// A thin closed shell: bottom, rim, and back over the top to the centre.
const LatheDef kPlate = Lathe({{0, 0},
                               {0.7f, 0},
                               {0.9f, 0.1f},
                               {1, 0.2f},
                               {0.97f, 0.22f},
                               {0.87f, 0.13f},
                               {0.68f, 0.03f},
                               {0, 0.03f}});

std::vector<GeneratorCase> Cases() {
    std::vector<GeneratorCase> cases;
    cases.push_back(
        {"DefaultBox", [] { return MakeBox({}); }, 6, 1, {Vec3(-0.5f), Vec3(0.5f)}, Centre});
    // The faces add up to 2 * (1 + 0.5 + 2) = 7. The gutter of 1/64 is set both in the definition
    // and in the case, and the two must agree.
    cases.push_back({"FlatSubdividedBox",
                     [] {
                         BoxDef def;
                         def.size = {2, 0.5f, 1};
                         def.subdivisions = 3;
                         def.uvGutter = 1.0f / 64;
                         return MakeBox(def);
                     },
                     2 * (2 * 0.5 + 0.5 * 1 + 1 * 2),
                     1,
                     {{-1, -0.25f, -0.5f}, {1, 0.25f, 0.5f}},
                     Centre,
                     1.0f / 64});
    // Radius 0.5 gives an area of 4 * kPi * 0.25 and a volume of 4/3 * kPi * 0.125.
    cases.push_back({"DefaultSphere",
                     [] { return MakeSphere({}); },
                     kPi,
                     kPi / 6,
                     {Vec3(-0.5f), Vec3(0.5f)},
                     Centre});
    cases.push_back({"FineLargeSphere",
                     [] {
                         SphereDef def;
                         def.radius = 2;
                         def.segments = 96;
                         def.rings = 48;
                         return MakeSphere(def);
                     },
                     16 * kPi,
                     32 * kPi / 3,
                     {Vec3(-2), Vec3(2)},
                     Centre});
    // Radius 0.5 and height 1 give a wall of kPi and two caps of kPi / 4 each.
    cases.push_back({"DefaultCylinder",
                     [] { return MakeCylinder({}); },
                     kPi + kPi / 2,
                     kPi / 4,
                     {Vec3(-0.5f), Vec3(0.5f)},
                     Centre});
    // Extra height segments and cap rings split the surface more finely but must leave area and
    // volume as they are.
    cases.push_back({"CoinCylinder",
                     [] {
                         CylinderDef def;
                         def.radius = 1;
                         def.height = 0.1f;
                         def.heightSegments = 2;
                         def.capRings = 3;
                         return MakeCylinder(def);
                     },
                     2 * kPi * 0.1 + 2 * kPi,
                     kPi * 0.1,
                     {{-1, -0.05f, -1}, {1, 0.05f, 1}},
                     Centre});
    cases.push_back({"OpenTube",
                     [] {
                         CylinderDef def;
                         def.caps = false;
                         return MakeCylinder(def);
                     },
                     kPi,
                     kNotClosed,
                     {Vec3(-0.5f), Vec3(0.5f)},
                     AxisCore(-0.5f, 0.5f)});
    // The height includes both round ends: 2 in total with radius 0.5 leaves a straight part of 1.
    // The wall and the two half spheres each have area kPi.
    cases.push_back({"DefaultCapsule",
                     [] { return MakeCapsule({}); },
                     kPi + kPi,
                     kPi / 4 + kPi / 6,
                     {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                     AxisCore(-0.5f, 0.5f)});
    // Height 1 is exactly twice the radius, the smallest height accepted. The straight part
    // vanishes and the measures are those of a sphere.
    cases.push_back({"CapsuleWithoutStraight",
                     [] {
                         CapsuleDef def;
                         def.height = 1;
                         return MakeCapsule(def);
                     },
                     kPi,
                     kPi / 6,
                     {Vec3(-0.5f), Vec3(0.5f)},
                     Centre});
    // The core lies one unit below each point, so the normals are expected to point up.
    cases.push_back({"WidePlane",
                     [] {
                         PlaneDef def;
                         def.size = {3, 1};
                         def.subdivisionsX = 4;
                         def.subdivisionsZ = 2;
                         return MakePlane(def);
                     },
                     3,
                     kNotClosed,
                     {{-1.5f, 0, -0.5f}, {1.5f, 0, 0.5f}},
                     [](Vec3 p) { return p - Vec3(0, 1, 0); }});
    cases.push_back({"RingedDisc",
                     [] {
                         DiscDef def;
                         def.radius = 0.8f;
                         def.rings = 3;
                         return MakeDisc(def);
                     },
                     kPi * 0.64,
                     kNotClosed,
                     {{-0.8f, 0, -0.8f}, {0.8f, 0, 0.8f}},
                     [](Vec3 p) { return p - Vec3(0, 1, 0); }});
    // Area is 4 * kPi² * R * r and volume 2 * kPi² * R * r², with R = 0.5 and r = 0.2.
    cases.push_back({"DefaultTorus",
                     [] { return MakeTorus({}); },
                     4 * kPi * kPi * 0.5 * 0.2,
                     2 * kPi * kPi * 0.5 * 0.04,
                     {{-0.7f, -0.2f, -0.7f}, {0.7f, 0.2f, 0.7f}},
                     RingCore(0.5f)});
    // The core sits at half height because the base is at y = 0. The origin would lie in the
    // bottom cap, at right angles to that cap's normals.
    cases.push_back({"CappedFrustumLathe",
                     [] { return MakeLathe(kFrustum); },
                     LatheArea(kFrustum),
                     LatheVolume(kFrustum.profile),
                     {{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
                     [](Vec3) { return Vec3(0, 0.5f, 0); }});
    cases.push_back({"PotLatheWithHardCorner",
                     [] { return MakeLathe(kPot); },
                     LatheArea(kPot),
                     LatheVolume(kPot.profile),
                     {{-0.5f, 0, -0.5f}, {0.5f, 0.8f, 0.5f}},
                     [](Vec3) { return Vec3(0, 0.4f, 0); }});
    cases.push_back({"ClosedTyreLathe",
                     [] { return MakeLathe(kTyre); },
                     LatheArea(kTyre),
                     LatheVolume(kTyre.profile),
                     {{-0.85f, -0.25f, -0.85f}, {0.85f, 0.25f, 0.85f}},
                     RingCore(0.6f)});
    // The shell folds back over itself, so no simple inner point lies behind all its normals. The
    // empty core skips that check, and the winding and volume checks still apply.
    cases.push_back({"PlateShellLathe",
                     [] { return MakeLathe(kPlate); },
                     LatheArea(kPlate),
                     LatheVolume(kPlate.profile),
                     {{-1, 0, -1}, {1, 0.22f, 1}},
                     nullptr});
    return cases;
}

class GeneratorTest : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(GeneratorTest, IndicesNormalsAndWindingAreConsistent) {
    const Mesh mesh = GetParam().make();
    // Stops at a bad index, before the checks below work with the triangles.
    ASSERT_TRUE(IndicesValid(mesh));
    EXPECT_TRUE(NormalsAgreeWithWinding(mesh));
    if (GetParam().core) {
        EXPECT_TRUE(NormalsPointAway(mesh, GetParam().core));
    }
    EXPECT_TRUE(TangentsFollowUnmirroredUVs(mesh));
}

TEST_P(GeneratorTest, UvsGiveEverySurfacePointItsOwnTexel) {
    const Mesh mesh = GetParam().make();
    ASSERT_TRUE(IndicesValid(mesh));
    EXPECT_TRUE(UvLayoutIsOneToOne(mesh, GetParam().gutter, 512));
    // The packing leaves most of the texture to the surface (a disc fills its inscribed circle).
    EXPECT_GT(UvArea(mesh), 0.4);
}

TEST_P(GeneratorTest, SizeAndShapeMatchTheAnalyticSolid) {
    const GeneratorCase& c = GetParam();
    const Mesh mesh = c.make();
    ASSERT_TRUE(IndicesValid(mesh));
    // Flat facets cut inside the curve, so the mesh falls a little short: a 32-sided polygon
    // covers about 0.6% less than its circle. The tolerance is relative, so large and small shapes
    // are held to the same standard.
    EXPECT_NEAR(SurfaceArea(mesh), c.area, 0.03 * c.area);
    if (c.volume != kNotClosed) {
        EXPECT_TRUE(IsClosedSurface(mesh));
        // A coarse tube's polygons cut off a little more volume than area.
        EXPECT_NEAR(EnclosedVolume(mesh), c.volume, 0.04 * c.volume);
    }
    const Bounds b = mesh.bounds();
    for (int axis = 0; axis < 3; ++axis) {
        // Much tighter than the area check, since the outermost vertices lie on the true surface
        // and faceting does not move them.
        EXPECT_NEAR(b.min[axis], c.bounds.min[axis], 1e-5f) << "axis " << axis;
        EXPECT_NEAR(b.max[axis], c.bounds.max[axis], 1e-5f) << "axis " << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(AllShapes, GeneratorTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

// Texel density matters to coverage: a chart packed larger than its surface would weigh more.
TEST(GeneratorCharts, ShareOneTexelDensityAcrossCharts) {
    BoxDef box;
    box.size = {2, 0.5f, 1};
    CylinderDef coin;
    coin.radius = 1;
    coin.height = 0.3f;
    coin.segments = 64;
    for (const Mesh& mesh : {MakeBox(box), MakeCylinder(coin), MakeLathe(kPot)}) {
        SCOPED_TRACE(mesh.name);
        // The start values are extreme so that the first triangle replaces both.
        double lowest = 1e30, highest = 0;
        for (size_t t = 0; t < mesh.triangleCount(); ++t) {
            const Vec3 a = mesh.positions[mesh.indices[t * 3]];
            const Vec3 b = mesh.positions[mesh.indices[t * 3 + 1]];
            const Vec3 c = mesh.positions[mesh.indices[t * 3 + 2]];
            const Vec2 ua = mesh.uvs[mesh.indices[t * 3]];
            const Vec2 ub = mesh.uvs[mesh.indices[t * 3 + 1]];
            const Vec2 uc = mesh.uvs[mesh.indices[t * 3 + 2]];
            const double area = 0.5 * glm::length(glm::cross(b - a, c - a));
            // The absolute value makes the UV winding irrelevant here; only the size of the
            // triangle counts.
            const double uvArea =
                0.5 * std::abs((ub.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (ub.y - ua.y));
            lowest = std::min(lowest, uvArea / area);
            highest = std::max(highest, uvArea / area);
        }
        // Only the ratio matters, so each mesh may have a density of its own. A triangle with UV
        // area but no surface area would give infinity and fail.
        EXPECT_LT(highest / lowest, 1.02);
    }
}

TEST(LatheShading, KeepsHardCornersAndSmoothsGentleBends) {
    // The pot's bottom rim is a right angle; a quarter circle in 8 steps bends 11.25 degrees.
    const Mesh pot = MakeLathe(kPot);
    int atRim = 0;
    for (size_t i = 0; i < pot.vertexCount(); ++i) {
        const Vec3 p = pot.positions[i], n = pot.normals[i];
        // Keeps only the vertices on the bottom rim, at height 0 and radius 0.5.
        if (std::abs(p.y) > 1e-6f || std::abs(glm::length(Vec2(p.x, p.z)) - 0.5f) > 1e-5f) continue;
        ++atRim;
        // A hard corner keeps separate vertices for its two sides: the bottom's point straight
        // down and the wall's point level. A smoothed corner would have normals in between.
        const bool down = glm::distance(n, Vec3(0, -1, 0)) < 1e-5f;
        const bool sideways = std::abs(n.y) < 1e-5f;
        EXPECT_TRUE(down || sideways) << "blended normal at the rim: " << n.x << " " << n.y;
    }
    // Each ring has 32 segments plus one more vertex where the texture seam closes, and the hard
    // corner doubles the ring, giving 66.
    EXPECT_EQ(atRim, 2 * (32 + 1));

    LatheDef dome;
    for (int k = 0; k <= 8; ++k) {
        const double a = kPi / 2 * k / 8;
        dome.profile.push_back({float(std::cos(a)), float(std::sin(a))});
    }
    const Mesh mesh = MakeLathe(dome);
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vec3 p = mesh.positions[i];
        if (p.y < 1e-6f) continue;  // the cap and the sharp rim under the dome
        // A smooth dome's normals are its radial directions, straight up at the top.
        EXPECT_GT(glm::dot(mesh.normals[i], glm::normalize(p)), 0.995f) << "at y " << p.y;
    }
}

TEST(LatheShading, ChangingTheCreaseAngleSmoothsACorner) {
    LatheDef pot = kPot;
    // The corner turns by 90 degrees, which is now below the limit, so it is smoothed.
    pot.creaseAngleDegrees = 100;
    const Mesh smooth = MakeLathe(pot);
    // The bottom rim needs one ring of 33 vertices instead of two. The edge of the top cap keeps
    // its double ring whatever the crease angle, or the difference would be larger.
    EXPECT_EQ(smooth.vertexCount(), MakeLathe(kPot).vertexCount() - 33);
    for (size_t i = 0; i < smooth.vertexCount(); ++i) {
        const Vec3 p = smooth.positions[i];
        if (std::abs(p.y) < 1e-6f && std::abs(glm::length(Vec2(p.x, p.z)) - 0.5f) < 1e-5f) {
            // Down (0, -1) and outward (1, 0) count equally, although the bottom is 0.5 long and
            // the wall 0.8, so the normal lies at 45 degrees.
            EXPECT_NEAR(smooth.normals[i].y, -std::sqrt(0.5f), 1e-5f);
        }
    }
}

TEST(LatheProfile, RepeatedPointsAreDroppedAndAClosedProfileGetsNoCaps) {
    LatheDef repeated = kFrustum;
    // Puts a copy of the first point right after it, a segment of zero length.
    repeated.profile.insert(repeated.profile.begin() + 1, repeated.profile.front());
    EXPECT_EQ(MakeLathe(repeated).positions, MakeLathe(kFrustum).positions);

    LatheDef uncapped = kFrustum;
    uncapped.capStart = uncapped.capEnd = false;
    LatheDef tyre = kTyre;
    tyre.capStart = tyre.capEnd = false;
    // The tyre's ends meet, so the cap flags make no difference. The frustum below shows that they
    // do matter for an open profile.
    EXPECT_EQ(MakeLathe(tyre).vertexCount(), MakeLathe(kTyre).vertexCount());
    EXPECT_LT(MakeLathe(uncapped).vertexCount(), MakeLathe(kFrustum).vertexCount());
}

// A definition the generator must refuse. The expected text may leave out the end of the message,
// as the NaN case does with the printed value.
struct BadDefinition {
    std::string name;
    std::function<Mesh()> make;
    std::string expected;  // part of the message
};

std::ostream& operator<<(std::ostream& out, const BadDefinition& c) {
    return out << c.name;
}

class BadDefinitionTest : public ::testing::TestWithParam<BadDefinition> {};

TEST_P(BadDefinitionTest, ThrowsAClearMessage) {
    try {
        GetParam().make();
        // Reached only if make returns normally. An exception of another type passes the handler
        // and fails the test as well.
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().expected), std::string::npos)
            << error.what();
    }
}

// Builds a make function that starts from the default definition and applies one edit, so that a
// single rule is broken. Def is deduced from the generator's parameter. Both arguments are
// captured by value, because the returned function runs long after this call has ended.
template <typename Def, typename Edit>
std::function<Mesh()> With(Mesh (*make)(const Def&), Edit edit) {
    return [=] {
        Def def;
        edit(def);
        return make(def);
    };
}

// Some cases sit right at a limit: the torus is refused when its radii are equal, and the capsule
// because 0.5 is less than 2 * 0.5. Messages count profile points from 0, so "point 1" is the
// second.
INSTANTIATE_TEST_SUITE_P(
    Generators, BadDefinitionTest,
    ::testing::Values(
        BadDefinition{"FlatBox", With(MakeBox, [](BoxDef& d) { d.size.y = 0; }),
                      "box: size.y must be a positive number, got 0"},
        BadDefinition{"NegativeSphere", With(MakeSphere, [](SphereDef& d) { d.radius = -1; }),
                      "sphere: radius must be a positive number, got -1"},
        BadDefinition{"TwoSegmentSphere", With(MakeSphere, [](SphereDef& d) { d.segments = 2; }),
                      "sphere: segments must be from 3 to 1024, got 2"},
        BadDefinition{"NanCylinder",
                      With(MakeCylinder, [](CylinderDef& d) { d.height = std::nanf(""); }),
                      "cylinder: height must be a positive number"},
        BadDefinition{"HugeDisc", With(MakeDisc, [](DiscDef& d) { d.rings = 5000; }),
                      "disc: rings must be from 1 to 1024, got 5000"},
        BadDefinition{"UndividedPlane", With(MakePlane, [](PlaneDef& d) { d.subdivisionsZ = 0; }),
                      "plane: subdivisionsZ must be from 1 to 1024, got 0"},
        BadDefinition{"ShortCapsule", With(MakeCapsule, [](CapsuleDef& d) { d.height = 0.5f; }),
                      "capsule: height 0.5 must be at least twice the radius 0.5"},
        BadDefinition{"FatTorus", With(MakeTorus, [](TorusDef& d) { d.minorRadius = 0.5f; }),
                      "torus: minorRadius 0.5 must be less than majorRadius 0.5"},
        BadDefinition{"WideGutter", With(MakeBox, [](BoxDef& d) { d.uvGutter = 0.5f; }),
                      "box: uvGutter must be from 0 to 0.05, got 0.5"},
        BadDefinition{"EmptyLathe", With(MakeLathe, [](LatheDef&) {}),
                      "lathe: profile needs at least two points, got 0"},
        BadDefinition{"NegativeRadiusLathe",
                      With(MakeLathe,
                           [](LatheDef& d) {
                               d.profile = {{1, 0}, {-0.5f, 1}};
                           }),
                      "lathe: profile point 1 has a negative radius -0.5"},
        BadDefinition{"InfiniteLathe",
                      With(MakeLathe,
                           [](LatheDef& d) {
                               d.profile = {{1, 0}, {1, INFINITY}};
                           }),
                      "lathe: profile point 1 is not a finite number"},
        BadDefinition{"OnePointLathe",
                      With(MakeLathe,
                           [](LatheDef& d) {
                               // Two entries pass the check on the number of points, but they are
                               // the same point, so a different message is due than for an empty
                               // profile.
                               d.profile = {{1, 1}, {1, 1}};
                           }),
                      "lathe: profile needs at least two distinct points"},
        BadDefinition{"AxisLathe",
                      With(MakeLathe,
                           [](LatheDef& d) {
                               // With both radii 0 the profile sweeps no surface, although its
                               // points are distinct.
                               d.profile = {{0, 0}, {0, 1}};
                           }),
                      "lathe: profile lies entirely on the axis"},
        BadDefinition{"BentCreaseLathe",
                      With(MakeLathe,
                           [](LatheDef& d) {
                               // A valid profile is needed here, since the default one is empty
                               // and would be refused for that instead.
                               d.profile = kPot.profile;
                               d.creaseAngleDegrees = 200;
                           }),
                      "lathe: creaseAngleDegrees must be from 0 to 180, got 200"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace sudsy
