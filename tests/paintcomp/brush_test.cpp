// Brushes on tools: when they paint, which layers, and where.
#include <cmath>
#include <vector>

#include "tests/paintcomp/paint_scene.h"

namespace sudsy::paintcomp_test {
namespace {

using BrushTest = PaintScene;

// A case can switch a layer off and on again, so the test follows one layer through both states.
struct SwitchCase {
    const char* name;
    std::function<void(PaintableLayer&, bool on)> set;
};
// gtest finds this overload through the type's namespace and prints the case's name in failure
// messages instead of the object's raw bytes. The other PrintTo overloads below do the same for
// their types.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerSwitch : public PaintScene, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LayerSwitch, ALayerThatIsOffIsNotPaintedAndKeepsItsTexels) {
    PaintableLayer& floor = Square("Floor");
    ASSERT_EQ(floor.TakeDirtyRect(), (TexelRect{0, 0, kTexels, kTexels})) << "all, when built";
    GetParam().set(floor, false);
    // The layer is off before the sponge exists, so no frame has both of them on until the switch
    // back.
    Sponge({0.5f, 0, 0.5f}, 0.2f);
    const std::vector<Rgba8> before = floor.layer()->texture().texels();
    Frames(2);
    EXPECT_EQ(floor.layer()->texture().texels(), before);
    EXPECT_TRUE(floor.TakeDirtyRect().empty()) << "nothing to upload";

    GetParam().set(floor, true);
    Frames(1);
    EXPECT_EQ(AlphaAt(floor, 0.5f, 0.5f), 0);
    EXPECT_EQ(AlphaAt(floor, 0.9f, 0.9f), 255);
    // The sponge's texels only: x and z from 0.3 to 0.7.
    const TexelRect dirty = floor.TakeDirtyRect();
    EXPECT_NEAR(dirty.x, 0.3f * kTexels, 1.5f);
    EXPECT_NEAR(dirty.y, 0.3f * kTexels, 1.5f);
    EXPECT_NEAR(dirty.width, 0.4f * kTexels, 3);
    EXPECT_NEAR(dirty.height, 0.4f * kTexels, 3);
    EXPECT_TRUE(floor.TakeDirtyRect().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LayerSwitch,
    ::testing::Values(
        SwitchCase{"switched off", [](PaintableLayer& l, bool on) { l.SetPaintEnabled(on); }},
        SwitchCase{"component disabled", [](PaintableLayer& l, bool on) { l.SetEnabled(on); }},
        SwitchCase{"object hidden", [](PaintableLayer& l, bool on) { l.object().SetActive(on); }}),
    CaseName<SwitchCase>);

TEST_F(BrushTest, ALayerSwitchedOffIsStillTheFirstOneFound) {
    PaintableLayer& wiper =
        Square("Wiper", Vec3(0), [](PaintableLayer& l) { l.paintEnabled = false; });
    Square("Foam");
    EXPECT_FALSE(wiper.paintable());
    // paintEnabled stops painting but must not hide the layer from a search: Wiper was made before
    // Foam, so it is still the one returned.
    EXPECT_EQ(engine.FindObjectOfType<PaintableLayer>(), &wiper);
    ASSERT_TRUE(engine.Call(wiper, "SetPaintEnabled", true));
    EXPECT_TRUE(wiper.paintable());
}

struct BrushOffCase {
    const char* name;
    std::function<void(SphereBrush&)> switchOff;
};
void PrintTo(const BrushOffCase& c, std::ostream* os) {
    *os << c.name;
}

class InactiveBrush : public PaintScene, public ::testing::WithParamInterface<BrushOffCase> {};

TEST_P(InactiveBrush, PaintsNothing) {
    PaintableLayer& floor = Square("Floor");
    SphereBrush& sponge = Sponge({0.5f, 0, 0.5f}, 0.2f);
    Object& hand = engine.CreateObject("Hand");
    // All the cases run under a parent, though just one hides it: that case's lambda dereferences
    // parent() and needs it set before switchOff runs.
    sponge.transform().SetParent(&hand.transform());
    GetParam().switchOff(sponge);
    Frames(2);
    EXPECT_EQ(AlphaAt(floor, 0.5f, 0.5f), 255);
    EXPECT_EQ(sponge.lastStroke().touched, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InactiveBrush,
    ::testing::Values(BrushOffCase{"disabled", [](SphereBrush& b) { b.SetEnabled(false); }},
                      BrushOffCase{"hidden", [](SphereBrush& b) { b.object().SetActive(false); }},
                      BrushOffCase{"parent hidden",
                                   [](SphereBrush& b) {
                                       b.transform().parent()->object().SetActive(false);
                                   }}),
    CaseName<BrushOffCase>);

// Texels whose centre lies within `reach` of the segment from `a` to `b` (in the xz plane) and
// still hold alpha.
int UnwipedAlong(const PaintableLayer& layer, Vec2 a, Vec2 b, float reach) {
    int left = 0;
    for (int y = 0; y < kTexels; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            const Vec2 p{(x + 0.5f) / kTexels, (y + 0.5f) / kTexels};
            // Parameter of the nearest point on the segment, clamped so that the ends are round.
            // The division needs a and b to differ; for equal points it would be 0 / 0.
            const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
            if (glm::distance(p, a + t * (b - a)) > reach) continue;
            left += ChannelOf(layer.layer()->texture().at(x, y), Channel::Alpha) > 0;
        }
    }
    return left;
}

TEST_F(BrushTest, AFastMoveIsSweptWithoutGaps) {
    PaintableLayer& floor = Square("Floor");
    SphereBrush& sponge = Sponge({0.1f, 0, 0.2f}, 0.04f);
    // This frame gives the brush the position that the next frame's stroke starts from.
    Frames(1);
    sponge.transform().SetPosition({0.9f, 0, 0.8f});  // twenty radii in one frame
    Frames(1);
    // Checks out to 0.035 rather than the brush's full 0.04, which keeps texels right at the edge
    // out of the count.
    EXPECT_EQ(UnwipedAlong(floor, {0.1f, 0.2f}, {0.9f, 0.8f}, 0.035f), 0);
    EXPECT_EQ(AlphaAt(floor, 0.1f, 0.8f), 255) << "well off the stroke";
}

TEST_F(BrushTest, TheFrameSaysHowManyTexelsItsStrokesChanged) {
    PaintableLayer& floor = Square("Floor");
    EXPECT_EQ(TexelsPaintedLastFrame(engine), 0u) << "before any paint phase";
    Sponge({0.3f, 0, 0.3f}, 0.04f);
    Frames(1);
    const uint64_t first = TexelsPaintedLastFrame(engine);
    EXPECT_GT(first, 0u);
    uint64_t wiped = 0;
    for (Rgba8 t : floor.layer()->texture().texels()) wiped += ChannelOf(t, Channel::Alpha) < 255;
    EXPECT_EQ(wiped, first) << "the wiped spot is what the frame changed";
    Frames(1);
    EXPECT_EQ(TexelsPaintedLastFrame(engine), 0u) << "standing still on clean texels changes none";
}

TEST_F(BrushTest, ABrushShownAgainStartsWhereItIsInsteadOfSmearing) {
    PaintableLayer& floor = Square("Floor");
    SphereBrush& sponge = Sponge({0.1f, 0, 0.5f}, 0.04f);
    Frames(1);
    sponge.object().SetActive(false);
    Frames(1);
    // The move happens while the brush is hidden. Were the old position kept, the next stroke
    // would sweep from x = 0.1 to x = 0.9 and wipe the middle that is checked below.
    sponge.transform().SetPosition({0.9f, 0, 0.5f});
    sponge.object().SetActive(true);
    Frames(1);
    EXPECT_EQ(AlphaAt(floor, 0.1f, 0.5f), 0);
    EXPECT_EQ(AlphaAt(floor, 0.9f, 0.5f), 0);
    EXPECT_EQ(AlphaAt(floor, 0.5f, 0.5f), 255) << "nothing painted between the two";
}

TEST_F(BrushTest, LayingOnRaisesTheChannelByStrengthPerSecond) {
    PaintableLayer& glass = Square("Glass", Vec3(0), [](PaintableLayer& l) {
        l.color = {0.2f, 0.2f, 0.2f, 0};
    });
    CoverageCounterComponent& counter = Counter(glass);
    SphereBrush& foam = Sponge({0.5f, 0, 0.5f}, 0.2f);
    foam.mode = BrushMode::LayOn;
    foam.unit = StrengthUnit::PerSecond;
    foam.strength = 2;  // a fifth of the way per 0.1 s frame
    Frames(1);
    // 2 per second for 0.1 s adds 0.2, or 51 of 255. The steps add up evenly: 0.6 after three
    // frames, and 1.6 after eight, which is held at 1.
    EXPECT_NEAR(AlphaAt(glass, 0.5f, 0.5f), 0.2f * 255, 1.5f);
    EXPECT_EQ(counter.alphaRatio(), 0) << "under the threshold yet";
    Frames(2);
    EXPECT_NEAR(AlphaAt(glass, 0.5f, 0.5f), 0.6f * 255, 1.5f);
    // At 0.6 the disc counts as covered, and its area is pi * 0.2^2 = 0.126 of the unit square.
    EXPECT_NEAR(counter.alphaRatio(), 3.14159265f * 0.04f, 0.01f);
    Frames(5);
    EXPECT_EQ(AlphaAt(glass, 0.5f, 0.5f), 255);
    EXPECT_EQ(AlphaAt(glass, 0.9f, 0.9f), 0);
    EXPECT_EQ(ChannelOf(TexelAt(glass, 0.5f, 0.5f), Channel::Red), 51) << "alpha only";
}

struct RayCase {
    const char* name;
    std::function<void(RayBrush&, Engine&)> aim;  // from (0.3, 1, 0.7), down onto the floor
};
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class RayOntoLayer : public PaintScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayOntoLayer, PaintsWhereTheRayFirstMeetsALayersCollider) {
    PaintableLayer& floor = Square("Floor");
    // A collider without a layer, in the way: the spray goes past it.
    Object& shelf = engine.CreateObject("Shelf");
    // The shelf hangs halfway between nozzle and floor, right on the ray, so a brush that stopped
    // at the first collider of any kind would leave the floor clean.
    shelf.transform().SetPosition({0.3f, 0.5f, 0.7f});
    shelf.AddComponent<BoxCollider>().size = {0.1f, 0.02f, 0.1f};

    Object& nozzle = engine.CreateObject("Nozzle");
    nozzle.transform().SetPosition({0.3f, 1, 0.7f});
    RayBrush& spray = nozzle.AddComponent<RayBrush>();
    spray.radius = 0.05f;
    spray.hardness = 1;
    GetParam().aim(spray, engine);
    Frames(1);

    ASSERT_TRUE(spray.lastHit().has_value());
    EXPECT_NEAR(spray.lastHit()->x, 0.3f, 1e-4f);
    EXPECT_NEAR(spray.lastHit()->y, 0.01f, 1e-3f) << "the top of the floor's collider";
    EXPECT_NEAR(spray.lastHit()->z, 0.7f, 1e-4f);
    EXPECT_EQ(AlphaAt(floor, 0.3f, 0.7f), 0);
    // The sphere is centred 0.01 above the painted plane, so its circle there has radius
    // sqrt(0.05^2 - 0.01^2) = 0.049, and a point 0.08 away stays clean.
    EXPECT_EQ(AlphaAt(floor, 0.3f, 0.78f), 255);
    // The hit point with x and z swapped, where paint would land if the texture axes were
    // exchanged.
    EXPECT_EQ(AlphaAt(floor, 0.7f, 0.3f), 255);

    // Turned away, it meets nothing and paints nothing.
    nozzle.transform().SetPosition({3, 1, 3});
    Frames(1);
    // lastHit and lastStroke describe the latest frame: a miss clears them instead of leaving the
    // earlier hit in place.
    EXPECT_FALSE(spray.lastHit().has_value());
    EXPECT_EQ(spray.lastStroke().touched, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Aims, RayOntoLayer,
    ::testing::Values(RayCase{"along its local direction",
                              [](RayBrush& b, Engine&) {
                                  b.transform().SetEulerAngles({90, 0, 0});  // forward is down
                                  b.length = 2;
                              }},
                      RayCase{"toward a target",
                              [](RayBrush& b, Engine& e) {
                                  Object& tip = e.CreateObject("Tip");
                                  tip.transform().SetParent(&b.transform(), false);
                                  // One unit below an unrotated nozzle is y = 0, so the line to
                                  // the tip crosses the collider's top at 0.01. As a child, the
                                  // tip moves along when the test shifts the nozzle.
                                  tip.transform().SetLocalPosition({0, -1, 0});
                                  b.target = &tip;
                              }}),
    CaseName<RayCase>);

// paintsA is the expectation for Foam and paintsB for Wiper. When destroyA is set, Foam is gone
// and paintsA is not read.
struct FilterCase {
    const char* name;
    bool filterToA;
    bool destroyA;
    bool paintsA, paintsB;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class LayersFilter : public PaintScene, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LayersFilter, ABrushPaintsOnlyTheLayersItMay) {
    const FilterCase& c = GetParam();
    PaintableLayer& foam = Square("Foam");
    PaintableLayer& wiper = Square("Wiper");  // the same place: two layers over one glass
    SphereBrush& sprayer = Sponge({0.5f, 0, 0.5f}, 0.2f);
    if (c.filterToA) sprayer.layers = {&foam};
    if (c.destroyA) {
        // The brush was given a list, and its one layer is now gone. That must not act like having
        // no list, which lets the brush paint both layers: Wiper has to stay unpainted through
        // both frames.
        engine.Destroy(&foam.object());
        Frames(1);
    }
    Frames(1);
    // After the destroy, foam refers to a component that is gone, so it must not be read.
    if (!c.destroyA) {
        EXPECT_EQ(AlphaAt(foam, 0.5f, 0.5f), c.paintsA ? 0 : 255);
    }
    EXPECT_EQ(AlphaAt(wiper, 0.5f, 0.5f), c.paintsB ? 0 : 255);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayersFilter,
                         ::testing::Values(FilterCase{"no list paints both", false, false, true,
                                                      true},
                                           FilterCase{"listed only", true, false, true, false},
                                           FilterCase{"listed but gone", true, true, false, false}),
                         CaseName<FilterCase>);

TEST_F(BrushTest, ABrushReachesEveryLayerNearItAndSkipsFarOnes) {
    PaintableLayer& near = Square("Near");
    PaintableLayer& far = Square("Far", {0, 5, 0});
    far.transform().SetLocalScale({2, 1, 2});
    SphereBrush& sponge = Sponge({0.5f, 0, 0.5f}, 0.2f);
    Frames(1);
    const uint32_t touchedNear = sponge.lastStroke().touched;
    EXPECT_GT(touchedNear, 0u);
    EXPECT_EQ(AlphaAt(far, 0.25f, 0.25f), 255);

    // Onto the stretched square (hidden on the way, so no stroke joins the two): a world-space
    // radius covers fewer of its texels.
    sponge.object().SetActive(false);
    sponge.transform().SetPosition({1, 5, 1});
    // No frame runs between hiding and showing, so switching off has to drop the stroke's old
    // start point by itself.
    sponge.object().SetActive(true);
    Frames(1);
    EXPECT_EQ(AlphaAt(far, 0.5f, 0.5f), 0);
    // 0.2 in the world is 0.1 of the stretched square's side: half the radius in texels, and so a
    // quarter of the area.
    EXPECT_NEAR(sponge.lastStroke().touched, touchedNear / 4.0f, touchedNear * 0.05f);
    EXPECT_EQ(AlphaAt(near, 0.9f, 0.9f), 255);
}

class ParticleBrushTest : public PaintScene {
protected:
    // A gun above the middle of the floor shooting straight down, emitting only when told.
    ParticleSystem& Gun() {
        UsePhysicsForParticles(engine);
        Object& gun = engine.CreateObject("WaterGun");
        gun.transform().SetPosition({0.5f, 1, 0.5f});
        gun.transform().SetEulerAngles({90, 0, 0});
        auto& ps = gun.AddComponent<ParticleSystem>();
        // Clears whatever the system may have started by itself, so that particles come just from
        // the tests' Emit calls.
        ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
        ps.shape = ParticleShape::Point;
        ps.startSpeed = 20;
        ps.collision = true;
        // A particle that dies on its first hit paints once, so hit counts can be compared with
        // emitted counts.
        ps.dieOnCollision = true;
        return ps;
    }
};

TEST_F(ParticleBrushTest, PaintsASphereAtEachParticleHit) {
    PaintableLayer& floor = Square("Floor", Vec3(0), [](PaintableLayer& l) {
        l.color = {0, 0.5f, 1, 0};
    });
    ParticleSystem& ps = Gun();
    auto& brush = ps.object().AddComponent<ParticleHitBrush>();
    brush.radius = 0.06f;
    brush.hardness = 1;
    brush.mode = BrushMode::LayOn;
    brush.strength = 0.25f;  // per hit

    ps.Emit(3);
    Frames(1);  // 2 units of flight in 0.1 s: they land in this frame
    EXPECT_EQ(brush.lastHitCount(), 3);
    // Three hits of 0.25 on the same texels add up to 0.75, or about 191; the tolerance takes in
    // rounding at each hit.
    EXPECT_NEAR(AlphaAt(floor, 0.5f, 0.5f), 0.75f * 255, 2);
    EXPECT_EQ(AlphaAt(floor, 0.5f, 0.6f), 0);

    brush.SetEnabled(false);
    ps.Emit(3);
    Frames(1);
    EXPECT_NEAR(AlphaAt(floor, 0.5f, 0.5f), 0.75f * 255, 2) << "a disabled brush paints nothing";
    brush.SetEnabled(true);
    ps.Emit(1);
    Frames(1);
    // The count is 1, not 4: hits made while the brush was disabled are not saved up. One more
    // 0.25 then completes the alpha.
    EXPECT_EQ(brush.lastHitCount(), 1);
    EXPECT_EQ(AlphaAt(floor, 0.5f, 0.5f), 255);
}

TEST_F(ParticleBrushTest, PaintsTheHitsOfTheSystemItNames) {
    PaintableLayer& floor = Square("Floor");
    ParticleSystem& ps = Gun();
    Object& tool = engine.CreateObject("Tool");
    auto& brush = tool.AddComponent<ParticleHitBrush>();
    brush.radius = 0.06f;
    brush.hardness = 1;
    // The brush sits on a different object from the system, so it depends on this pointer to know
    // whose hits to paint.
    brush.particles = &ps;
    Frames(1);  // binds to the named system
    ps.Emit(1);
    Frames(1);
    EXPECT_EQ(brush.lastHitCount(), 1);
    EXPECT_EQ(AlphaAt(floor, 0.5f, 0.5f), 0);
}

// The same moves and particles give the same texels and readings.
std::vector<Rgba8> PlayOnce(float& ratio) {
    // Each call builds its own input, engine and scene, so one run does not start from what
    // another left.
    ScopedInput input;
    Engine engine;
    // Two seeds are fixed: this one for the engine, and randomSeed below for the particle system.
    engine.random = Random(42);
    UsePhysicsForParticles(engine);
    Object& floor = engine.CreateObject("Floor");
    // Inactive while it is put together, so size, pattern and colour are set before the layer goes
    // live at SetActive(true).
    floor.SetActive(false);
    floor.AddComponent<MeshFilter>().SetMesh(
        std::make_shared<MeshAsset>("Floor", paint_test::FlatSquare(1, 4)));
    auto& box = floor.AddComponent<BoxCollider>();
    box.center = {0.5f, 0, 0.5f};
    box.size = {1, 0.02f, 1};
    auto& layer = floor.AddComponent<PaintableLayer>();
    layer.width = layer.height = 128;
    layer.pattern = PatternKind::Grime;
    layer.color = {0.3f, 0.2f, 0.1f, 1};
    auto& counter = floor.AddComponent<CoverageCounterComponent>();
    floor.SetActive(true);

    Object& sponge = engine.CreateObject("Sponge");
    auto& brush = sponge.AddComponent<SphereBrush>();
    brush.radius = 0.07f;
    brush.strength = 0.6f;

    Object& gun = engine.CreateObject("Gun");
    gun.transform().SetPosition({0.5f, 1, 0.5f});
    gun.transform().SetEulerAngles({90, 0, 0});
    auto& ps = gun.AddComponent<ParticleSystem>();
    ps.angle = 20;
    ps.radius = 0.1f;
    ps.rateOverTime = 60;
    ps.startSpeed = 8;
    ps.collision = true;
    ps.dieOnCollision = true;
    ps.randomSeed = 5;
    auto& spray = gun.AddComponent<ParticleHitBrush>();
    spray.radius = 0.03f;
    spray.strength = 0.3f;
    spray.channels = kRedChannel | kAlphaChannel;

    for (int i = 0; i < 40; ++i) {
        const float t = static_cast<float>(i) * 0.15f;
        // Over forty frames the angle reaches 39 * 0.15 = 5.85 radians, just short of a full turn,
        // while the gun emits about two particles a frame from above the middle.
        sponge.transform().SetPosition({0.5f + 0.35f * std::cos(t), 0, 0.5f + 0.35f * std::sin(t)});
        engine.Frame(1.0f / 30);
    }
    // Read before returning, since the engine that holds the counter and layer ends with this
    // function. The texels go back by value for the same reason.
    ratio = counter.alphaRatio();
    return layer.layer()->texture().texels();
}

TEST(PaintDeterminism, TheSameRunGivesTheSameTexelsAndReadings) {
    SetLogToStderr(false);
    float ratioA = 0, ratioB = 0;
    const std::vector<Rgba8> a = PlayOnce(ratioA);
    const std::vector<Rgba8> b = PlayOnce(ratioB);
    SetLogToStderr(true);
    // Equality alone would also hold for two runs that painted nothing or wiped everything, so the
    // ratio has to lie between those ends.
    EXPECT_GT(ratioA, 0);
    EXPECT_LT(ratioA, 0.9f) << "the run painted";
    EXPECT_EQ(ratioA, ratioB);
    EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace sudsy::paintcomp_test
