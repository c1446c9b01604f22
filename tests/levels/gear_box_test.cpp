// The gear box level: the collector's count, the end of the vacuum phase once nine items are in
// (also when two land together), the roller that counts only once it is shown and pressed, the
// meter bound to the panel's dust, the clean material going only into slots that exist, the
// gallery guard, presses on the UI, and the bot's and a scrubbing player's playthroughs.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "levels/household/hitObjCar.h"
#include "levels/household/liverScript.h"
#include "platform/audio/audio_source.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/clamps.h"
#include "tools/coverage_fill.h"

namespace sudsy::test {
namespace {

constexpr const char* kScene = "Gear Box";
// The vacuum's slide: 0.4 s of delay and 3 s of travel, then the roller 0.1 s later.
constexpr double kRollerIn = 3.6;

class GearBox : public test::LevelTest<liverScript> {
protected:
    void Boot() { LevelTest::Boot(kScene); }

    hitObjCar& Collector() { return *engine().FindObjectOfType<hitObjCar>(); }
    std::vector<Object*> Items() {
        std::vector<Object*> out;
        for (Collider* c : engine().FindObjectsOfType<Collider>())
            if (c->object().tag == hitObjCar::kLoose) out.push_back(&c->object());
        return out;
    }
    // Hands items to the collector's trigger, as the physics step would, until `n` are in.
    void Collect(int n) {
        for (Object* item : Items()) {
            if (liverScript::objVal >= n) break;
            Collector().OnTriggerEnter(*item->GetComponent<Collider>());
        }
    }
    // All nine in and the roller shown.
    void ToRolling() {
        Collect(liverScript::kItems);
        Seconds(kRollerIn + 0.1);
        ASSERT_TRUE(level->roller->activeInHierarchy());
    }
    PaintableLayer& Dust() { return *engine().Find("GearBox")->GetComponent<PaintableLayer>(); }
    Vec2 OverPanel() {
        const Vec3 p =
            Camera::main()->WorldToScreenPoint(engine().Find("GearBox")->transform().position());
        return {p.x, p.y};
    }
    void Press(Vec2 at) {
        input().PointerDown(at);
        Frames(1);
    }
    void Release(Vec2 at) {
        input().PointerUp(at);
        Frames(1);
    }
    bool Playing(const Ref<AudioSource>& s) { return s->isPlaying(); }
    float Bar() { return level->fill->fillAmount(); }
};

TEST_F(GearBox, TheCollectorCountsEachLooseItemOnceAndPullsItIn) {
    Boot();
    Frames(2);
    Object* item = Items().front();
    Collider& collider = *item->GetComponent<Collider>();
    const int soft = Haptics("soft");
    Collector().OnTriggerEnter(collider);
    Collector().OnTriggerEnter(collider);
    EXPECT_EQ(liverScript::objVal, 1);
    EXPECT_EQ(item->tag, hitObjCar::kCollected);
    EXPECT_EQ(item->transform().parent(), &Collector().transform());
    EXPECT_EQ(Haptics("soft"), soft + 1);
    Seconds(0.1);
    EXPECT_NEAR(glm::length(item->transform().localPosition()), 0, 1e-4);

    // Something that is not a loose item does not count.
    Collector().OnTriggerEnter(engine().Find("Console")->AddComponent<BoxCollider>());
    EXPECT_EQ(liverScript::objVal, 1);
}

TEST_F(GearBox, ThePickUpSoundDoesNotRestartWhilePlaying) {
    Boot();
    Frames(2);
    Collect(3);
    EXPECT_EQ(Plays("Pop"), 1);
    Seconds(0.5);
    Collect(4);
    EXPECT_EQ(Plays("Pop"), 2);
    const float pitch = Collector().hitS->pitch();
    EXPECT_GE(pitch, 1.1f);
    EXPECT_LE(pitch, 1.3f);
}

TEST_F(GearBox, AReloadStartsTheCountAtZero) {
    liverScript::objVal = 7;
    Boot();
    Frames(1);
    EXPECT_EQ(liverScript::objVal, 0);
}

// Nine items end the vacuum phase once, also when the ninth and a tenth arrive in one step.
struct PhaseCase {
    const char* name;
    int count;  // what the collector has counted when the test runs
    bool ends;
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class GearBoxFirstPhase : public GearBox, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(GearBoxFirstPhase, NineItemsSendTheVacuumAwayOnce) {
    const PhaseCase& c = GetParam();
    Boot();
    Frames(2);
    liverScript::objVal = c.count;
    Frames(1);
    EXPECT_EQ(level->canPress, !c.ends);
    if (!c.ends) return;
    EXPECT_EQ(liverScript::objVal, liverScript::kItemsDone);
    Object& vacuum = *level->machine2;
    EXPECT_FALSE(vacuum.GetComponent<objLimit>()->enabled());
    EXPECT_FALSE(vacuum.GetComponent<PlaneDragGesture>()->enabled());
    const float startX = vacuum.transform().localPosition().x;
    Seconds(0.35);
    EXPECT_FLOAT_EQ(vacuum.transform().localPosition().x, startX);
    Seconds(3.1);
    EXPECT_NEAR(vacuum.transform().localPosition().x, -6, 1e-3);
    EXPECT_FALSE(level->rollerObj->activeSelf());
    Seconds(0.2);
    EXPECT_TRUE(level->rollerObj->activeSelf());
    EXPECT_TRUE(level->canvas->activeSelf());
    EXPECT_TRUE(level->canPress);
    EXPECT_FALSE(level->rollerObj->GetComponent<PlaneDragGesture>()->enabled());
    EXPECT_FLOAT_EQ(Bar(), 0.5f);
    // A count past the target later does not start the slide again.
    liverScript::objVal = 12;
    Seconds(1);
    EXPECT_EQ(Of("handoff").size(), 0u);
    EXPECT_NEAR(vacuum.transform().localPosition().x, -6, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Counts, GearBoxFirstPhase,
                         ::testing::Values(PhaseCase{"eightIsNotEnough", 8, false},
                                           PhaseCase{"nineEndsIt", 9, true},
                                           PhaseCase{"twoInOneStepPastNine", 10, true}),
                         [](const ::testing::TestParamInfo<PhaseCase>& p) {
                             return std::string(p.param.name);
                         });

// A vacuum wired without its drag or clamp still leaves and hands over to the roller.
TEST_F(GearBox, AVacuumWithoutItsDragStillHandsOverToTheRoller) {
    Boot();
    Frames(2);
    engine().Destroy(level->machine2->GetComponent<PlaneDragGesture>());
    engine().Destroy(level->machine2->GetComponent<objLimit>());
    Frames(1);
    Collect(liverScript::kItems);
    Seconds(kRollerIn + 0.1);
    EXPECT_TRUE(level->roller->activeInHierarchy());
    EXPECT_TRUE(level->canPress);
}

// While vacuuming, the roller's own flag is set but its tool is hidden: a press must not arm
// the end, or a low meter would finish the level before the roller came in.
TEST_F(GearBox, APressWhileVacuumingNeitherArmsTheRollerNorEndsTheLevel) {
    Boot();
    Frames(2);
    level->fillImg->SetFillAmount(0);
    level->gearBox->GetComponent<CoverageFill>()->SetEnabled(false);
    Press(OverPanel());
    EXPECT_FALSE(level->stopIt);
    EXPECT_TRUE(Playing(level->playS));
    EXPECT_TRUE(level->airPart->isPlaying());
    Seconds(0.5);
    Release(OverPanel());
    EXPECT_FALSE(Playing(level->playS));
    EXPECT_FALSE(level->airPart->isPlaying());
    EXPECT_FALSE(level->isactivityend);
    EXPECT_TRUE(level->canPress);
}

// The meter may already be low when the roller arrives; the end still waits for a press.
TEST_F(GearBox, TheRollerEndsTheLevelOnlyAfterAPress) {
    Boot();
    Frames(2);
    ToRolling();
    test::FillAlpha(Dust(), 0);
    Frames(3);
    EXPECT_FLOAT_EQ(level->fillImg->fillAmount(), 0);
    EXPECT_FALSE(level->isactivityend);
    Press(OverPanel());
    Frames(1);
    EXPECT_TRUE(level->isactivityend);
    EXPECT_FALSE(level->stopIt);
    EXPECT_FALSE(level->canvas->activeSelf());
    EXPECT_FALSE(level->rollerObj->GetComponent<PlaneDragGesture>()->enabled());
    EXPECT_FALSE(level->rollerObj->GetComponent<objLimit>()->enabled());
    Release(OverPanel());
    EXPECT_EQ(Plays("ShineFx"), 1);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(Bar(), 1);
    Seconds(3.6);
    EXPECT_NEAR(level->rollerObj->transform().localPosition().x, -6, 1e-3);
    EXPECT_EQ(Of("handoff").size(), 0u);
    Seconds(2);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST_F(GearBox, AFirstPressOnTheRollerSwitchesItsDragOnAndSpinsIt) {
    Boot();
    Frames(2);
    ToRolling();
    Press(OverPanel());
    EXPECT_TRUE(level->stopIt);
    EXPECT_TRUE(level->rollerObj->GetComponent<PlaneDragGesture>()->enabled());
    EXPECT_TRUE(Playing(level->machine2S));
    EXPECT_TRUE(level->part2->isPlaying());
    EXPECT_FALSE(Playing(level->playS)) << "the vacuum stays off while the meter is up";
    const Vec3 before = level->roller->transform().localEulerAngles();
    Frames(10);
    EXPECT_NE(level->roller->transform().localEulerAngles(), before);
    Release(OverPanel());
    EXPECT_FALSE(Playing(level->machine2S));
    EXPECT_FALSE(level->part2->isPlaying());
    const Vec3 paused = level->roller->transform().localEulerAngles();
    Frames(10);
    EXPECT_EQ(level->roller->transform().localEulerAngles(), paused);
}

// The meter shows the share of the panel's dust left: full until the counter has counted.
TEST_F(GearBox, TheMeterIsTheShareOfThePanelsDustLeft) {
    Boot();
    Frames(2);
    EXPECT_FLOAT_EQ(level->fillImg->fillAmount(), 1);
    test::FillAlpha(Dust(), 1, 0.25f);
    Frames(3);
    EXPECT_NEAR(level->fillImg->fillAmount(), 0.25f, 0.02f);
}

// The clean material goes into the first two slots, and only into slots the panel has.
struct SlotCase {
    const char* name;
    int slots;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
    *os << c.name;
}

class GearBoxSlots : public GearBox, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(GearBoxSlots, TheCleanMaterialFillsTheFirstTwoSlotsThatExist) {
    const SlotCase& c = GetParam();
    Boot();
    Frames(2);
    Renderer& panel = *level->gearBox->GetComponent<Renderer>();
    const auto dirty = std::make_shared<Material>();
    panel.SetMaterials(std::vector<std::shared_ptr<Material>>(c.slots, dirty));
    ToRolling();
    test::FillAlpha(Dust(), 0);
    Frames(2);
    Press(OverPanel());
    Frames(1);
    ASSERT_TRUE(level->isactivityend);
    const auto mats = panel.materials();
    ASSERT_EQ(static_cast<int>(mats.size()), c.slots);
    for (int k = 0; k < c.slots; ++k) EXPECT_EQ(mats[k], k < 2 ? level->mat : dirty) << k;
    EXPECT_EQ(Dust().opacity, 0);
    Release(OverPanel());
    Seconds(6);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Renderers, GearBoxSlots,
                         ::testing::Values(SlotCase{"none", 0}, SlotCase{"one", 1},
                                           SlotCase{"two", 2}, SlotCase{"three", 3}),
                         [](const ::testing::TestParamInfo<SlotCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(GearBox, WithTheGalleryOpenNoInputIsHandledAndNoTestRuns) {
    Boot();
    Frames(2);
    OpenGallery();
    liverScript::objVal = liverScript::kItems;
    const int soft = Haptics("soft");
    Press(OverPanel());
    Frames(5);
    EXPECT_TRUE(level->canPress);
    EXPECT_EQ(liverScript::objVal, liverScript::kItems);
    EXPECT_FALSE(Playing(level->playS));
    EXPECT_EQ(Haptics("soft"), soft);
    Release(OverPanel());
}

// A press that starts on a button works neither the vacuum nor its haptics.
TEST_F(GearBox, APressOnAButtonDoesNotStartTheVacuum) {
    Boot();
    Frames(2);
    const int soft = Haptics("soft");
    const Vec2 button = ButtonPoint("GalleryButton");
    Press(button);
    Frames(3);
    EXPECT_FALSE(Playing(level->playS));
    EXPECT_EQ(Haptics("soft"), soft);
    // Let go away from the button, so it is not clicked.
    input().PointerMove(OverPanel());
    Frames(1);
    Release(OverPanel());
    EXPECT_FALSE(LevelCompleteScript::i->isgalleryActive);
}

// Once the roller is done, presses start no tool, but every held frame still ticks.
TEST_F(GearBox, AfterTheRollerPressesStartNoToolButStillTick) {
    Boot();
    Frames(2);
    ToRolling();
    test::FillAlpha(Dust(), 0);
    Frames(2);
    Press(OverPanel());
    Release(OverPanel());
    ASSERT_TRUE(level->isactivityend);
    const int plays = Plays("RollerRub");
    const int vacuum = Plays("VacuumHum");
    const int soft = Haptics("soft");
    Press(OverPanel());
    Frames(4);
    EXPECT_EQ(Plays("RollerRub"), plays);
    EXPECT_EQ(Plays("VacuumHum"), vacuum);
    EXPECT_EQ(Haptics("soft"), soft + 5);
    Release(OverPanel());
}

// A player who just scrubs the whole screen, phase after phase, finishes the level.
TEST_F(GearBox, APlayerWhoScrubsTheScreenFinishesIt) {
    Boot();
    for (int k = 0; k < 4 && level->canPress && !level->rollerObj->activeSelf(); ++k)
        ScrubScreen(6);
    ASSERT_GE(liverScript::objVal, liverScript::kItems);
    Seconds(kRollerIn + 0.2);
    for (int k = 0; k < 4 && !level->isactivityend; ++k) ScrubScreen(6);
    EXPECT_TRUE(level->isactivityend);
    Seconds(6);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

class GearBoxPlaythrough : public ::testing::TestWithParam<float> {};

TEST_P(GearBoxPlaythrough, TheBotPlaysToExactlyOneHandOff) {
    LevelRunOptions options;
    options.scene = kScene;
    options.dt = GetParam();
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, GearBoxPlaythrough,
                         ::testing::Values(1.0f / 30, 1.0f / 60, 1.0f / 90, 1.0f / 120, 1.0f / 144),
                         [](const ::testing::TestParamInfo<float>& p) {
                             return std::to_string(static_cast<int>(1 / p.param + 0.5f)) + "fps";
                         });

}  // namespace
}  // namespace sudsy::test
