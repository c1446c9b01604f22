/*
 * Checks how pointer input becomes mouse callbacks on a collider seen by the main camera. Each
 * test queues pointer changes on the input and then runs frames, since the callbacks arrive during
 * a frame and not when the change is queued. A logging component on the box keeps the callbacks in
 * order for comparison.
 */
#include <gtest/gtest.h>

#include "tests/physics/physics_fixture.h"

namespace sudsy::test {
namespace {

using Events = std::vector<std::string>;

class MouseLog : public ComponentOf<MouseLog> {
    SUDSY_COMPONENT(MouseLog)
public:
    Events events;
    void OnMouseDown() override { events.push_back("Down"); }
    void OnMouseDrag() override { events.push_back("Drag"); }
    void OnMouseUp() override { events.push_back("Up"); }
};
const TypeInfo& MouseLog::Type() {
    static const TypeInfo t = TypeBuilder<MouseLog>("MouseLog").Build();
    return t;
}

// A main camera at the origin looking at a handle 5 units ahead (the screen's centre).
class PointerOnCollider : public PhysicsTest {
protected:
    // Members are initialised in declaration order, so `handle` must stay declared before `log`,
    // which is added to it. This `log` hides the fixture's log capture of the same name.
    PointerOnCollider() : handle(Box("handle", {0, 0, 5})), log(handle.AddComponent<MouseLog>()) {
        Object& cam = engine.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>();
    }
    Input& in() { return input.input(); }
    const Vec2 centre{540, 960};
    const Vec2 corner{10, 10};
    Object& handle;
    MouseLog& log;
};

// The frame of the press sends no Drag and the frame of the release sends only Up. The second
// frame after the release shows that nothing follows it.
TEST_F(PointerOnCollider, APressOnTheColliderDragsEveryHeldFrameAndEndsOnRelease) {
    in().PointerDown(centre);
    Frames(1);
    EXPECT_EQ(log.events, Events{"Down"});
    Frames(1);
    in().PointerMove(corner);  // off the collider: the drag goes on
    Frames(1);
    EXPECT_EQ(log.events, (Events{"Down", "Drag", "Drag"}));
    in().PointerUp(corner);
    Frames(2);
    EXPECT_EQ(log.events, (Events{"Down", "Drag", "Drag", "Up"}));
}

// Both changes are queued before one frame, yet the Up waits for the next frame, with no Drag
// between them.
TEST_F(PointerOnCollider, ATapInOneFrameIsADownThenAnUp) {
    in().PointerDown(centre);
    in().PointerUp(centre);
    Frames(1);
    EXPECT_EQ(log.events, Events{"Down"});
    Frames(1);
    EXPECT_EQ(log.events, (Events{"Down", "Up"}));
}

TEST_F(PointerOnCollider, PressesThatMissOrMeetAnIgnoredLayerSendNothing) {
    in().PointerDown(corner);
    Frames(2);
    in().PointerMove(centre);  // sliding onto the collider does not start a press
    Frames(1);
    in().PointerUp(centre);
    Frames(1);
    handle.layer = kIgnoreRaycastLayer;
    in().PointerDown(centre);
    Frames(1);
    in().PointerUp(centre);
    Frames(1);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(PointerOnCollider, DisabledBehavioursAndAMissingCameraHearNothing) {
    log.SetEnabled(false);
    in().PointerDown(centre);
    // The press is released before the second half, so that half starts with a fresh press and
    // fails for want of a tagged camera alone.
    Frames(1);
    in().PointerUp(centre);
    Frames(1);
    log.SetEnabled(true);
    engine.Find("Main Camera")->tag = "Untagged";
    in().PointerDown(centre);
    Frames(1);
    EXPECT_TRUE(log.events.empty());
}

}  // namespace
}  // namespace sudsy::test
