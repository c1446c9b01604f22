// The foam path level: the saved path choice and the path the bar follows, the bar washing the
// mat only while held, the end test and its paint-enabling delay, the end sequence's timeline,
// and the bot's plays in a row with the choice alternating.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "levels/vehicle/CleaningScript.h"
#include "levels/vehicle/PathFollower.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/path/path_track.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr const char* kScene = "Foam Path";
const Vec3 kPipeRest{1.2f, 5.4f, 0.43f};

bool Near(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    return glm::length(a - b) < tolerance;
}

class FoamPath : public test::LevelTest<CleaningScript> {
protected:
    // Boots with "PathSwapper" as stored (nullopt: never written) when the level wakes.
    void Boot(std::optional<int> stored = std::nullopt, float dt = 1.0f / 60.0f) {
        LevelTest::Boot(kScene, {.dt = dt});
        if (HasFatalFailure()) return;
        if (stored) {
            Prefs::Current().SetInt("PathSwapper", *stored);
            ASSERT_TRUE(engine().LoadSceneNow(kScene));
            level = engine().FindObjectOfType<CleaningScript>();
            ASSERT_NE(level, nullptr);
        }
        Frames(1);
    }

    // A spot of the scene below the mat, clear of every button.
    Vec2 ScenePoint() { return {input().screenSize().x * 0.5f, input().screenSize().y * 0.25f}; }
    void Press() { input().PointerDown(ScenePoint()); }
    void Release() { input().PointerUp(ScenePoint()); }
    // Holds the pointer down for `seconds`, then lets go.
    void Hold(double seconds) {
        Press();
        Seconds(seconds);
        Release();
        Frames(1);
    }

    PathFollower& Follower() { return *level->PFScript; }
    Transform& Pipe() { return level->Pipe->transform(); }
    float Dirt() const { return level->MatCC->alphaRatio(); }
    float FieldOfView() { return level->Cam->GetComponent<Camera>()->fieldOfView; }
    int Stored() const { return Prefs::Current().GetInt("PathSwapper"); }
    PaintableLayer& DirtLayer() { return *level->MatCC->object().GetComponent<PaintableLayer>(); }
};

// ---------------------------------------------------------------------------------------------
// The path choice

struct ChoiceCase {
    const char* name;
    std::optional<int> stored;
    bool circular;
    float speed;
};

class FoamPathChoice : public FoamPath, public ::testing::WithParamInterface<ChoiceCase> {};

// One path is shown and the follower runs that one, also for a value no build writes.
TEST_P(FoamPathChoice, ShowsOnePathAndFollowsIt) {
    const ChoiceCase& c = GetParam();
    Boot(c.stored);
    const bool straightShown = level->pathTrackLinear->object().activeInHierarchy();
    const bool circularShown = level->pathTrackCircular->object().activeInHierarchy();
    EXPECT_NE(straightShown, circularShown);
    EXPECT_EQ(circularShown, c.circular);
    PathTrack* shown = c.circular ? &*level->pathTrackCircular : &*level->pathTrackLinear;
    EXPECT_EQ(&*Follower().pathTrack, shown);
    EXPECT_EQ(Follower().speed, c.speed);

    // Held, the bar is on the shown path and moves along it at its speed.
    Press();
    Frames(30);
    // Enabled in the press frame, it may first move in the next one.
    EXPECT_NEAR(Follower().distanceTravelled, c.speed * 29.5f / 60.0f, c.speed / 100.0f);
    EXPECT_TRUE(Near(
        Pipe().position(),
        shown->GetPointAtDistance(Follower().distanceTravelled, Follower().endOfPathInstruction),
        0.05f));
}

INSTANTIATE_TEST_SUITE_P(, FoamPathChoice,
                         ::testing::Values(ChoiceCase{"firstPlayStraight", std::nullopt, false, 10},
                                           ChoiceCase{"zeroStraight", 0, false, 10},
                                           ChoiceCase{"oneCircular", 1, true, 4},
                                           ChoiceCase{"unknownReadsStraight", 7, false, 10},
                                           ChoiceCase{"negativeReadsStraight", -1, false, 10}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The bar, held and let go

TEST_F(FoamPath, TheBarWashesOnlyWhileHeldAndParksOnRelease) {
    Boot();
    Seconds(1.5);
    const float before = Dirt();
    ASSERT_GT(before, 0.6f);
    // At rest nothing paints: the jets are hidden.
    EXPECT_FALSE(level->HitBw->activeInHierarchy());
    EXPECT_TRUE(Near(Pipe().position(), kPipeRest));
    EXPECT_FALSE(level->PaintObj->activeInHierarchy());

    Press();
    Frames(1);
    EXPECT_TRUE(level->HitBw->activeInHierarchy());
    EXPECT_TRUE(level->PaintObj->activeInHierarchy());
    EXPECT_EQ(Plays("cleanSfx"), 1);
    EXPECT_EQ(Plays("bubblesSfx"), 1);
    Seconds(3);
    EXPECT_NEAR(FieldOfView(), 60, 1e-3f);
    EXPECT_LT(Dirt(), before);
    EXPECT_GT(Haptics("soft"), 0);

    Release();
    Frames(1);
    EXPECT_FALSE(level->HitBw->activeInHierarchy());
    EXPECT_FALSE(Follower().enabled());
    const float travelled = Follower().distanceTravelled;
    Seconds(0.6);
    EXPECT_TRUE(Near(Pipe().position(), kPipeRest));
    EXPECT_NEAR(FieldOfView(), 65, 1e-3f);
    EXPECT_TRUE(level->PaintObj->activeInHierarchy());
    // Parked, the mat keeps its dirt and the follower keeps its place on the path.
    const float parked = Dirt();
    Seconds(1);
    EXPECT_EQ(Dirt(), parked);
    EXPECT_EQ(Follower().distanceTravelled, travelled);
    const int soft = Haptics("soft");
    Seconds(0.5);
    EXPECT_EQ(Haptics("soft"), soft);
}

// A press that lands on a button is the button's: the bar stays parked.
TEST_F(FoamPath, APressOnTheUiDoesNotStartTheBar) {
    Boot();
    Seconds(1.2);
    input().PointerDown(ButtonPoint("Skip"));
    Frames(20);
    EXPECT_FALSE(level->HitBw->activeInHierarchy());
    EXPECT_FALSE(Follower().enabled());
    EXPECT_EQ(Plays("cleanSfx"), 0);
    EXPECT_EQ(Haptics("soft"), 0);
    input().PointerUp(ButtonPoint("Skip"));
    Frames(1);
}

// A press and its release in one frame run both, press first: the bar ends parked.
TEST_F(FoamPath, APressShorterThanAFrameEndsParked) {
    Boot();
    Press();
    Release();
    Frames(1);
    EXPECT_EQ(Plays("cleanSfx"), 1);
    EXPECT_FALSE(level->HitBw->activeInHierarchy());
    EXPECT_FALSE(Follower().enabled());
}

// Each path alone sweeps the whole mat: held long enough, either one ends the level, and the
// bar never stops at a path's end while held.
struct SweepCase {
    const char* name;
    int stored;
};

class FoamPathSweep : public FoamPath, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(FoamPathSweep, EachPathAloneWashesTheMatClean) {
    Boot(GetParam().stored);
    Press();
    Vec3 last = Pipe().position();
    double held = 0;
    while (level->sceneCount() == 0 && held < 30) {
        Seconds(0.5);
        held += 0.5;
        EXPECT_FALSE(Near(Pipe().position(), last, 1e-3f)) << "the bar stopped at " << held << " s";
        last = Pipe().position();
    }
    EXPECT_EQ(level->sceneCount(), 1) << "dirt left " << Dirt();
    Release();
    Seconds(9);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, FoamPathSweep,
                         ::testing::Values(SweepCase{"straight", 0}, SweepCase{"circular", 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The end test and the end sequence

TEST_F(FoamPath, DirtGoneInTheFirstSecondEndsOnlyOncePaintingCounts) {
    Boot();
    test::FillAlpha(DirtLayer(), 0);
    Frames(2);
    ASSERT_EQ(Dirt(), 0);
    while (!level->paintEnabled()) {
        EXPECT_EQ(level->sceneCount(), 0);
        Frames(1);
    }
    // The enabler runs after the frame's test: the end fires in the next frame.
    Frames(1);
    EXPECT_EQ(level->sceneCount(), 1);
    EXPECT_EQ(Plays("Pre_EndSfx"), 1);
    EXPECT_FALSE(level->Pipe->activeInHierarchy());
}

TEST_F(FoamPath, TheEndWidensTheViewRevealsAndHandsOffOnTime) {
    Boot();
    Seconds(1.2);
    test::FillAlpha(DirtLayer(), 1, 0.3f);
    Frames(2);
    ASSERT_EQ(level->sceneCount(), 1);
    EXPECT_EQ(Stored(), 0);
    ScaledSeconds(0.3);
    EXPECT_NEAR(level->fill->fillAmount(), 1, 1e-4f);

    ScaledSeconds(1.8);  // 2.1 s after the task
    EXPECT_FALSE(level->MatCC->object().activeInHierarchy());
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(Plays("EndShineSfx"), 0);
    ScaledSeconds(1);  // 3.1 s: widened, the shine plays
    EXPECT_NEAR(FieldOfView(), 70, 1e-3f);
    EXPECT_EQ(Plays("EndShineSfx"), 1);
    EXPECT_FALSE(level->levelpanel->activeInHierarchy());
    EXPECT_FALSE(level->reveal.BeforeAfterCanvas->activeInHierarchy());
    ScaledSeconds(1);  // 4.1 s: the reveal has begun
    EXPECT_TRUE(level->reveal.BeforeAfterCanvas->activeInHierarchy());
    ScaledSeconds(0.6);
    EXPECT_TRUE(Near(level->reveal.HalfDirtyMesh->transform().localPosition(),
                     {-3.0700073f, 5.7700195f, 6.800002f}));
    EXPECT_EQ(Plays("InterfaceSFx"), 1);
    EXPECT_EQ(Plays("Woosh"), 1);
    EXPECT_EQ(Of("handoff").size(), 0u);
    ScaledSeconds(3.5);  // 8.2 s
    EXPECT_EQ(Of("handoff").size(), 1u);
    EXPECT_EQ(Stored(), 1);
}

// Let go after the end has begun: the bar is parked and the vibration stopped, the view left alone.
TEST_F(FoamPath, AReleaseAfterTheEndParksTheBarAndLeavesTheView) {
    Boot();
    Seconds(1.2);
    Press();
    Frames(10);
    test::FillAlpha(DirtLayer(), 0);
    Frames(2);
    ASSERT_EQ(level->sceneCount(), 1);
    const int stops = Count("haptic", {{"request", "stop"}});
    Seconds(0.5);
    const float view = FieldOfView();
    Release();
    Frames(1);
    EXPECT_FALSE(Follower().enabled());
    EXPECT_GT(Count("haptic", {{"request", "stop"}}), stops);
    Seconds(0.6);
    EXPECT_TRUE(Near(Pipe().localPosition(), kPipeRest));
    EXPECT_EQ(FieldOfView(), view);
    // A press now does nothing.
    Press();
    Frames(5);
    EXPECT_FALSE(level->HitBw->activeInHierarchy());
    Release();
    Frames(1);
}

// ---------------------------------------------------------------------------------------------
// The bot, in plays in a row

class FoamPathBot : public ::testing::TestWithParam<float> {};

// Two plays on one saved file: the first runs the straight path, the second the circular one,
// and the choice flips back and forth, once per play.
TEST_P(FoamPathBot, TwoPlaysInARowAlternateThePath) {
    namespace fs = std::filesystem;
    // A folder of its own: the save's folder is locked by whichever game uses it.
    const fs::path dir =
        fs::temp_directory_path() / ("sudsy-foam-path-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path prefs = dir / "prefs.json";
    for (int play = 0; play < 2; ++play) {
        const LevelRun run =
            PlayLevel({.scene = kScene, .dt = GetParam(), .prefs = prefs.string()});
        ASSERT_TRUE(HandedOffOnce(run));
        // The value read on creation is logged first.
        EXPECT_TRUE(run.Logged(play == 0 ? "0" : "1"));
        Prefs saved(prefs.string());
        EXPECT_EQ(saved.GetInt("PathSwapper"), play == 0 ? 1 : 0) << "after play " << play;
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(, FoamPathBot, ::testing::Values(1.0f / 30, 1.0f / 60, 1.0f / 144));

}  // namespace
}  // namespace sudsy::test
