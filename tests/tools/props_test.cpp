// Trigger, collision and particle props.
#include <vector>

#include "platform/constraint/constraint.h"
#include "platform/render/particles.h"
#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace sudsy::test {
namespace {

// Counts by activity in the hierarchy, so an object under an inactive parent is left out. Dead
// objects are skipped as well.
int ActiveNamed(const Engine& engine, const std::string& name) {
    int n = 0;
    for (const auto& o : engine.objects())
        if (o->alive() && o->activeInHierarchy() && o->name == name) ++n;
    return n;
}

// A nozzle trigger on a kinematic body, with its dust, sound, garbage and suction point.
class VacuumTest : public ToolTest {
protected:
    // The nozzle must be declared before vacuum in the class, because members are initialised in
    // declaration order and vacuum is taken from the nozzle.
    VacuumTest()
        : nozzle(Box("nozzle", {0, 0, 5}, Vec3(2))),
          vacuum(nozzle.AddComponent<VacumeSuckingScript>()) {
        nozzle.GetComponent<BoxCollider>()->isTrigger = true;
        nozzle.AddComponent<Rigidbody>().isKinematic = true;
        Object& inside = engine.CreateObject("inside");
        inside.transform().SetPosition({0, 3, 5});
        vacuum.PositionObj = &inside;
        // The garbage objects start hidden, so the number of active ones tells how many the script
        // has revealed.
        for (int k = 0; k < 7; ++k) {
            Object& g = engine.CreateObject("garbage");
            g.SetActive(false);
            vacuum.garbage.push_back(&g);
        }
        vacuum.SuckSfx = &Sound("suck");
        vacuum.DustVfx = &engine.CreateObject("dust").AddComponent<ParticleSystem>();
        // 35 is the field of view the camera must return to once all tweens have ended.
        camera.GetComponent<Camera>()->fieldOfView = 35;
    }
    // A piece appears at the nozzle's own position, so it overlaps the trigger from its first
    // physics step.
    Object& Piece(const std::string& name) { return Box(name, {0, 0, 5}, Vec3(0.5f)); }
    float fov() const { return camera.GetComponent<Camera>()->fieldOfView; }
    // Adding 0.5 rounds to the nearest frame count. Without it, a quotient such as 0.3 / 0.02 that
    // lands just under 15 would be cut to 14.
    void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f), 0.02f); }

    Object& nozzle;
    VacumeSuckingScript& vacuum;
};

// The checks sit at about 0.02, 0.32, 0.62 and 2.72 seconds. The rename, new parent, garbage and
// sound come with the first step, the count only after the flight, and the camera is back at 35 by
// the last check.
TEST_F(VacuumTest, APieceNamedDirttIsSuckedUpCountedAndDestroyedOnce) {
    Object& piece = Piece("Dirtt");
    // The Ref turns false when the object is destroyed, so it can be tested afterwards, unlike the
    // plain reference.
    Ref<Object> held(&piece);
    Seconds(0.02f);
    EXPECT_EQ(piece.name, "Changed");
    EXPECT_EQ(piece.transform().parent(), &nozzle.transform());
    EXPECT_EQ(ActiveNamed(engine, "garbage"), 1);
    EXPECT_TRUE(vacuum.SuckSfx->isPlaying());
    Seconds(0.3f);
    EXPECT_LT(fov(), 35);  // on its way to 15
    EXPECT_EQ(vacuum.hitObj, 0);
    Seconds(0.3f);
    EXPECT_EQ(vacuum.hitObj, 1);
    EXPECT_FALSE(held);
    EXPECT_TRUE(log.Contains("1"));
    Seconds(2.1f);
    EXPECT_NEAR(fov(), 35, 1e-3f);
    EXPECT_EQ(vacuum.hitObj, 1);
}

// The match is exact and case-sensitive. "Changed" is the name a piece gets when it is taken, so
// the rename also keeps it from being taken a second time.
TEST_F(VacuumTest, OnlyPiecesNamedDirttCount) {
    for (const char* name : {"Changed", "Dirt", "dirtt"}) Piece(name);
    Seconds(1);
    EXPECT_EQ(vacuum.hitObj, 0);
    EXPECT_EQ(ActiveNamed(engine, "garbage"), 0);
    EXPECT_NEAR(fov(), 35, 1e-3f);
}

// The second piece arrives 0.1 seconds after the first. At 0.52 only the first has been counted,
// and at 0.66 both have, so each flight keeps its own timing.
TEST_F(VacuumTest, ASecondPieceArrivingMidFlightRunsItsOwnTweens) {
    Piece("Dirtt");
    Seconds(0.1f);
    Piece("Dirtt");
    Seconds(0.42f);
    // The first has been swallowed and its widening tween runs; the second's narrowing tween is
    // older, so the camera widens.
    EXPECT_EQ(vacuum.hitObj, 1);
    // The field of view is compared with itself 0.04 seconds later, since the direction of the
    // change matters here and not its exact value.
    const float before = fov();
    Seconds(0.04f);
    EXPECT_GT(fov(), before);
    Seconds(0.1f);
    EXPECT_EQ(vacuum.hitObj, 2);
    Seconds(2.2f);
    EXPECT_NEAR(fov(), 35, 1e-3f);
}

// The ball's lowest point starts at 1.1 - 0.5 = 0.6, just above the floor's top at 0.5, so it soon
// lands. Resting normally, its centre would be near y 1. Ending near 0.5 shows that the position
// itself was moved to the contact.
TEST_F(ToolTest, HitGearEndsEachContactStepOnTheLastContactPoint) {
    Box("floor", {0, 0, 0}, {10, 1, 10});
    Object& gear = engine.CreateObject("gear");
    gear.transform().SetPosition({0, 1.1f, 0});
    gear.AddComponent<SphereCollider>().radius = 0.5f;
    gear.AddComponent<Rigidbody>();
    gear.AddComponent<hitGear>();
    // The step limit makes a missing contact end in a failed assertion instead of an endless loop.
    int steps = 0;
    while (!log.Contains("working well www ") && steps++ < 100) Frames(1, 0.02f);
    ASSERT_TRUE(log.Contains("valeu is = ("));
    // Snapped onto the floor's top face, where the contact is.
    EXPECT_NEAR(gear.transform().position().y, 0.5f, 0.05f);
}

// A pile on its pivot, the bottles, the mix and a camera that follows one source.
class PowderTest : public ToolTest {
protected:
    PowderTest() : pivot(engine.CreateObject("Pivot")) {
        Object& emitter = engine.CreateObject("powder");
        emitter.AddComponent<ParticleSystem>();
        powder = &emitter.AddComponent<PowderScript>();
        // The pile starts at zero scale, so its y scale after a number of hits is simply the sum
        // of the additions.
        pivot.transform().SetLocalScale({0, 0, 0});
        auto make = [this](const char* name, bool shown) {
            Object& o = engine.CreateObject(name);
            o.SetActive(shown);
            return &o;
        };
        powder->Mound = make("Mound", false);
        powder->VinegarBottle = make("VinegarBottle", false);
        auto& clamp = powder->VinegarBottle->AddComponent<ClampScript>();
        clamp.minX = clamp.minY = clamp.minZ = -5;
        clamp.maxX = clamp.maxY = clamp.maxZ = 5;
        // The clamp starts disabled so that the test can tell whether the handover switched it on.
        // Its bounds of -5 to 5 contain the bottle's final position and therefore do not alter it.
        clamp.SetEnabled(false);
        powder->PowderBottle = make("PowderBottle", true);
        powder->VinegarMud = make("VinegarMud", false);
        powder->Cam1 = &camera;
        follow = &camera.AddComponent<PositionConstraint>();
        // The camera begins with one source, so both its removal at the handover and the later
        // switch to the bottle can be seen.
        follow->AddSource(ConstraintSource::Of(engine.CreateObject("rig").transform()));
        Frames(1);
    }
    Object& pivot;
    PowderScript* powder = nullptr;
    PositionConstraint* follow = nullptr;
};

TEST_F(PowderTest, ThePileGrowsPerHitUntilItsYScaleReachesPointEightThenHandsOverOnce) {
    powder->OnParticleCollision(camera);  // not the pivot: ignored
    EXPECT_FALSE(powder->Mound->activeSelf());
    powder->OnParticleCollision(pivot);
    EXPECT_TRUE(powder->Mound->activeSelf());
    // Counting starts at 1 because the pivot has already been hit once above. Hits 1 to 81 each
    // add 0.01, and hit 82 finds the scale past 0.8 and hands over.
    int hits = 1;
    while (!powder->handedOver() && hits < 200) {
        powder->OnParticleCollision(pivot);
        ++hits;
    }
    // Eighty additions of 0.01 in single precision stay just below 0.8, so one more grows it.
    EXPECT_EQ(hits, 82);
    EXPECT_NEAR(pivot.transform().localScale().y, 0.81f, 1e-5f);
    EXPECT_FALSE(powder->PowderBottle->activeSelf());
    EXPECT_FALSE(powder->Mound->activeSelf());
    EXPECT_TRUE(powder->VinegarMud->activeSelf());
    EXPECT_TRUE(powder->VinegarBottle->activeSelf());
    EXPECT_EQ(follow->sourceCount(), 0);
    // A further hit must not repeat the handover. The sources are still empty at this point
    // because the bottle is added only after its move.
    powder->OnParticleCollision(pivot);  // once only
    EXPECT_EQ(follow->sourceCount(), 0);
    // At the default frame time of 1/60 second, 61 frames are just over one second, by which time
    // the bottle has arrived.
    Frames(61);
    ExpectVec(powder->VinegarBottle->transform().localPosition(), {0.34f, -1.128f, -0.767f});
    ASSERT_EQ(follow->sourceCount(), 1);
    EXPECT_EQ(follow->GetSource(0).sourceTransform(), &powder->VinegarBottle->transform());
    EXPECT_TRUE(powder->VinegarBottle->GetComponent<ClampScript>()->enabled());
}

class BubblesTest : public ToolTest {
protected:
    BubblesTest() : sponge(engine.CreateObject("sponge")) {
        bubbles = &sponge.AddComponent<BubblesScaleUp>();
        // The bubbles start at zero scale, so any positive scale later means that a swelling tween
        // has acted on that bubble.
        for (int k = 0; k < 44; ++k) {
            Object& b = engine.CreateObject("bubble");
            b.transform().SetLocalScale(Vec3(0));
            bubbles->Bubbles.push_back(&b);
        }
        Object& drop = engine.CreateObject("drop");
        drop.transform().SetLocalScale(Vec3(0.025f));
        bubbles->BlendDrop = &drop;
        Object& foam = engine.CreateObject("foam");
        foam.SetActive(false);
        bubbles->SpongeBubble = &foam.AddComponent<ParticleSystem>();
    }
    Object& sponge;
    BubblesScaleUp* bubbles = nullptr;
};

// Each shrink takes 0.01 off and happens only if x is above zero beforehand. At 8 held frames x is
// 0.005, so frame 12 still subtracts and leaves -0.005. From then on x stays there, as the row for
// 24 frames shows.
TEST_F(BubblesTest, TheDropShrinksEveryFourthHeldFrameOnlyWhileItsXIsAboveZero) {
    struct Case {
        int heldFrames;  // in all
        float dropX;
    } const cases[] = {{3, 0.025f}, {4, 0.015f}, {8, 0.005f}, {12, -0.005f}, {24, -0.005f}};
    Object& foam = bubbles->SpongeBubble->object();
    Press();
    int held = 0;
    for (const auto& c : cases) {
        // The table holds running totals, so only the difference is run: 3, 1, 4, 4 and 12 frames
        // during one unbroken press.
        Frames(c.heldFrames - held);
        held = c.heldFrames;
        EXPECT_NEAR(bubbles->BlendDrop->transform().localScale().x, c.dropX, 1e-6f)
            << c.heldFrames << " held frames";
        EXPECT_TRUE(foam.activeSelf());
    }
    Release();
    Frames(1);
    EXPECT_FALSE(foam.activeSelf());
    // Running frames after the release lets the tweens finish. Measured too early, a bubble could
    // still be below the 0.1 lower limit.
    Frames(10);  // the last swelling tweens land
    int swollen = 0;
    for (const auto& b : bubbles->Bubbles) {
        const float s = b->transform().localScale().x;
        if (s > 0) {
            ++swollen;
            EXPECT_GE(s, 0.1f);
            EXPECT_LE(s, 0.15f);
        }
    }
    EXPECT_GT(swollen, 0);
}

TEST_F(ToolTest, TheFoamGunLeavesOneBubblePerHeldFrameOnARim) {
    Object& gun = engine.CreateObject("gun");
    gun.transform().SetPosition({0, 0, 20});
    auto& controller = gun.AddComponent<ParticleCollisionController>();
    Object& bubble = engine.CreateObject("bubble");
    bubble.SetActive(false);
    controller.bubbletemplate = &bubble;
    Object& rim = Box("rim", {5, 0, 20});
    rim.tag = "rim";
    Frames(2);
    EXPECT_EQ(ActiveNamed(engine, "bubble"), 0);
    HoldFrames(3);
    EXPECT_EQ(ActiveNamed(engine, "bubble"), 3);
    for (const auto& o : engine.objects())
        if (o->alive() && o->activeSelf() && o->name == "bubble")
            ExpectVec(o->transform().position(), {4.5f, 0, 20});
    // Only the tag changes while the rim stays in the line of fire, so the unchanged count shows
    // that the tag decides whether a bubble is left.
    rim.tag = "Untagged";
    HoldFrames(3);
    EXPECT_EQ(ActiveNamed(engine, "bubble"), 3);
}

}  // namespace
}  // namespace sudsy::test
