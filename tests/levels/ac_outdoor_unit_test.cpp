// The AC outdoor unit level: what the spray's hits do (fan, dust, anything else), the end that
// starts once on the 33rd dust piece (also without a renderer on the emitter), the gun's drag
// box on screen, the gallery guard, and the bot's playthrough at several frame rates.
#include <gtest/gtest.h>

#include <string>

#include "flow/level_complete.h"
#include "levels/vehicle/AcOuterCleaningController.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"
#include "tools/clamps.h"

namespace sudsy {
namespace {

constexpr const char* kScene = "AC Outdoor Unit";

class AcOutdoorUnit : public test::LevelTest<AcOuterCleaningController> {
protected:
    void BootLevel() { Boot(kScene, {.dt = 1.0f / 60}); }

    Object& Named(const std::string& path) {
        Object* o = engine().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    Object& Dust(int k) { return Named("Unit/DustPieces/Dust" + std::to_string(k)); }
    // The spray reaching dust pieces first to last, one a frame.
    void Hit(int first, int last) {
        for (int k = first; k <= last; ++k) {
            level->OnParticleCollision(Dust(k));
            Frames(1);
        }
    }
    float Fill() const { return level->fill->fillAmount(); }
};

TEST_F(AcOutdoorUnit, OnlyDustCountsAndOnlyTheFanSpins) {
    BootLevel();
    struct Case {
        const char* object;
        int count;  // so far
        bool spins;
    };
    const Case cases[] = {
        {"Unit/Back", 0, false},
        {"Unit/DustPieces/Dust1", 1, false},
        {"Unit/fan", 1, true},
    };
    for (const Case& c : cases) {
        level->OnParticleCollision(Named(c.object));
        Frames(3);
        EXPECT_EQ(level->dustCount(), c.count) << c.object;
        const float spin = glm::length(level->fan->GetComponent<Rigidbody>()->angularVelocity());
        EXPECT_EQ(spin > 0, c.spins) << c.object;
    }
    Seconds(0.3);
    // A taken piece is gone.
    EXPECT_EQ(engine().Find("Unit/DustPieces/Dust1"), nullptr);
    EXPECT_NEAR(Fill(), 0.030303031f, 1e-5f);
}

TEST_F(AcOutdoorUnit, The33rdPieceStartsTheEndOnceAndTheBarEndsFull) {
    BootLevel();
    Hit(1, 32);
    EXPECT_FALSE(level->isGameOver);
    // A second piece of the same frame also counts; the end starts on reaching 33.
    Object& extra = engine().Instantiate(Dust(33));
    level->OnParticleCollision(Dust(33));
    level->OnParticleCollision(extra);
    Frames(1);
    EXPECT_EQ(level->dustCount(), 34);
    EXPECT_TRUE(level->isGameOver);
    EXPECT_FALSE(level->object().GetComponent<ParticleSystemRenderer>()->enabled());
    // The end camera is the main camera from here on.
    EXPECT_EQ(&Camera::main()->object(), level->cam2.get());
    EXPECT_FALSE(level->cam1->activeSelf());
    Seconds(0.5);
    EXPECT_FLOAT_EQ(Fill(), 1);
    // After the gun (2 s) and the end camera (2 s) the door shows open and visibly swings shut.
    Seconds(3.6);
    EXPECT_TRUE(level->door->activeSelf());
    const float open = level->door->transform().localEulerAngles().y;
    Seconds(2.1);
    const float shut = level->door->transform().localEulerAngles().y;
    EXPECT_GT(std::abs(std::remainder(open - shut, 360.0f)), 60) << open << " to " << shut;
    EXPECT_NEAR(std::remainder(shut, 360.0f), 0, 0.5f);
    Seconds(12);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST_F(AcOutdoorUnit, AnEmitterWithoutARendererStillEnds) {
    BootLevel();
    engine().Destroy(level->object().GetComponent<ParticleSystemRenderer>());
    Frames(1);
    Hit(1, 33);
    EXPECT_TRUE(level->isGameOver);
    Seconds(20);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

TEST_F(AcOutdoorUnit, GalleryOpenIgnoresHits) {
    BootLevel();
    OpenGallery();
    ASSERT_TRUE(GalleryOpen());
    level->OnParticleCollision(Dust(1));
    level->OnParticleCollision(Named("Unit/fan"));
    Frames(2);
    EXPECT_EQ(level->dustCount(), 0);
    EXPECT_NE(engine().Find("Unit/DustPieces/Dust1"), nullptr);
}

TEST_F(AcOutdoorUnit, TheGunStaysOnScreenWithinItsDragBoxAndEveryPieceIsInReach) {
    BootLevel();
    const Vec2 screen = input().screenSize();
    const auto& box = *Named("GunRig").GetComponent<LocalPosClamp>();
    const Vec3 zoomed(0, 0, 3 - level->cam1->transform().localPosition().z);
    for (Vec3 view : {Vec3(0), zoomed}) {
        for (int i = 0; i < 4; ++i) {
            const Vec3 corner((i & 1) ? box.maxX : box.minX, (i & 2) ? box.maxY : box.minY,
                              box.minZ);
            const Vec3 p = Camera::main()->WorldToScreenPoint(corner - view);
            EXPECT_GT(p.x, screen.x * 0.04f) << i;
            EXPECT_LT(p.x, screen.x * 0.96f) << i;
            EXPECT_GT(p.y, screen.y * 0.12f) << i;
            EXPECT_LT(p.y, screen.y * 0.72f) << i;
        }
    }
    // Straight ahead of the nozzle from some place in the box, within the spray's spread.
    for (int k = 1; k <= AcOuterCleaningController::kDustPieces; ++k) {
        const Vec3 d = Dust(k).transform().position();
        EXPECT_GE(d.x, box.minX - 0.3f) << k;
        EXPECT_LE(d.x, box.maxX + 0.3f) << k;
        EXPECT_GE(d.y, box.minY - 0.3f) << k;
        EXPECT_LE(d.y, box.maxY + 0.3f) << k;
    }
}

// A press zooms the camera in and starts the suction, a release sends the camera back to rest;
// a press that lands on a button does neither, nor does the gun follow it off the button.
TEST_F(AcOutdoorUnit, APressZoomsAndSucksUnlessItLandsOnAButton) {
    BootLevel();
    const Vec3 rest = level->cam1->transform().localPosition();
    const Vec2 middle = input().screenSize() * 0.5f;
    input().PointerDown(middle);
    Seconds(0.3);
    EXPECT_NEAR(level->cam1->transform().localPosition().z, 3, 1e-3f);
    EXPECT_TRUE(level->vaccumsound->isPlaying());
    input().PointerUp(middle);
    Seconds(0.3);
    EXPECT_NEAR(glm::length(level->cam1->transform().localPosition() - rest), 0, 1e-3f);
    EXPECT_FALSE(level->vaccumsound->isPlaying());

    const Vec2 button = ButtonPoint("GalleryButton");
    const Vec3 gun = Named("GunRig").transform().position();
    input().PointerDown(button);
    Seconds(0.3);
    EXPECT_FALSE(level->vaccumsound->isPlaying());
    EXPECT_NEAR(glm::length(level->cam1->transform().localPosition() - rest), 0, 1e-3f);
    for (int k = 1; k <= 20; ++k) {
        input().PointerMove(button + (middle - button) * (static_cast<float>(k) / 20));
        Frames(1);
    }
    EXPECT_LT(glm::length(Named("GunRig").transform().position() - gun), 1e-4f);
    input().PointerUp(middle);
    Frames(1);
    EXPECT_EQ(Plays("Vacuum"), 1);
}

class AcOutdoorUnitAtFrameRate : public ::testing::TestWithParam<float> {};

INSTANTIATE_TEST_SUITE_P(FrameTimes, AcOutdoorUnitAtFrameRate,
                         ::testing::Values(1.0f / 30, 1.0f / 60, 1.0f / 144));

TEST_P(AcOutdoorUnitAtFrameRate, TheBotPlaysThroughToTheLevelCompleteScreen) {
    test::LevelRunOptions options;
    options.scene = kScene;
    options.dt = GetParam();
    const test::LevelRun run = test::PlayLevel(options);
    ASSERT_TRUE(test::HandedOffOnce(run));
    EXPECT_LT(run.handoffSceneTime, 40);
    test::ExpectNoHandlerErrors(run.trace);
}

}  // namespace
}  // namespace sudsy
