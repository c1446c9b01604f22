// The plate washing level: its tap targets (each once, each only in its step), the bottle's pour
// (once, also with two pairs in one step, and without a drag component), the foam test, the
// scrubbing sounds, a player who only scrubs, and the bot's playthrough.
#include <gtest/gtest.h>

#include <string>

#include "levels/household/CheckTrigger.h"
#include "levels/household/PlateCleaning.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/touch/touch.h"
#include "tests/support/level_test.h"

namespace sudsy {
namespace {

// Drives the plate washing level from the bottle's lift through pour, foam, rinse and hand-off.
// The fixture boots the scene for each test and offers helpers that build on one another: a tap
// lifts the bottle, and a trigger call made by hand then stands for the spout reaching the plate.
// Tests let scaled time pass between steps, since each step opens only after the one before it has
// played out. Results are read from object state and from the recorded sounds, log lines and
// hand-offs.
class PlateWashing : public test::LevelTest<PlateCleaning> {
protected:
    // These two go through the level's own references because the engine's lookup by name does not
    // return hidden objects.
    Object* FindAny(const std::string& name) {
        if (name == "Sponge") return level->Sponge.get();
        if (name == "BottleVim") return level->Bottle.get();
        return engine().Find(name);
    }
    void SetUp() override { Boot("Plate Washing"); }

    // Also the sponge, which starts hidden, and the bottle once hidden.
    Object& Find(const std::string& name) {
        Object* o = FindAny(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    Vec2 ScreenPoint(const std::string& name) {
        const Vec3 p = Camera::main()->WorldToScreenPoint(Find(name).transform().position());
        return {p.x, p.y};
    }
    // A finger's tap on an object: down, a frame, up, a frame.
    void TapObject(const std::string& name) {
        // Taken once, so press and release land on the same spot even if the object moves or is
        // hidden in between.
        const Vec2 at = ScreenPoint(name);
        input().PointerDown(at);
        Frames(1);
        input().PointerUp(at);
        Frames(1);
    }
    // Tests call its OnTriggerEnter directly, which fixes the moment and number of contacts
    // without steering the bottle by drag.
    CheckTrigger& Pour() { return *engine().FindObjectOfType<CheckTrigger>(); }
    Collider& PlateBox() { return *Find("DirtyPlate").GetComponent<BoxCollider>(); }

    // The bottle lifted and tipped, its drag switched on.
    void LiftBottle() {
        ScaledSeconds(1.2);
        TapObject("BottleVim");
        ScaledSeconds(3);
    }
    // Poured straight away and the sponge in.
    void PourOntoPlate() {
        // The lift has to finish first; the 3.6 scaled seconds after the contact cover the pour up
        // to the sponge's appearance.
        LiftBottle();
        Pour().OnTriggerEnter(PlateBox());
        ScaledSeconds(3.6);
        ASSERT_TRUE(Find("Sponge").activeSelf());
    }
    PaintableLayer& Foam() { return *Find("FoamPlate").GetComponent<PaintableLayer>(); }
};

TEST_F(PlateWashing, BottleTapLiftsOnceAndLeavesThePourTriggerOn) {
    LiftBottle();
    EXPECT_EQ(Plays("BottleVim"), 1);
    EXPECT_FALSE(Find("BottleVim").GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(Find("Spout").GetComponent<SphereCollider>()->enabled());
    EXPECT_TRUE(Find("BottleVim").GetComponent<RigidbodyDragTranslate>()->enabled());
    EXPECT_TRUE(Find("Hand2").activeSelf());
    // A second press on the bottle while it is being dragged does not lift it again.
    TapObject("BottleVim");
    // Gives a wrongly started second lift time to play its sound before the count is read again.
    ScaledSeconds(1.5);
    EXPECT_EQ(Plays("BottleVim"), 1);
}

TEST_F(PlateWashing, TapTargetsDoNothingBeforeTheirStep) {
    ScaledSeconds(1.2);
    // The plate bears another name until it is rinsed; the tap handle's collider is off.
    TapObject("DirtyPlate");
    ScaledSeconds(1.5);
    // An unmoved parent shows that the tap did not put the plate away.
    EXPECT_EQ(Find("PlateParent").transform().localPosition(), Vec3(0));
    EXPECT_FALSE(Find("TapHandle").GetComponent<BoxCollider>()->enabled());
    EXPECT_EQ(Find("TapHandle").transform().localEulerAngles(), Vec3(0));
}

TEST_F(PlateWashing, PourFiresOnceWhenTwoPairsArriveInOneStep) {
    LiftBottle();
    Object& bottle = Find("BottleVim");
    // Both contacts arrive before any frame runs, so the pour has to remember the first at once
    // and cannot rely on the bottle's components being gone.
    Pour().OnTriggerEnter(PlateBox());
    Pour().OnTriggerEnter(PlateBox());
    Frames(1);
    EXPECT_EQ(Count("log", {{"text", "Entered"}}), 1);
    EXPECT_EQ(Plays("Pour"), 1);
    EXPECT_FALSE(bottle.GetComponent<RigidbodyDragTranslate>()->enabled());
    EXPECT_EQ(bottle.GetComponent<Rigidbody>(), nullptr);
    ScaledSeconds(3.6);
    EXPECT_TRUE(Find("Sponge").activeSelf());
    EXPECT_FALSE(bottle.activeSelf());
    // The pour raises this volume from the zero it has at the start of the level.
    EXPECT_FLOAT_EQ(Find("S1").GetComponent<AudioSource>()->volume(), 0.3f);
}

TEST_F(PlateWashing, PourOnlyForThePlate) {
    LiftBottle();
    // Passes another object's collider by hand, so only the trigger's own check of what it touched
    // can reject it.
    Pour().OnTriggerEnter(*Find("TapHandle").GetComponent<BoxCollider>());
    Frames(1);
    EXPECT_FALSE(Pour().poured());
    EXPECT_FALSE(Logged("Entered"));
}

TEST_F(PlateWashing, PourWithoutADragComponentGoesOn) {
    LiftBottle();
    engine().Destroy(Find("BottleVim").GetComponent<RigidbodyDragTranslate>());
    // A frame passes between the removal and the contact, so the pour meets a bottle that no
    // longer has the component.
    Frames(1);
    Pour().OnTriggerEnter(PlateBox());
    ScaledSeconds(3.6);
    EXPECT_TRUE(Find("Sponge").activeSelf());
}

TEST_F(PlateWashing, ScrubSoundsStartSilent) {
    for (const char* s : {"S1", "S2", "S3"})
        EXPECT_FLOAT_EQ(Find(s).GetComponent<AudioSource>()->volume(), 0) << s;
}

TEST_F(PlateWashing, FoamTestNeedsFoamAboveTheThreshold) {
    struct Case {
        float alpha;
        bool passes;
    };
    // The threshold lies between the last two values: 0.3 must still fail and full foam must pass.
    const Case cases[] = {{0, false}, {0.3f, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        // SetUp has already booted a level, so each case ends the running one and boots afresh;
        // the last is ended by the framework's own TearDown.
        TearDown();
        Boot("Plate Washing");
        PourOntoPlate();
        test::FillAlpha(Foam(), c.alpha);
        Frames(2);
        EXPECT_EQ(level->paintValController, c.passes);
        // Passing the foam test hides the sponge; failing leaves it out for more scrubbing.
        EXPECT_EQ(Find("Sponge").activeSelf(), !c.passes);
        // The tap handle's collider comes on with a delay, so it is read only after this wait.
        ScaledSeconds(1.1);
        EXPECT_EQ(Find("TapHandle").GetComponent<BoxCollider>()->enabled(), c.passes);
    }
}

TEST_F(PlateWashing, ScrubSoundsOnEveryTwentiethHeldFrameByMotion) {
    struct Case {
        Vec2 motion;
        const char* plays;  // null: nothing
    };
    // Sideways motion picks the sound by its sign, while up and down share S3. A still finger
    // plays nothing.
    const Case cases[] = {
        {{-30, 0}, "S1"}, {{30, 0}, "S2"}, {{0, -30}, "S3"}, {{0, 30}, "S3"}, {{0, 0}, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plays ? c.plays : "none");
        TearDown();
        // No pour comes first, so the sounds are still at zero volume; plays are counted, not
        // loudness.
        Boot("Plate Washing");
        const Vec2 start{200, 900};
        input().PointerDown(start);
        // Stops one frame short, so the move below falls in the twentieth held frame, the one that
        // chooses a sound.
        Frames(19);
        const int before = Plays("S1") + Plays("S2") + Plays("S3");
        if (c.plays != nullptr) {
            const int own = Plays(c.plays);
            input().PointerMove(start + c.motion);
            Frames(1);
            EXPECT_EQ(Plays(c.plays), own + 1);
        } else {
            Frames(1);
            EXPECT_EQ(Plays("S1") + Plays("S2") + Plays("S3"), before);
        }
        // Holds for the still finger too: frames are counted by holding, not by motion.
        EXPECT_EQ(level->count, 20);
        input().PointerUp(start);
        Frames(1);
    }
}

TEST_F(PlateWashing, APlayerWhoOnlyScrubsFoamsThePlate) {
    PourOntoPlate();
    // Stops at the first pass that satisfies the foam test, with four passes as the limit.
    for (int pass = 0; pass < 4 && !level->paintValController; ++pass) ScrubScreen(5);
    EXPECT_TRUE(level->paintValController);
}

TEST_F(PlateWashing, RinseThenPutAwayHandsOffOnce) {
    PourOntoPlate();
    test::FillAlpha(Foam(), 1);
    // Longer than the delay before the tap handle's collider comes on, so the next tap can hit it.
    ScaledSeconds(1.5);
    TapObject("TapHandle");
    // The repeated tap must not start a second rinse, which would show as a second Shine.
    TapObject("TapHandle");
    ScaledSeconds(9);
    // The plate takes this name only once rinsed, so finding it proves that the rinse ended and
    // makes the next tap possible.
    ASSERT_NE(engine().Find("DirtyPlateNew"), nullptr);
    EXPECT_EQ(Plays("Shine"), 1);
    TapObject("DirtyPlateNew");
    TapObject("DirtyPlateNew");
    ScaledSeconds(9);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

// Uses no fixture, since PlayLevel is given the scene name and returns the finished run.
TEST(PlateWashingBot, PlaysThroughToOneHandOff) {
    const test::LevelRun run = test::PlayLevel({.scene = "Plate Washing"});
    ASSERT_TRUE(test::HandedOffOnce(run));
}

}  // namespace
}  // namespace sudsy
