// The room vacuum level: the end test on the floor's dust and the collected toys, the bar that
// stays short of full until then, collecting each toy once, the intro and its presses, the
// camera's follow, and the bot's playthrough.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "levels/appliance/RoomCleaningScript.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "tests/support/level_run.h"
#include "tests/support/level_test.h"

namespace sudsy::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kScene = "Room Vacuum";

class RoomVacuum : public test::LevelTest<RoomCleaningScript> {
protected:
    void Boot() { LevelTest::Boot(kScene, {.dt = kDt}); }

    std::vector<Object*> Toys() {
        std::vector<Object*> out;
        for (Collider* c : engine().FindObjectsOfType<Collider>())
            if (c->object().name == "SmallObjects") out.push_back(&c->object());
        return out;
    }
    // Hands toys to the vacuum's trigger, as the physics step would, until `n` are in (the
    // vacuum starts over a few).
    void Collect(int n) {
        for (Object* toy : Toys()) {
            if (level->HitCount >= n) break;
            if (toy->tag == "Player") continue;
            level->OnTriggerEnter(*toy->GetComponent<Collider>());
        }
        ASSERT_EQ(level->HitCount, n);
    }
    PaintableLayer& Dust() { return *engine().Find("DustFloor")->GetComponent<PaintableLayer>(); }
    float Bar() { return level->fill->fillAmount(); }
};

// The level ends on a clean floor (below 0.002) with 28 toys or more, from 3 s on, once.
struct EndCase {
    const char* name;
    int toys;
    float dirtLeft;  // share of the dust layer left
    double at;       // seconds after load
    bool ends;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RoomVacuumEnd : public RoomVacuum, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoomVacuumEnd, TheLevelEndsOnACleanFloorAndTwentyEightToysOnce) {
    const EndCase& c = GetParam();
    Boot();
    Seconds(1.2);
    Collect(c.toys);
    test::FillAlpha(Dust(), 0);
    if (c.dirtLeft > 0) test::FillAlpha(Dust(), 1, c.dirtLeft);
    Seconds(c.at - 1.2);
    EXPECT_EQ(level->updateController, c.ends);
    Seconds(1.1);
    if (c.ends) {
        EXPECT_FLOAT_EQ(Bar(), 1);
        EXPECT_EQ(Plays("VacOff"), 1);
        EXPECT_EQ(engine().Find("Main Camera")->GetComponent<PositionConstraint>(), nullptr);
        Seconds(11);
        EXPECT_EQ(Of("handoff").size(), 1u);
    } else if (c.at >= 3) {
        EXPECT_LT(Bar(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Readings, RoomVacuumEnd,
                         ::testing::Values(EndCase{"cleanAndTwentyEight", 28, 0, 3.2, true},
                                           EndCase{"cleanAndAllThirtyTwo", 32, 0, 3.2, true},
                                           EndCase{"cleanButTwentySeven", 27, 0, 3.2, false},
                                           EndCase{"twentyEightButDusty", 28, 0.01f, 3.2, false},
                                           EndCase{"notBeforeThreeSeconds", 28, 0, 2.8, false}),
                         [](const ::testing::TestParamInfo<EndCase>& p) {
                             return std::string(p.param.name);
                         });

// All 32 steps while the floor is dusty leave the bar short of full: a full bar with no end
// would tell the player they are done.
TEST_F(RoomVacuum, ThirtyTwoToysOnADustyFloorStopShortOfAFullBar) {
    Boot();
    Seconds(1.2);
    Collect(32);
    Seconds(1);
    EXPECT_EQ(level->HitCount, 32);
    EXPECT_GT(Bar(), 0.9f);
    EXPECT_LT(Bar(), 1);
    EXPECT_FALSE(level->updateController);
}

// A toy is counted once, even if the trigger reports it again in the same frame; its tag
// changes and its collider goes off at once; it lands in a bin slot.
TEST_F(RoomVacuum, EachToyIsCollectedOnceIntoTheBin) {
    Boot();
    Frames(2);
    const int before = level->HitCount;
    const int haptics = Haptics("soft");
    Object* toy = nullptr;
    for (Object* t : Toys())
        if (t->tag != "Player") toy = t;
    ASSERT_NE(toy, nullptr);
    Collider& collider = *toy->GetComponent<Collider>();
    level->OnTriggerEnter(collider);
    level->OnTriggerEnter(collider);
    EXPECT_EQ(level->HitCount, before + 1);
    EXPECT_EQ(toy->tag, "Player");
    EXPECT_FALSE(collider.enabled());
    EXPECT_EQ(Haptics("soft"), haptics + 1);
    Seconds(1.5);
    EXPECT_EQ(toy->transform().parent(), &level->transform());
    EXPECT_NEAR(toy->transform().localScale().x, 0.6f, 1e-3);
}

// An empty bin list is one log line; the toys still count.
TEST_F(RoomVacuum, AnEmptyBinListIsOneLogLine) {
    Boot();
    level->ALlPositions.clear();
    Collect(2);
    Frames(2);
    EXPECT_EQ(level->HitCount, 2);
    EXPECT_TRUE(Logged("ALlPositions is empty"));
}

// Presses during the 1 s intro do nothing; after it a press runs the vacuum and a release stops
// it; a press on a button does not start it.
TEST_F(RoomVacuum, PressesRunTheVacuumOnlyAfterTheIntroAndOffTheButtons) {
    Boot();
    const Vec3 v = Camera::main()->WorldToScreenPoint(level->transform().position());
    const Vec2 mid{v.x, v.y};
    input().PointerDown(mid);
    Frames(3);
    EXPECT_FALSE(level->Green->activeSelf());
    EXPECT_FALSE(level->Red->activeSelf());
    Seconds(1);
    input().PointerUp(mid);
    Frames(1);
    EXPECT_TRUE(level->Red->activeSelf());
    EXPECT_FALSE(level->Green->activeSelf());
    input().PointerDown(mid);
    Frames(1);
    EXPECT_TRUE(level->Green->activeSelf());
    EXPECT_TRUE(level->Dust->activeSelf());
    EXPECT_TRUE(level->object().GetComponent<AudioSource>()->isPlaying());
    input().PointerUp(mid);
    Frames(1);
    EXPECT_FALSE(level->object().GetComponent<AudioSource>()->isPlaying());
    const Vec2 button = ButtonPoint("GalleryButton");
    input().PointerDown(button);
    Frames(1);
    EXPECT_FALSE(level->Green->activeSelf());
    // Sliding off the button onto the floor still does not drive the vacuum.
    const Vec3 before = level->transform().position();
    for (int k = 1; k <= 30; ++k) {
        input().PointerMove(button + (mid - button) * (static_cast<float>(k) / 30));
        Frames(1);
    }
    EXPECT_LT(glm::length(level->transform().position() - before), 1e-4f);
    input().PointerUp(mid);
    Frames(1);
}

// The vacuum stays under the finger on the floor, so a player who only scrubs the screen from
// top to bottom reaches the far wall as well as the near one, and finishes the room.
TEST_F(RoomVacuum, ScrubbingTheWholeScreenFinishesTheLevel) {
    Boot();
    Seconds(3.1);
    for (int k = 0; k < 4 && level->DustController; ++k) ScrubScreen(10);
    EXPECT_FALSE(level->DustController)
        << "dust left " << level->CCRoom->alphaRatio() << ", toys " << level->HitCount;
    Seconds(12);
    EXPECT_EQ(Of("handoff").size(), 1u);
}

// The camera lands on its play view and does not jump when the follow wakes.
TEST_F(RoomVacuum, TheCameraDoesNotJumpWhenTheFollowWakes) {
    Boot();
    Seconds(1.05);
    const Vec3 at = Camera::main()->transform().position();
    EXPECT_NEAR(at.y, 13, 0.05f);
    EXPECT_NEAR(at.z, 14, 0.05f);
    EXPECT_FALSE(level->updateController);
}

TEST(RoomVacuumPlaythrough, TheBotPlaysToExactlyOneHandOff) {
    LevelRunOptions options;
    options.scene = kScene;
    const LevelRun run = PlayLevel(options);
    ASSERT_TRUE(HandedOffOnce(run));
}

}  // namespace
}  // namespace sudsy::test
