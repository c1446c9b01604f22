/*
 * These tests drive a real engine through creation, activation, destruction, copying and
 * reparenting, then check two things: the journal of handler calls and the state that objects and
 * references report. Changes such as adding a component or activating an object act at once, while
 * destruction waits for a frame to end, so tests step frames before checking it. Clearing the
 * journal between steps leaves just the calls caused by the step under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/engine_fixture.h"

namespace sudsy::test {
namespace {

using ::testing::ElementsAre;

using Lifecycle = EngineTest;

TEST_F(Lifecycle, AwakeAndEnableOnAddStartBeforeFirstUpdateThenFrameOrder) {
    Object& o = engine.CreateObject("a");
    o.AddComponent<Recorder>();
    EXPECT_THAT(Journal(), ElementsAre("r.Awake", "r.OnEnable"));
    Journal().clear();
    engine.time.fixedDeltaTime = 1.0f / 60.0f;  // one physics step per frame
    engine.Frame(1.0f / 60.0f);
    EXPECT_THAT(Journal(), ElementsAre("r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"));
}

TEST_F(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
    Object& o = engine.CreateObject("a");
    o.SetActive(false);
    o.AddComponent<Recorder>();
    // Frames alone must not wake it: the flag was cleared before the component came, so Awake is
    // held back until activation.
    Frames(2);
    EXPECT_TRUE(Journal().empty());
    o.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("r.Awake", "r.OnEnable"));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndStopsTheirUpdates) {
    Object& parent = engine.CreateObject("p");
    Object& child = engine.CreateObject("c", &parent.transform());
    child.AddComponent<Recorder>();
    Frames(1);
    Journal().clear();
    parent.SetActive(false);
    // The child's own flag stays set; only the combined state, which also depends on its parents,
    // turns false.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    Frames(3);
    EXPECT_THAT(Journal(), ElementsAre("r.OnDisable"));
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameAndRefsReadNull) {
    Object& o = engine.CreateObject("a");
    o.AddComponent<Recorder>();
    Ref<Object> ref(&o);
    Frames(1);
    Journal().clear();
    engine.Destroy(&o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_EQ(engine.Find("a"), &o);
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.Find("a"), nullptr);
    EXPECT_EQ(Journal().back(), "r.OnDestroy");
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledTime) {
    Object& o = engine.CreateObject("a");
    Ref<Object> ref(&o);
    engine.Destroy(&o, 0.5f);
    // 29 frames make 29/60, about 0.483 s, just short of the 0.5 s delay. The 100 frames at time
    // scale 0 add nothing, and two more reach 31/60, about 0.517 s. Stopping at 30 would put the
    // check right on the limit, where float rounding decides.
    Frames(29);
    EXPECT_TRUE(ref);
    engine.time.timeScale = 0;
    Frames(100);
    EXPECT_TRUE(ref);
    engine.time.timeScale = 1;
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, FindSkipsInactiveAndFollowsPaths) {
    Object& a = engine.CreateObject("a");
    Object& b = engine.CreateObject("b", &a.transform());
    engine.CreateObject("c", &b.transform());
    EXPECT_NE(engine.Find("a/b/c"), nullptr);
    EXPECT_EQ(engine.Find("a/x"), nullptr);
    // c keeps its own flag, yet Find must skip it too because its parent is now inactive.
    b.SetActive(false);
    EXPECT_EQ(engine.Find("b"), nullptr);
    EXPECT_EQ(engine.Find("c"), nullptr);
}

TEST_F(Lifecycle, InstantiateCopiesChildrenAndRemapsInnerReferences) {
    Object& tpl = engine.CreateObject("tpl");
    Object& inner = engine.CreateObject("inner", &tpl.transform());
    Object& outside = engine.CreateObject("outside");
    auto& r1 = tpl.AddComponent<Recorder>();
    // One reference points inside the tree being copied and one outside it: the copy must swap the
    // first for its own child and keep the second as it is.
    r1.other = &inner;
    auto& r2 = inner.AddComponent<Recorder>();
    r2.other = &outside;
    tpl.transform().SetLocalPosition({1, 2, 3});
    Object& copy = engine.Instantiate(tpl);
    ASSERT_EQ(copy.transform().childCount(), 1);
    Object& copyInner = copy.transform().GetChild(0)->object();
    EXPECT_EQ(copy.GetComponent<Recorder>()->other.get(), &copyInner);
    EXPECT_EQ(copyInner.GetComponent<Recorder>()->other.get(), &outside);
    EXPECT_EQ(copy.transform().position(), Vec3(1, 2, 3));
}

TEST_F(Lifecycle, ATreeGoesDownChildrenFirstInOrder) {
    // Counted before the tree is made, so the final check shows that all five objects are gone,
    // not just that their handlers ran.
    const size_t before = engine.objects().size();
    Object& root = engine.CreateObject("root");
    for (const char* name : {"a", "b"}) {
        Object& child = engine.CreateObject(name, &root.transform());
        child.AddComponent<Recorder>().tagName = name;
        Object& grandchild = engine.CreateObject(std::string(name) + "1", &child.transform());
        grandchild.AddComponent<Recorder>().tagName = std::string(name) + "1";
    }
    root.AddComponent<Recorder>().tagName = "root";
    Journal().clear();
    engine.Destroy(&root);
    Frames(1);
    std::vector<std::string> destroyed;
    // Lines from other handlers may be in the journal too, so only the destroy lines are compared.
    // Children are taken in creation order, each after its own child: a1, a, b1, b, then root.
    for (const std::string& line : Journal())
        if (line.ends_with(".OnDestroy")) destroyed.push_back(line);
    EXPECT_THAT(destroyed, ElementsAre("a1.OnDestroy", "a.OnDestroy", "b1.OnDestroy", "b.OnDestroy",
                                       "root.OnDestroy"));
    EXPECT_EQ(engine.objects().size(), before);
}

TEST_F(Lifecycle, RoomKeptForCopiesWakesNothingAndCopiesInItAreFresh) {
    Object& tpl = engine.CreateObject("tpl");
    Object& inner = engine.CreateObject("inner", &tpl.transform());
    tpl.AddComponent<Recorder>().other = &inner;
    // With the template inactive its copies start inactive as well, so nothing wakes until the
    // test activates one.
    tpl.SetActive(false);
    Journal().clear();
    const size_t objects = engine.objects().size();
    engine.KeepRoomForCopies(tpl, 3);
    EXPECT_EQ(engine.objects().size(), objects);
    EXPECT_EQ(tpl.transform().childCount(), 1);
    EXPECT_TRUE(Journal().empty());

    // Made, destroyed and made again: the second copy may live where the first did.
    Ref<Object> first = &engine.Instantiate(tpl);
    first->SetActive(true);
    engine.Destroy(first.get());
    Frames(1);
    EXPECT_FALSE(first);
    Journal().clear();
    Object& second = engine.Instantiate(tpl);
    second.SetActive(true);
    Frames(1);
    // The old reference must stay empty even if the second copy took over the first one's memory,
    // or it would point at an unrelated object.
    EXPECT_FALSE(first);
    ASSERT_GE(Journal().size(), 3u);
    EXPECT_THAT(std::vector<std::string>(Journal().begin(), Journal().begin() + 3),
                ElementsAre("r.Awake", "r.OnEnable", "r.Start"));
    EXPECT_EQ(second.GetComponent<Recorder>()->other.get(),
              &second.transform().GetChild(0)->object());
}

TEST_F(Lifecycle, ReparentKeepsWorldPoseOrLocalValues) {
    Object& p = engine.CreateObject("p");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetLocalEulerAngles({0, 90, 0});
    p.transform().SetLocalScale({2, 2, 2});
    Object& a = engine.CreateObject("a");
    a.transform().SetPosition({1, 2, 3});
    // Passing true keeps the world pose, so local values are worked out anew against a parent that
    // is moved, turned and scaled; false, below, keeps local values and lets the world pose
    // change.
    a.transform().SetParent(&p.transform(), true);
    const Vec3 w = a.transform().position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    Object& b = engine.CreateObject("b");
    b.transform().SetLocalPosition({1, 0, 0});
    b.transform().SetParent(&p.transform(), false);
    EXPECT_EQ(b.transform().localPosition(), Vec3(1, 0, 0));
    // Turned +90 about y, +x maps to -z, scaled by 2.
    const Vec3 bw = b.transform().position();
    EXPECT_NEAR(bw.x, 10, 1e-4);
    EXPECT_NEAR(bw.z, -2, 1e-4);
}

// Its one reference is left empty by the test, so Update throws before the counter moves; `after`
// staying 0 shows the handler was cut short.
class Thrower : public ComponentOf<Thrower> {
    SUDSY_COMPONENT(Thrower)
public:
    Ref<Object> target;
    int after = 0;
    void Update() override {
        target->SetActive(true);  // throws while the reference is empty
        ++after;
    }
};
const TypeInfo& Thrower::Type() {
    static const TypeInfo t =
        TypeBuilder<Thrower>("Thrower").Field("target", &Thrower::target).Build();
    return t;
}

TEST_F(Lifecycle, MissingReferenceStopsTheHandlerWithOneLogLineAndTheGameGoesOn) {
    Object& o = engine.CreateObject("Sponge");
    auto c = Thrower::Type().Make();
    o.Attach(c);
    o.AddComponent<Recorder>();
    Frames(5);
    EXPECT_EQ(static_cast<Thrower&>(*c).after, 0);
    // Five frames, one line: the failure must not be logged again each frame.
    EXPECT_EQ(log.Count("MissingReference: Thrower.target on 'Sponge'"), 1);
    // The other behaviour on the same object kept running.
    int updates = 0;
    for (const auto& j : Journal()) updates += j == "r.Update";
    EXPECT_EQ(updates, 5);
}

}  // namespace
}  // namespace sudsy::test

namespace sudsy::test {
namespace {

TEST_F(Lifecycle, ChangeFlagIsSetByMovesOfTheTransformOrItsParents) {
    Object& p = engine.CreateObject("p");
    Object& c = engine.CreateObject("c", &p.transform());
    c.transform().hasChanged = false;
    p.transform().hasChanged = false;
    const uint64_t before = SceneChangeCount();
    // Only the parent turns; the child's local values stay as they were, yet its flag must be
    // raised because its world pose depends on the parent.
    p.transform().SetLocalEulerAngles({0, 10, 0});
    EXPECT_TRUE(c.transform().hasChanged);
    EXPECT_GT(SceneChangeCount(), before);
    c.transform().hasChanged = false;
    c.transform().SetLocalScale({2, 2, 2});
    EXPECT_TRUE(c.transform().hasChanged);
    c.transform().hasChanged = false;
    Frames(3);
    EXPECT_FALSE(c.transform().hasChanged);  // only moves set it, frames do not
}

}  // namespace
}  // namespace sudsy::test

namespace sudsy::test {
namespace {

// The flag is kept, not worked out on each ask: every way it can change must reach the objects
// below, however deep.
TEST_F(Lifecycle, ActiveInHierarchyFollowsFlagsReparentingAndCopiesAllTheWayDown) {
    Object& root = engine.CreateObject("root");
    Object* leaf = &root;
    // Each object hangs under the one before, giving a chain 2000 levels below root with `leaf` at
    // the bottom.
    for (int i = 0; i < 2000; ++i) leaf = &engine.CreateObject("n", &leaf->transform());
    Object& off = engine.CreateObject("off");
    off.SetActive(false);

    root.SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    root.SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());

    // `middle` sits directly above `leaf`. Its own flag stays on while it hangs under `off`, so
    // detaching it to the top level is enough to make both active again.
    Object& middle = leaf->transform().parent()->object();
    middle.transform().SetParent(&off.transform());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_FALSE(middle.activeInHierarchy());
    EXPECT_TRUE(middle.activeSelf());
    middle.transform().SetParent(nullptr);
    EXPECT_TRUE(leaf->activeInHierarchy());

    // An inactive copy, and children made under an inactive parent, start inactive.
    Object& copy = engine.Instantiate(off);
    EXPECT_FALSE(copy.activeInHierarchy());
    Object& child = engine.CreateObject("child", &off.transform());
    EXPECT_FALSE(child.activeInHierarchy());
    off.SetActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
}

}  // namespace
}  // namespace sudsy::test
