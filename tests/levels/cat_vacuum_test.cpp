// The cat level: the two turns and the end on the coat's counter, the nozzle riding the coat
// under the held pointer, the zoom, the brush that works only while held, and the bot's
// playthrough.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "levels/household/CatCleaningScript.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kScene = "Cat Vacuum";

class CatVacuum : public test::LevelTest<CatCleaningScript> {
protected:
    void Boot() { LevelTest::Boot(kScene, {.dt = kDt}); }
    PaintableLayer& Coat() { return *level->DirtyCat->GetComponent<PaintableLayer>(); }
    // Leaves `share` of the coat dusty and runs frames until the counter has read it.
    void LeaveDust(float share) {
        test::FillAlpha(Coat(), 0);
        if (share > 0) test::FillAlpha(Coat(), 1, share);
        for (int k = 0; k < 600 && std::abs(level->CatCC->alphaRatio() - share) > 0.05f; ++k)
            Frames(1);
        ASSERT_NEAR(level->CatCC->alphaRatio(), share, 0.05f);
        // The level reads the counter before it counts in a frame.
        Frames(1);
    }
    float Yaw() {
        const float y = level->DirtyCat->transform().localEulerAngles().y;
        return std::fmod(y + 720.0f, 360.0f);
    }
    Vec2 ScreenOf(Vec3 world) {
        const Vec3 p = Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    Vec3 CatCentre() { return level->DirtyCat->transform().position(); }
    float FieldOfView() { return Camera::main()->fieldOfView; }
};

// The tests run in order within a frame, each seeing the stage the one before set.
TEST_F(CatVacuum, TheCoatsCountTurnsTheCatAndEndsTheLevel) {
    struct Case {
        float dust;
        int rotCount;
        bool complete;
    };
    const Case cases[] = {
        {0.9f, 1, false}, {0.75f, 2, false}, {0.7f, 2, false}, {0.6f, 3, false}, {0.5f, 3, true},
    };
    Boot();
    Seconds(1.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dust);
        LeaveDust(c.dust);
        EXPECT_EQ(level->RotCount, c.rotCount);
        EXPECT_EQ(level->SceneCompleteController, c.complete);
        EXPECT_EQ(level->DirtyCat->GetComponent<Renderer>()->enabled(), !c.complete);
    }
}

TEST_F(CatVacuum, NothingCountsInTheFirstSecondNorBeforeTheFirstCount) {
    Boot();
    // A freshly loaded counter reads 0 until it has counted: that is no clean cat.
    Frames(1);
    EXPECT_EQ(level->RotCount, 1);
    test::FillAlpha(Coat(), 0);
    test::FillAlpha(Coat(), 1, 0.1f);
    Seconds(0.9);
    EXPECT_EQ(level->RotCount, 1);
    EXPECT_FALSE(level->SceneCompleteController);
    Seconds(2);
    EXPECT_TRUE(level->SceneCompleteController);
}

TEST_F(CatVacuum, TheSecondTurnGoesOn105DegreesInTheSameDirection) {
    Boot();
    Seconds(1.1);
    LeaveDust(0.75f);
    Seconds(1.1);
    EXPECT_NEAR(Yaw(), 275, 0.5);
    LeaveDust(0.6f);
    Frames(30);
    EXPECT_NEAR(Yaw(), 275 + 52.5, 3);
    Seconds(1);
    EXPECT_NEAR(Yaw(), 20, 0.5);
    // The clean cat is a child of the coat and turns with it.
    const Vec3 clean = level->CleanCat->transform().eulerAngles();
    const Vec3 dirty = level->DirtyCat->transform().eulerAngles();
    EXPECT_NEAR(clean.y, dirty.y, 0.5);
}

TEST_F(CatVacuum, BothTurnsAndTheEndCanComeInOneFrame) {
    Boot();
    Seconds(1.1);
    LeaveDust(0.3f);
    EXPECT_EQ(level->RotCount, 3);
    EXPECT_TRUE(level->SceneCompleteController);
    Seconds(9);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

// The nozzle's own collider is on the layer rays ignore, so a press through it still meets the
// coat; the brush under it works only while held.
TEST_F(CatVacuum, TheNozzleRidesTheCoatWhileHeldAndItsBrushOnlyThen) {
    Boot();
    Seconds(1.1);
    Object& nozzle = level->object();
    Object& brush = *level->HitBetweenPaint;
    const Vec2 centre = ScreenOf(CatCentre());
    input().PointerDown(centre);
    Seconds(1.1);
    const Vec3 at = nozzle.transform().position();
    EXPECT_LT(length(at - CatCentre()), 2.8f);
    EXPECT_TRUE(brush.activeSelf());
    EXPECT_NEAR(FieldOfView(), CatCleaningScript::kZoomedIn, 0.01);
    // Over the floor beside the cat the nozzle stays, the zoom and the brush go on.
    input().PointerMove({5, 5});
    Seconds(0.5);
    EXPECT_LT(length(nozzle.transform().position() - at), 0.01f);
    EXPECT_TRUE(brush.activeSelf());
    input().PointerUp({5, 5});
    Frames(1);
    EXPECT_FALSE(brush.activeSelf());
    Seconds(1.1);
    EXPECT_NEAR(FieldOfView(), CatCleaningScript::kZoomedOut, 0.01);
    EXPECT_EQ(Plays("VacONSfx"), 1);
}

// The dust starts only in a frame that moves on both axes, and stops only on release.
TEST_F(CatVacuum, TheDustNeedsMovementOnBothAxes) {
    Boot();
    Seconds(1.1);
    ParticleSystem& dust = *level->dustVfx;
    const Vec2 centre = ScreenOf(CatCentre());
    input().PointerDown(centre);
    Frames(3);
    EXPECT_FALSE(dust.isPlaying());
    input().PointerMove(centre + Vec2(20, 0));
    Frames(1);
    EXPECT_FALSE(dust.isPlaying());
    input().PointerMove(centre + Vec2(40, 20));
    Frames(1);
    EXPECT_TRUE(dust.isPlaying());
    Frames(10);
    EXPECT_TRUE(dust.isPlaying());
    input().PointerUp(input().mousePosition());
    Frames(1);
    EXPECT_FALSE(dust.isPlaying());
}

TEST_F(CatVacuum, APressOnAButtonDoesNotStartTheVacuum) {
    Boot();
    Seconds(1.1);
    const Vec2 skip = ButtonPoint("Skip");
    input().PointerDown(skip);
    Seconds(0.3);
    input().PointerUp(skip);
    Frames(1);
    EXPECT_EQ(Plays("VacONSfx"), 0);
    EXPECT_FALSE(level->HitBetweenPaint->activeSelf());
}

TEST_F(CatVacuum, AfterTheTaskHoldingNoLongerMovesTheNozzle) {
    Boot();
    Seconds(1.1);
    LeaveDust(0.3f);
    ASSERT_TRUE(level->SceneCompleteController);
    // Its visible part is hidden.
    EXPECT_FALSE(level->transform().GetChild(0)->object().activeSelf());
    const Vec3 at = level->object().transform().position();
    input().PointerDown(ScreenOf(CatCentre()));
    Seconds(0.5);
    EXPECT_LT(length(level->object().transform().position() - at), 0.01f);
    input().PointerUp(input().mousePosition());
    Frames(1);
    EXPECT_EQ(Plays("VacONSfx"), 1);
}

TEST_F(CatVacuum, ScrubbingTheWholeScreenFinishesTheLevel) {
    Boot();
    Seconds(1.1);
    for (int k = 0; k < 4 && !level->SceneCompleteController; ++k) ScrubScreen(8);
    ASSERT_TRUE(level->SceneCompleteController) << level->CatCC->alphaRatio();
    Seconds(9);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST(CatVacuumPlaythrough, TheBotPlaysToExactlyOneHandOff) {
    LevelRunOptions options;
    options.scene = kScene;
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
}

}  // namespace
}  // namespace sudsy::test
