// Sponge and drag tools: pointer following, the box-bound drag and the scrubbing feedback.
#include <vector>

#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace sudsy::test {
namespace {

// A wall across the view at z 10: the pointer's ray through the centre meets it at (0, 0, 9.5).
class DragToolTest : public ToolTest {
protected:
    // The wall is 1 thick, so its near face is at z 10 - 0.5 = 9.5. The tool starts off the
    // central ray, so movement towards the hit point shows on all three axes.
    DragToolTest() : tool(engine.CreateObject("tool")) {
        Box("wall", {0, 0, 10}, {40, 40, 1});
        tool.transform().SetPosition({2, 2, 0});
    }
    Object& tool;
};

// The share is speed times scaled frame time, capped at 1. With 1/60 second frames, speed 30 gives
// 0.5, and a time scale of 0.3 lowers that to 0.15. Speed 600 would give 10 and is capped, so the
// tool lands on the hit point without overshooting.
TEST_F(DragToolTest, DragSlidesTheShareSpeedTimesFrameTimeTowardsTheHitPoint) {
    const Vec3 hit{0, 0, 9.5f};
    const Vec3 start{2, 2, 0};
    struct Case {
        const char* what;
        float speed;
        float timeScale;
        bool held;
        bool overWall;
        float share;  // of the way covered in one frame
    } const cases[] = {
        {"a fraction of the way", 30, 1, true, true, 0.5f},
        {"a lowered time scale slows it by the same factor", 30, 0.3f, true, true, 0.15f},
        {"speed times frame time of 1 or more jumps onto the hit point", 600, 1, true, true, 1},
        {"speed 0 never moves", 0, 1, true, true, 0},
        {"not held: still", 600, 1, false, true, 0},
        {"held over empty space: still", 600, 1, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tool.transform().SetPosition(start);
        // Each case adds a fresh Drag and destroys it at the end, so no state of an earlier press
        // carries over.
        auto& drag = tool.AddComponent<Drag>();
        drag.speed = c.speed;
        engine.time.timeScale = c.timeScale;
        const Vec2 at = c.overWall ? kCentre : Vec2(500, 1990);
        // Moving the pointer alone might still hit the large wall, so the camera is turned away
        // too.
        if (!c.overWall) camera.transform().SetEulerAngles({-80, 0, 0});  // looking up, at nothing
        if (c.held)
            Press(at);
        else
            MoveTo(at);
        Frames(1);
        // For the first row this expects (1, 1, 4.75), halfway from (2, 2, 0) to (0, 0, 9.5).
        ExpectVec(tool.transform().localPosition(), start + (hit - start) * c.share);
        if (c.held) Release(at);
        Frames(1);
        engine.Destroy(&drag);
        // The camera and the time scale are shared by all rows and must be restored before the
        // next one.
        camera.transform().SetEulerAngles({0, 0, 0});
        engine.time.timeScale = 1;
        Frames(1);
    }
}

// Within a frame the clamp acts before the drag writes, so z 9.5 survives one frame although the
// limit is 3. The pointer is released before the second frame, so Drag does not write again and
// the clamped value stays.
TEST_F(DragToolTest, APositionWrittenByDragIsClampedOnlyInTheNextFrame) {
    auto& clamp = tool.AddComponent<LocalPosClamp>();
    clamp.minX = clamp.minY = clamp.minZ = -1;
    clamp.maxX = clamp.maxY = clamp.maxZ = 3;
    auto& drag = tool.AddComponent<Drag>();
    drag.speed = 1000;
    drag.l = &clamp;
    Press();
    Frames(1);
    ExpectVec(tool.transform().localPosition(), {0, 0, 9.5f});
    Release();
    Frames(1);
    ExpectVec(tool.transform().localPosition(), {0, 0, 3});
}

// The pointer is never pressed here, so the logged message shows that the camera is looked up
// before the press is checked.
TEST_F(DragToolTest, DragNeedsAMainCameraEvenWhileThePointerIsUp) {
    tool.AddComponent<Drag>().speed = 10;
    camera.tag = "Untagged";
    Frames(1);
    EXPECT_TRUE(log.Contains("Camera.main"));
    log.Clear();
}

// A long sponge 5 ahead of the camera, under the centre of the screen, inside a box.
class SpongeDragTest : public ToolTest {
protected:
    // The controller is created on the sponge and so relies on sponge being declared first. The
    // box spans -1 to 1 in x and y, and 4 to 6 in z, around the start position.
    SpongeDragTest()
        : sponge(Box("sponge", {0, 0, 5}, {8, 1, 1})),
          controller(sponge.AddComponent<SpongeDragController>()),
          rub(Sound("rub")) {
        controller.xmin = -1, controller.xmax = 1;
        controller.ymin = -1, controller.ymax = 1;
        controller.zmin = 4, controller.zmax = 6;
        controller.spongesound = &rub;
    }
    // Presses on the sponge, then moves the pointer through `path` (pixels from the centre), one
    // point per frame.
    void DragThrough(const std::vector<Vec2>& path) {
        // The press gets a frame of its own, so the drag starts from the centre before the first
        // offset applies. The button is still down on return, and the caller has to release it.
        Press();
        Frames(1);
        for (Vec2 offset : path) {
            MoveTo(kCentre + offset);
            Frames(1);
        }
    }
    Vec3 at() const { return sponge.transform().position(); }

    Object& sponge;
    SpongeDragController& controller;
    AudioSource& rub;
};

TEST_F(SpongeDragTest, ThePointersScreenMotionMovesTheSpongeInsideItsBox) {
    struct Case {
        const char* what;
        Vec3 start;
        std::vector<Vec2> path;
        Vec3 expected;
    } const cases[] = {
        {"up raises it, right moves it towards -z", {0, 0, 5}, {{50, 30}}, {0, 0.3f, 4.5f}},
        {"beyond a bound it stays on the face", {0, 0, 5}, {{0, 300}}, {0, 1, 5}},
        {"reversing moves it back at once", {0, 0, 5}, {{0, 300}, {0, 250}}, {0, 0.5f, 5}},
        {"an x outside snaps onto the nearer x bound", {3, 0, 5}, {{0, 0}}, {1, 0, 5}},
        {"the pointer never moves it along x", {0.5f, 0, 5}, {{-100, 0}}, {0.5f, 0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sponge.transform().SetPosition(c.start);
        DragThrough(c.path);
        ExpectVec(at(), c.expected);
        Release(kCentre + c.path.back());
        Frames(1);
        // The sponge and the pointer go back to the centre so that the next row's press lands on
        // the sponge again.
        sponge.transform().SetPosition({0, 0, 5});
        MoveTo(kCentre);
        Frames(1);
    }
}

TEST_F(SpongeDragTest, ThePressPlaysTheRubAndTheReleaseStopsIt) {
    Press();
    Frames(1);
    EXPECT_TRUE(rub.isPlaying());
    EXPECT_EQ(Haptics("soft"), 0);  // the press frame is not a drag event
    MoveTo(kCentre + Vec2(0, 10));
    // The pointer moves once but three frames run, and each counts as a drag event. Holding still
    // therefore keeps the feedback going.
    Frames(3);
    EXPECT_EQ(Haptics("soft"), 3);
    EXPECT_EQ(log.Count("drag"), 3);
    Release();
    Frames(1);
    EXPECT_FALSE(rub.isPlaying());
}

// The place is claimed on creation, and only if no live instance holds it. The second controller
// is alive when the first is destroyed, yet it does not step in. The third, created afterwards,
// does.
TEST_F(SpongeDragTest, TheFirstLiveInstanceKeepsThePlace) {
    EXPECT_EQ(SpongeDragController::_instance.get(), &controller);
    auto& second = engine.CreateObject("second").AddComponent<SpongeDragController>();
    EXPECT_EQ(SpongeDragController::_instance.get(), &controller);
    engine.Destroy(&sponge);
    Frames(1);
    auto& third = engine.CreateObject("third").AddComponent<SpongeDragController>();
    EXPECT_EQ(SpongeDragController::_instance.get(), &third);
    (void)second;
}

// The sources are kept in a list separate from the script's, so the tests can shorten the script's
// list and still see what every source is doing.
class ScrubTest : public ToolTest {
protected:
    ScrubTest() : script(engine.CreateObject("sponge").AddComponent<SpongeDragScript>()) {
        for (int k = 0; k < 5; ++k) {
            sources.push_back(&Sound("scrub" + std::to_string(k)));
            script.cleaning.push_back(sources.back());
        }
    }
    int Playing() const {
        int n = 0;
        for (auto* s : sources) n += s->isPlaying() ? 1 : 0;
        return n;
    }
    SpongeDragScript& script;
    std::vector<AudioSource*> sources;
};

TEST_F(ScrubTest, HeldFramesAreCountedAcrossPressesWithoutAReset) {
    struct Press {
        int heldFrames;
        int softsAfter;   // in all, so far
        int soundsAfter;  // "UnderSound" lines so far
    };
    // Over empty space: nothing here has a collider.
    const Press presses[] = {{3, 0, 0}, {2, 1, 0}, {1, 1, 0}, {14, 4, 1}, {1, 4, 1}};
    for (const auto& p : presses) {
        HoldFrames(p.heldFrames);
        EXPECT_EQ(Haptics("soft"), p.softsAfter)
            << "after " << script.heldFrames() << " held frames";
        EXPECT_EQ(log.Count("UnderSound"), p.soundsAfter);
    }
    EXPECT_EQ(script.heldFrames(), 21);
    EXPECT_EQ(log.Count("UnderCount"), 1);
}

TEST_F(ScrubTest, TheTwentiethHeldFramePlaysOneOfTheFirstFiveAndReleaseStopsEvery) {
    Press();
    Frames(20);
    EXPECT_EQ(Playing(), 1);
    // These two may include the one already playing, which does no harm because only the silence
    // after the release is checked.
    sources[0]->Play();
    sources[4]->Play();  // started by other code: the release stops these too
    Release();
    Frames(1);
    EXPECT_EQ(Playing(), 0);
}

// With two entries left, the pick must stay within them rather than range over five. The other
// three sources must remain silent.
TEST_F(ScrubTest, AShortListPicksAmongWhatItHas) {
    script.cleaning.resize(2);
    Press();
    Frames(20);
    EXPECT_EQ(Playing(), 1);
    EXPECT_TRUE(sources[0]->isPlaying() || sources[1]->isPlaying());
    script.cleaning.clear();
    // These frames bring the total to 40, the second multiple of 20. The log line is still written
    // although there is nothing to play, which is why two are expected.
    Frames(20);  // an empty list plays nothing and stops nothing
    EXPECT_EQ(log.Count("UnderSound"), 2);
}

}  // namespace
}  // namespace sudsy::test
