// The car seats level: the bead task counted on the bin, the seat test on the three counters,
// the vacuum's sound on press and release, the sponge on the seat surfaces, and the bot's
// playthrough.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "flow/level_complete.h"
#include "levels/vehicle/SeatCleaningController.h"
#include "levels/vehicle/SpongeConstraintController.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/touch/touch.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kScene = "Car Seats";
// The 1 s pause, the vacuum's 1.2 s, the camera's 1 s and the sponge's 1 s.
constexpr double kSpongeArrives = 4.3;

class CarSeats : public test::LevelTest<SeatCleaningController> {
protected:
    void Boot() {
        LevelTest::Boot(kScene, {.dt = kDt});
        scc = level;
    }

    Object& Bin() { return scc->transform().GetChild(3)->object(); }
    // Drops `n` beads straight into the bin, all in one frame.
    void DropBeads(int n, int from = 1) {
        for (int k = from; k < from + n; ++k) {
            // A seventeenth bead is one more than the scene holds.
            Object* bead = engine().Find("Bead" + std::to_string(k));
            if (bead == nullptr && k > 16)
                bead = &engine().CreateObject("Bead" + std::to_string(k));
            ASSERT_NE(bead, nullptr) << k;
            bead->transform().SetParent(&Bin().transform());
        }
    }
    PaintableLayer& SeatLayer(int k) { return *scc->seats[k]->GetComponent<PaintableLayer>(); }
    const CoverageCounterComponent& SeatCounter(int k) {
        return *scc->seats[k]->GetComponent<CoverageCounterComponent>();
    }
    // Every bead in, and the vacuum gone and the sponge in.
    void FinishBeads() {
        DropBeads(16);
        Seconds(kSpongeArrives + 0.1);
    }
    Vec2 ScreenOf(Vec3 world) {
        const Vec3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    SeatCleaningController* scc = nullptr;
};

// The bead task ends on 16 beads in the bin or more, once, however many land in one frame.
struct BeadCase {
    const char* name;
    int first;   // beads dropped in one frame
    int second;  // beads dropped in a later frame
    bool ends;
};

void PrintTo(const BeadCase& c, std::ostream* os) {
    *os << c.name;
}

class CarSeatsBeads : public CarSeats, public ::testing::WithParamInterface<BeadCase> {};

TEST_P(CarSeatsBeads, TheBeadTaskEndsOnceTheBinHoldsSixteenOrMore) {
    const BeadCase& c = GetParam();
    Boot();
    Frames(2);
    DropBeads(c.first);
    Frames(1);
    DropBeads(c.second, 1 + c.first);
    Frames(2);
    EXPECT_EQ(scc->beadsDone(), c.ends);
    EXPECT_EQ(scc->isbeadincomplete, !c.ends);
    EXPECT_EQ(scc->transform().GetChild(0)->object().activeSelf(), !c.ends);
    EXPECT_EQ(Bin().activeSelf(), !c.ends);
    EXPECT_EQ(scc->object().GetComponent<PlaneDragGesture>() == nullptr, c.ends);
    Seconds(kSpongeArrives);
    EXPECT_EQ(scc->isspongemove, c.ends);
    if (!c.ends) return;
    EXPECT_FALSE(scc->object().GetComponent<Renderer>()->enabled());
    EXPECT_LT(glm::length(Camera::main()->transform().localPosition() - Vec3(4.65f, 3.7f, 0.8f)),
              1e-3f);
    EXPECT_LT(glm::length(scc->sponge->transform().localPosition() - Vec3(4.588f, 0.73f, -0.695f)),
              1e-3f);
    EXPECT_TRUE(scc->sponge->GetComponent<DragTranslate>()->enabled());
    EXPECT_TRUE(engine().Find("Sponge/Suds")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Counts, CarSeatsBeads,
                         ::testing::Values(BeadCase{"fifteen", 15, 0, false},
                                           BeadCase{"sixteen", 16, 0, true},
                                           BeadCase{"twoInTheLastFrame", 14, 2, true},
                                           BeadCase{"aSeventeenthChangesNothing", 16, 1, true},
                                           BeadCase{"fifteenThenTwo", 15, 2, true}),
                         [](const ::testing::TestParamInfo<BeadCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(CarSeats, ABeadUnderTheVacuumFliesIntoTheBinOnceWithOneVibration) {
    Boot();
    Frames(2);
    Object* bead = engine().Find("Bead1");
    ASSERT_NE(bead, nullptr);
    // Along the far edge first, where no bead lies: a moved body sweeps the way between.
    scc->transform().SetPosition({bead->transform().position().x, 1.042f, -1.373f});
    Frames(3);
    const int medium = Haptics("medium");
    scc->transform().SetPosition(
        {bead->transform().position().x, 1.042f, bead->transform().position().z});
    Seconds(0.5);
    EXPECT_EQ(bead->transform().parent(), &Bin().transform());
    EXPECT_EQ(Haptics("medium") - medium, 1);
    // Moving away and back over it does not pull it again.
    scc->transform().SetPosition({4.07f, 1.042f, -1.373f});
    Seconds(0.3);
    EXPECT_EQ(Bin().transform().childCount(), 1);
}

TEST_F(CarSeats, WithTheGalleryOpenABeadIsNotPulledButIsCaughtLater) {
    Boot();
    Frames(2);
    Object* bead = engine().Find("Bead16");
    ASSERT_NE(bead, nullptr);
    OpenGallery();
    const Vec3 at = bead->transform().position();
    scc->transform().SetPosition({at.x, 1.042f, at.z});
    Frames(10);
    EXPECT_EQ(Bin().transform().childCount(), 0);
    LevelCompleteScript::i->CrossBtn();
    Seconds(0.5);
    EXPECT_EQ(bead->transform().parent(), &Bin().transform());
}

TEST_F(CarSeats, TheVacuumStaysOverTheSeatsWhereverItIsDragged) {
    Boot();
    Frames(2);
    const Vec2 from{540, 900};
    input().PointerDown(from);
    Frames(2);
    for (Vec2 to : {Vec2{1079, 1300}, Vec2{0, 100}, Vec2{1079, 100}, Vec2{0, 1300}}) {
        input().PointerMove(to);
        Frames(3);
        const Vec3 p = scc->transform().position();
        EXPECT_GE(p.x, 3.960869f - 1e-4f);
        EXPECT_LE(p.x, 5.12f + 1e-4f);
        EXPECT_NEAR(p.y, 1.042f, 1e-4f);
        EXPECT_GE(p.z, -1.373096f - 1e-4f);
        EXPECT_LE(p.z, -0.16f + 1e-4f);
    }
    input().PointerUp(input().mousePosition());
    Frames(1);
}

// The vacuum's sound: on a press off the UI while beads remain, off on every release, also a
// release in the frame of its press.
TEST_F(CarSeats, TheVacuumSoundFollowsPressAndReleaseEvenWithinOneFrame) {
    Boot();
    Frames(2);
    const Vec2 seat = ScreenOf(scc->seats[1]->transform().position());
    input().PointerDown(seat);
    Frames(2);
    EXPECT_TRUE(scc->vacumsound->isPlaying());
    input().PointerUp(seat);
    Frames(1);
    EXPECT_FALSE(scc->vacumsound->isPlaying());
    input().PointerDown(seat);
    input().PointerUp(seat);
    Frames(2);
    EXPECT_FALSE(scc->vacumsound->isPlaying());
    EXPECT_EQ(Plays("VacuumSound"), 2);
    // A press on a button is not a press of the vacuum.
    const Vec2 button = ButtonPoint("GalleryButton");
    input().PointerDown(button);
    Frames(1);
    EXPECT_FALSE(scc->vacumsound->isPlaying());
    input().PointerUp(button);
    Frames(1);
}

// The seat test: every counter has counted and is at or below its threshold (0.78, 0.8, 0.69);
// a seat scrubbed fully clean reads 0 and counts as clean.
struct SeatCase {
    const char* name;
    float share[3];  // of each seat left dirty
    bool ends;
};

void PrintTo(const SeatCase& c, std::ostream* os) {
    *os << c.name;
}

class CarSeatsClean : public CarSeats, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(CarSeatsClean, TheSeatsAreCleanWhenEveryCounterIsAtOrBelowItsThreshold) {
    const SeatCase& c = GetParam();
    Boot();
    FinishBeads();
    for (int k = 0; k < 3; ++k) {
        test::FillAlpha(SeatLayer(k), 0);
        if (c.share[k] > 0) test::FillAlpha(SeatLayer(k), 1, c.share[k]);
    }
    Frames(3);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(SeatCounter(k).hasCounted());
    EXPECT_EQ(scc->isend, c.ends);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(scc->seats[k]->name.empty(), c.ends) << k;
        const auto& mats = scc->seats[k]->GetComponent<Renderer>()->sharedMaterials();
        ASSERT_EQ(mats.size(), 2u);
        EXPECT_EQ(mats[0] == scc->newseatmat && mats[1] == scc->newseatmat, c.ends) << k;
    }
    EXPECT_EQ(scc->sponge->GetComponent<DragTranslate>()->enabled(), !c.ends);
    Seconds(1.1);
    EXPECT_EQ(scc->confetti->activeSelf(), c.ends);
    if (c.ends) {
        EXPECT_NEAR(scc->sponge->transform().localPosition().y, 20, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, CarSeatsClean,
    ::testing::Values(SeatCase{"allScrubbedAway", {0, 0, 0}, true},
                      SeatCase{"justUnder", {0.75f, 0.77f, 0.66f}, true},
                      SeatCase{"oneScrubbedAwayOthersUnder", {0, 0.5f, 0.5f}, true},
                      SeatCase{"stillDirty", {1, 1, 1}, false},
                      SeatCase{"thirdSeatOver", {0.5f, 0.5f, 0.72f}, false},
                      SeatCase{"firstSeatOver", {0.81f, 0.5f, 0.5f}, false}),
    [](const ::testing::TestParamInfo<SeatCase>& p) { return std::string(p.param.name); });

TEST_F(CarSeats, TheSeatsStartDirtyEnoughThatNothingEndsOnLoad) {
    Boot();
    Seconds(2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(SeatCounter(k).alphaRatio(), 1) << k;
    EXPECT_FALSE(scc->isend);
    // The level has no task bar.
    Transform* bar = LevelCompleteScript::i->transform().Find("TaskBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->object().activeSelf());
}

TEST_F(CarSeats, TheSpongeGlidesOntoTheSeatUnderThePointer) {
    Boot();
    FinishBeads();
    auto* sponge = scc->sponge->GetComponent<SpongeConstraintController>();
    const Vec3 target = scc->seats[0]->transform().position() + Vec3(0.1f, 0, 0.3f);
    input().PointerDown(ScreenOf(target));
    Seconds(0.5);
    EXPECT_LT(glm::length(scc->sponge->transform().position() - target), 0.02f);
    EXPECT_TRUE(sponge->spinning());
    EXPECT_EQ(Plays("FoamSpray"), 1);
    EXPECT_GT(Haptics("soft"), 20);
    input().PointerUp(input().mousePosition());
    Frames(1);
    EXPECT_FALSE(scc->foamspray->isPlaying());
}

TEST_F(CarSeats, OnceTheSeatsAreCleanPressesNeitherVacuumNorSpray) {
    Boot();
    FinishBeads();
    for (int k = 0; k < 3; ++k) test::FillAlpha(SeatLayer(k), 1, 0.3f);
    Frames(3);
    ASSERT_TRUE(scc->isend);
    const int vacuum = Plays("VacuumSound"), spray = Plays("FoamSpray");
    const Vec2 p = ScreenOf({4.55f, 0.7f, -0.7f});
    input().PointerDown(p);
    Frames(3);
    input().PointerUp(p);
    Frames(1);
    EXPECT_EQ(Plays("VacuumSound"), vacuum);
    EXPECT_EQ(Plays("FoamSpray"), spray);
}

// A player who just scrubs the whole screen: the vacuum finds every bead, then the sponge
// cleans every seat.
TEST_F(CarSeats, ScrubbingTheWholeScreenFinishesTheLevel) {
    Boot();
    Frames(2);
    ScrubScreen(12);
    ASSERT_TRUE(scc->beadsDone()) << Bin().transform().childCount() << " beads";
    Seconds(kSpongeArrives);
    ScrubScreen(12);
    EXPECT_TRUE(scc->isend);
    Seconds(8);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

// The bot plays from load to the hand-off, 1 s, 150 frames, 0.12 s and 2 s after the seats are
// clean.
TEST(CarSeatsPlaythrough, TheBotPlaysToExactlyOneHandOff) {
    LevelRunOptions options;
    options.scene = kScene;
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
    double confetti = -1;
    for (const auto& e : run.Events("particles"))
        if (e.value("object", "") == "Confetti" && e.value("action", "") == "play")
            confetti = e["scene_time"].get<double>();
    ASSERT_GE(confetti, 0);
    EXPECT_NEAR(run.handoffSceneTime - confetti, 150 * kDt + 0.12 + 2, 3 * kDt);
}

}  // namespace
}  // namespace sudsy::test
