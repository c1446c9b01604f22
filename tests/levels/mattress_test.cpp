// The mattress level: the piece task on the vacuum's count, the surface task only in the machine
// phase, the pillow swap and the hand-off, and the bot's and a scrubbing player's playthroughs.
#include <gtest/gtest.h>

#include <ostream>

#include "flow/level_complete.h"
#include "levels/household/MatressCleaningScript.h"
#include "platform/audio/audio_source.h"
#include "platform/paint/components/paint_components.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/trigger_props.h"

namespace sudsy::test {
namespace {

using Phase = MatressCleaningScript::Phase;

constexpr const char* kScene = "Mattress";
constexpr float kRates[] = {1.0f / 30, 1.0f / 60, 1.0f / 90, 1.0f / 120, 1.0f / 144};

class Mattress : public test::LevelTest<MatressCleaningScript> {
protected:
    // Boots and runs the first frame, so that the level has started.
    void Boot(float dt = 1.0f / 60) {
        LevelTest::Boot(kScene, {.dt = dt});
        Frames(1);
    }

    int& Pieces() { return level->VSS->hitObj; }
    PaintableLayer& Top() { return *level->PlaneDirtCC->object().GetComponent<PaintableLayer>(); }
    float Bar() { return level->fill->fillAmount(); }
    // All pieces in, and the camera step over: the machine is in play.
    void ToMachine() {
        Pieces() = MatressCleaningScript::kPieces;
        Seconds(1.2);
    }
};

TEST_F(Mattress, TheSceneHoldsSeventeenPiecesAndCountsTheMattressTop) {
    Boot();
    int pieces = 0;
    for (const auto& o : engine().objects()) pieces += o->alive() && o->name == "Dirtt";
    EXPECT_EQ(pieces, MatressCleaningScript::kPieces);
    EXPECT_EQ(level->PlaneDirtCC->object().name, "Top");
    EXPECT_FALSE(level->CleaningMachine->activeSelf());
    // The tools' own colliders are on the layer the pointer's rays pass through.
    EXPECT_EQ(level->VSS->object().layer, 2);
    EXPECT_EQ(level->CleaningMachine->layer, 2);
}

TEST_F(Mattress, AHoldThatBeginsOnTheUiLeavesTheVacuumWhereItIs) {
    Boot();
    const Vec3 before = level->Vacume->transform().position();
    input().PointerDown(ButtonPoint("TaskBar"));
    Frames(1);
    input().PointerMove(input().screenSize() * 0.5f);
    Seconds(0.5);
    input().PointerUp(input().screenSize() * 0.5f);
    Frames(1);
    EXPECT_EQ(level->Vacume->transform().position(), before);
    EXPECT_EQ(Plays("DustVacSfx"), 0);
    EXPECT_EQ(Haptics("continuous"), 0);
}

TEST_F(Mattress, AHoldOnTheMattressTiltsTheHandleAndRunsTheVacuum) {
    Boot();
    const Vec2 mid = input().screenSize() * 0.5f;
    input().PointerDown(mid);
    Frames(1);
    input().PointerMove(mid + Vec2(40, 0));
    Seconds(0.5);
    EXPECT_NE(level->Vacume->transform().position().x, -2.32f);
    EXPECT_NEAR(level->CleanerHandle->transform().localEulerAngles().z, 15, 0.5f);
    EXPECT_EQ(Plays("DustVacSfx"), 1);
    input().PointerUp(mid);
    Seconds(0.3);
    EXPECT_EQ(Plays("VacOff"), 1);
}

// The piece task ends once the count is at or past 17, once, however it got there.
struct PieceCase {
    const char* name;
    int count;
    bool ends;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

class MattressPieces : public Mattress, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(MattressPieces, ThePieceTaskEndsOnceTheCountReachesSeventeen) {
    const PieceCase& c = GetParam();
    Boot();
    Pieces() = c.count;
    Frames(1);
    EXPECT_EQ(level->phase() != Phase::Vacuuming, c.ends);
    EXPECT_EQ(Plays("TextVfx"), c.ends ? 1 : 0);
    if (!c.ends) return;
    EXPECT_EQ(Pieces(), MatressCleaningScript::kMachineOnItsWay);
    // The nozzle is the vacuum's child: hidden with it, it sucks up nothing more.
    EXPECT_FALSE(level->VSS->object().activeInHierarchy());
    Seconds(1.2);
    EXPECT_EQ(level->phase(), Phase::MachineInPlay);
    EXPECT_EQ(Pieces(), MatressCleaningScript::kMachineInPlay);
    EXPECT_TRUE(level->CleaningMachine->activeSelf());
    EXPECT_EQ(Plays("TextVfx"), 1);
    EXPECT_EQ(Plays("PreEndSfx"), 1);
    // The first task's step is made at once, the second's only at the end.
    EXPECT_NEAR(Bar(), 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Counts, MattressPieces,
                         ::testing::Values(PieceCase{"sixteen", 16, false},
                                           PieceCase{"seventeen", 17, true},
                                           PieceCase{"past seventeen", 18, true}));

TEST_F(Mattress, AQuickTapLeavesTheHandleUprightAndTheVacuumSilent) {
    Boot();
    const Vec2 mid = input().screenSize() * 0.5f;
    input().PointerDown(mid);
    Seconds(0.05);
    input().PointerUp(mid);
    Seconds(1);
    EXPECT_NEAR(level->CleanerHandle->transform().localEulerAngles().z, 0, 0.5f);
    EXPECT_FALSE(level->VacOn->isPlaying());
    EXPECT_FALSE(level->DustVacSfx->isPlaying());
    EXPECT_EQ(Plays("VacOff"), 1);
}

TEST_F(Mattress, ACleanTopEndsNothingBeforeTheMachinePhase) {
    Boot();
    test::FillAlpha(Top(), 0);
    Seconds(3);
    EXPECT_EQ(level->phase(), Phase::Vacuuming);
    EXPECT_EQ(Count("handoff", {}), 0);
    EXPECT_FALSE(level->PilowLast->activeSelf());
}

// A surface test thresholds: below 0.001 ends the task, a speck above it does not.
TEST_F(Mattress, TheSurfaceTaskNeedsPracticallyAllTheDirtGone) {
    Boot();
    ToMachine();
    test::FillAlpha(Top(), 1, 0.05f);
    Seconds(1);
    EXPECT_EQ(level->phase(), Phase::MachineInPlay);
    test::FillAlpha(Top(), 0);
    Frames(2);
    EXPECT_EQ(level->phase(), Phase::SurfaceDone);
    EXPECT_EQ(Pieces(), MatressCleaningScript::kSurfaceDone);
}

TEST_F(Mattress, APieceCountedInTheMachinePhaseDoesNotBlockTheEnd) {
    Boot();
    ToMachine();
    // A piece still flying when the vacuum went is counted now.
    Pieces() += 1;
    test::FillAlpha(Top(), 0);
    Seconds(1.3);
    EXPECT_TRUE(level->PilowLast->activeSelf());
    EXPECT_FALSE(level->PilowBefore->activeSelf());
    EXPECT_FALSE(level->CleaningMachine->activeSelf());
    EXPECT_TRUE(level->SceneEndingBool);
    Seconds(6);
    EXPECT_EQ(Count("handoff", {}), 1);
    EXPECT_NEAR(Bar(), 1.0f, 1e-3f);
    EXPECT_TRUE(level->reveal.HalfDirtyMesh->activeSelf());
}

TEST_F(Mattress, TheMachineSoundsComeUpASecondAfterItShows) {
    Boot();
    EXPECT_FLOAT_EQ(level->VacOn->volume(), 0);
    EXPECT_FLOAT_EQ(level->VacOff->pitch(), 1.5f);
    ToMachine();
    Seconds(1.1);
    EXPECT_FLOAT_EQ(level->VacOn->volume(), 0.2f);
    EXPECT_FLOAT_EQ(level->VacOff->volume(), 0.3f);
    EXPECT_FLOAT_EQ(level->VacOff->pitch(), 0.8f);
    // A press in the machine phase still tilts the handle and runs the tool's sounds.
    const int running = Plays("VacOn");
    const Vec2 mid = input().screenSize() * 0.5f;
    input().PointerDown(mid);
    Seconds(0.3);
    EXPECT_EQ(Plays("VacOn"), running + 1);
    EXPECT_NEAR(level->CleanerHandle->transform().localEulerAngles().z, 15, 0.5f);
    input().PointerUp(mid);
    Seconds(0.2);
    EXPECT_EQ(Plays("VacOff"), 1);
}

class MattressRates : public Mattress, public ::testing::WithParamInterface<float> {};

TEST_P(MattressRates, APlayerWhoJustScrubsTheScreenFinishes) {
    Boot(GetParam());
    for (int pass = 0; pass < 8 && level->phase() == Phase::Vacuuming; ++pass) ScrubScreen(4);
    ASSERT_NE(level->phase(), Phase::Vacuuming);
    Seconds(1.5);
    for (int pass = 0; pass < 8 && level->phase() == Phase::MachineInPlay; ++pass) ScrubScreen(4);
    ASSERT_EQ(level->phase(), Phase::SurfaceDone);
    Seconds(7);
    EXPECT_EQ(Count("handoff", {}), 1);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, MattressRates, ::testing::Values(1.0f / 30, 1.0f / 144));

class MattressBot : public ::testing::TestWithParam<float> {};

TEST_P(MattressBot, PlaysThroughToOneHandOff) {
    const test::LevelRun run = test::PlayLevel({.scene = kScene, .dt = GetParam()});
    ASSERT_TRUE(HandedOffOnce(run));
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, MattressBot, ::testing::ValuesIn(kRates));

}  // namespace
}  // namespace sudsy::test
