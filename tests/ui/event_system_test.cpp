// The event system: what is under the pointer, clicks, pointer bindings and the selection.
#include "platform/core/trace.h"
#include "tests/ui/ui_fixture.h"

namespace sudsy::ui_test {
namespace {

// The middle of the 1080 x 1920 reference screen, where an element at anchored position (0, 0) is
// centred by default. The other point lies near the bottom-left corner, away from the elements of
// the tests that press there.
const Vec2 kMiddle(540, 960);
const Vec2 kEmpty(100, 100);

// Three overlapping elements; the fixture's cases change the front one.
class Stack : public UiTest {
protected:
    // Members are initialised in the order they are declared, so the canvas has to stay first: the
    // others are created under it. Front is a child of Mid, not its sibling, and a child lies in
    // front of its parent. At the middle the order from the front is therefore Front, Mid, Back.
    Stack()
        : canvas(MakeCanvas()),
          back(MakeElement("Back", canvas, {{0, 0}, {600, 600}})),
          mid(MakeElement("Mid", canvas, {{0, 0}, {400, 400}})),
          front(MakeElement("Front", mid, {{0, 0}, {200, 200}})) {}
    Object& canvas;
    Object& back;
    Object& mid;
    Object& front;
};

struct HideCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*hide)(Object& front);
};

class HiddenFront : public Stack, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HiddenFront, LetsThePointerThroughToWhatIsBehind) {
    // Front must be hit before it is hidden, or the checks after it would pass without the hiding
    // having done anything.
    ASSERT_EQ(events().RaycastUi(kMiddle), &front);
    GetParam().hide(front);
    EXPECT_EQ(events().RaycastUi(kMiddle), &mid);
    // The full list runs from front to back and must leave out the hidden element too, not just
    // put it last.
    EXPECT_EQ(events().RaycastAll(kMiddle), (std::vector<Object*>{&mid, &back}));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, HiddenFront,
    ::testing::Values(
        HideCase{"Inactive", [](Object& o) { o.SetActive(false); }},
        HideCase{"Transparent", [](Object& o) { o.GetComponent<Image>()->color.a = 0; }},
        HideCase{"NotARaycastTarget",
                 [](Object& o) { o.GetComponent<Image>()->raycastTarget = false; }},
        HideCase{"ImageSwitchedOff", [](Object& o) { o.GetComponent<Image>()->SetEnabled(false); }},
        HideCase{"ScaledToNothing", [](Object& o) { o.transform().SetLocalScale(Vec3(0)); }},
        HideCase{"MovedAway",
                 [](Object& o) {
                     // Moved up by 500, the 200-high element spans y 1360 to 1560 and no longer
                     // covers the middle at 960.
                     o.GetComponent<RectTransform>()->SetAnchoredPosition({0, 500});
                 }}),
    [](const ::testing::TestParamInfo<HideCase>& p) { return std::string(p.param.name); });

TEST_F(Stack, LaterSiblingsAndHigherCanvasesAreInFront) {
    // Added after Mid, the sibling is in front of Mid's whole subtree, so it also covers Front,
    // which is nested one level deeper.
    Object& sibling = MakeElement("Sibling", canvas, {{0, 0}, {50, 50}});
    EXPECT_EQ(events().RaycastUi(kMiddle), &sibling);
    // A canvas made first but sorted higher is in front of everything on the other one.
    Object& overlay = MakeCanvas("Overlay", 5);
    Object& popup = MakeElement("Popup", overlay, {{0, 0}, {10, 10}});
    EXPECT_EQ(events().RaycastUi(kMiddle), &popup);
    // The sort order is changed on a live canvas and must count at the next raycast, with nothing
    // rebuilt in between.
    overlay.GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(events().RaycastUi(kMiddle), &sibling);
    // Switching off the Canvas component takes all its elements out of the raycast, which uncovers
    // the popup that now lies behind them.
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(events().RaycastUi(kMiddle), &popup);
}

TEST_F(Stack, ANonInteractableButtonCoversWhatIsBehindButTakesNothing) {
    Probe& probe = MakeProbe();
    Button& behind =
        MakeButton("Behind", canvas, probe, "Say", std::string("behind"), {{0, 0}, {300, 300}});
    Button& locked =
        MakeButton("Locked", canvas, probe, "Say", std::string("locked"), {{0, 0}, {100, 100}});
    locked.interactable = false;

    // The raycast reports what is visibly on top, while the pointer target is what would take the
    // press. The locked button is hit but gives no target, and the search doesn't carry on to the
    // button behind it.
    EXPECT_EQ(events().RaycastUi(kMiddle), &locked.object());
    EXPECT_EQ(events().PointerTarget(kMiddle), nullptr);
    Tap(kMiddle);
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_TRUE(events().IsPointerOverGameObject());
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);

    // Around the locked one, the button behind still clicks.
    Tap(kMiddle + Vec2(120, 0));
    // 120 to the right is past the locked button's half-width of 50 but within the 150 of the one
    // behind.
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Say behind"});
    EXPECT_EQ(events().PointerTarget(kMiddle + Vec2(120, 0)), &behind.object());
}

TEST_F(Stack, APressOverALabelOnAButtonGoesToTheButton) {
    Probe& probe = MakeProbe();
    Button& b = MakeButton("Next", canvas, probe, "Hit", {}, {{0, 0}, {300, 100}});
    Object& label = engine.CreateObject("Label", &b.transform());
    // The label is as large as the button, so it covers the whole button and a press can't reach
    // the button directly. The hit is the label, and the target is the button above it in the
    // hierarchy.
    label.AddComponent<RectTransform>().sizeDelta = {300, 100};
    label.AddComponent<Text>().text = "Next";
    EXPECT_EQ(events().RaycastUi(kMiddle), &label);
    EXPECT_EQ(events().PointerTarget(kMiddle), &b.object());
    Tap(kMiddle);
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Hit"});
}

// One bound call and the text the probe should record for it: the operation's name, then its
// argument if it has one. The IntToFloat case passes the int 2 to the operation that also takes
// 0.25, so a whole number must be accepted where a float is expected.
struct ArgCase {
    const char* name;
    const char* call;
    OpArg arg;
    const char* recorded;
};

class ClickArgs : public UiTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(ClickArgs, AClickCallsTheBoundOperationOnceWithItsArgument) {
    const ArgCase& c = GetParam();
    Object& canvas = MakeCanvas();
    Probe& probe = MakeProbe();
    Button& b = MakeButton("Next", canvas, probe, c.call, c.arg);
    // The recorder has to exist before the press, so that the press is among the recorded events.
    trace::Recorder trace;

    Press(Centre(b.object()));
    EXPECT_TRUE(probe.calls.empty()) << "a press alone clicks nothing";
    EXPECT_TRUE(b.isPressed());
    Frame();
    Release(Centre(b.object()));
    EXPECT_EQ(probe.calls, std::vector<std::string>{c.recorded});
    EXPECT_FALSE(b.isPressed());
    Frame();
    // A further frame with the pointer up must not repeat the click.
    EXPECT_EQ(probe.calls.size(), 1u);

    const auto ui = trace.Of("ui");
    // Exactly three entries: the frames in between add none, and the click comes after the release
    // that causes it. The count is asserted first because the lines below index into the list.
    ASSERT_EQ(ui.size(), 3u);
    EXPECT_EQ(ui[0]["action"], "press");
    EXPECT_EQ(ui[1]["action"], "release");
    EXPECT_EQ(ui[2]["action"], "click");
    EXPECT_EQ(ui[2]["object"], "Next");
}

INSTANTIATE_TEST_SUITE_P(
    Ui, ClickArgs,
    ::testing::Values(ArgCase{"None", "Hit", {}, "Hit"},
                      ArgCase{"String", "Say", std::string("Tile Floor"), "Say Tile Floor"},
                      ArgCase{"Int", "Count", 3, "Count 3"},
                      ArgCase{"Float", "Scale", 0.25f, "Scale 0.25"},
                      ArgCase{"IntToFloat", "Scale", 2, "Scale 2"},
                      ArgCase{"Bool", "Flag", true, "Flag true"}),
    [](const ::testing::TestParamInfo<ArgCase>& p) { return std::string(p.param.name); });

TEST_F(UiTest, ATapWithinOneFrameClicksOnce) {
    Object& canvas = MakeCanvas();
    Probe& probe = MakeProbe();
    Button& b = MakeButton("B", canvas, probe);
    Tap(Centre(b.object()));
    Frame();
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Hit"});
}

TEST_F(UiTest, PressingOneButtonAndReleasingOnAnotherClicksNeither) {
    Object& canvas = MakeCanvas();
    Probe& probe = MakeProbe();
    Button& a = MakeButton("A", canvas, probe, "Say", std::string("a"), {{-200, 0}});
    Button& b = MakeButton("B", canvas, probe, "Say", std::string("b"), {{200, 0}});
    Press(Centre(a.object()));
    MoveTo(Centre(b.object()));
    // A click needs the press and the release on the same button. The release on B therefore
    // clicks neither, yet it still ends A's pressed state.
    Release(Centre(b.object()));
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_FALSE(a.isPressed());
    EXPECT_EQ(events().currentSelectedGameObject(), &a.object()) << "the press selected it";

    // Dragging off and back onto the pressed button still clicks it.
    Press(Centre(a.object()));
    MoveTo(kEmpty);
    MoveTo(Centre(a.object()));
    Release(Centre(a.object()));
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Say a"});
}

TEST_F(UiTest, ClickingAButtonSelectsItBeforeItsBindingsRun) {
    Object& canvas = MakeCanvas();
    Probe& probe = MakeProbe();
    Button& foam = MakeButton("FoamSprayBtn", canvas, probe, "Hit", {}, {{-200, 0}});
    Button& gun = MakeButton("WaterGunBtn", canvas, probe, "Hit", {}, {{200, 0}});
    Object& panel = MakeElement("Panel", canvas, {{0, 500}, {300, 300}});

    Tap(Centre(foam.object()));
    // The probe notes the selection while its operation runs. Reading the selection after the tap
    // would not show whether it was set before the bindings ran or after them.
    EXPECT_EQ(probe.selectedAtCall, "FoamSprayBtn");
    Tap(Centre(gun.object()));
    EXPECT_EQ(probe.selectedAtCall, "WaterGunBtn");
    EXPECT_EQ(events().currentSelectedGameObject(), &gun.object());

    // A press on a plain image or on empty screen clears the selection.
    Tap(Centre(panel));
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    // Selected again by hand, so that the tap on empty screen has something to clear.
    events().SetSelectedGameObject(&foam.object());
    Tap(kEmpty);
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    // A destroyed selection reads as none.
    events().SetSelectedGameObject(&foam.object());
    engine.Destroy(&foam.object());
    Frame();
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
}

// Reads the pointer-over-UI test in its Update, as the levels do.
class OverUiReader : public ComponentOf<OverUiReader> {
public:
    static const TypeInfo& Type() {
        static const TypeInfo t = TypeBuilder<OverUiReader>("OverUiReader").Build();
        return t;
    }
    std::vector<bool> seen;
    // Adds one entry per frame, taken in the middle of the frame, where level code would ask.
    void Update() override { seen.push_back(EventSystem::Current().IsPointerOverGameObject()); }
};

TEST_F(UiTest, PointerOverUiHoldsForTheWholeFrameOfThePress) {
    Object& canvas = MakeCanvas();
    Object& host = engine.CreateObject("Host");
    Probe& self = host.AddComponent<Probe>();
    auto& reader = engine.CreateObject("Reader").AddComponent<OverUiReader>();
    // The tool button hides itself when clicked, as the in-level tool buttons do.
    Button& tool = MakeButton("Tool", canvas, self, "HideSelf");
    // The binding was made for the probe on Host. Pointing it at the button's own object makes
    // HideSelf hide the button, and the probe added below gives the call something to run on
    // there.
    tool.onClick[0].object = &tool.object();
    tool.object().AddComponent<Probe>();

    Press(kEmpty);
    Release(kEmpty);
    Press(Centre(tool.object()));
    Release(Centre(tool.object()));
    Frame();
    // The entries are the press and release on empty screen, the press and release on the tool,
    // and an idle frame. The fourth is true although the click hides the tool in that same frame:
    // the answer must not change halfway through, or a tap on a button could also count as a tap
    // on the world.
    EXPECT_EQ(reader.seen, (std::vector<bool>{false, false, true, true, false}));
    EXPECT_FALSE(tool.object().activeSelf());
    // Outside a frame it is worked out from where the pointer is now.
    EXPECT_FALSE(events().IsPointerOverGameObject());
}

TEST_F(UiTest, HoldButtonBindingsFireOnPressAndOnReleaseWhereverThePointerIs) {
    Object& canvas = MakeCanvas();
    Probe& probe = MakeProbe();
    Object& hold = MakeElement("HoldButton", canvas, {{0, -600}, {300, 300}});
    auto& trigger = hold.AddComponent<EventTrigger>();
    trigger.pointerDown.push_back(Bind(probe, "Say", std::string("Press")));
    trigger.pointerUp.push_back(Bind(probe, "Say", std::string("Release")));

    Press(Centre(hold));
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Say Press"});
    for (int i = 0; i < 5; ++i) Frame();
    MoveTo(kEmpty);
    EXPECT_EQ(probe.calls.size(), 1u) << "held frames fire nothing";
    // The release goes to the element that took the press, not to whatever is under the pointer
    // now, so a held action ends even after the finger slides off.
    Release(kEmpty);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Say Press", "Say Release"}));

    // A press elsewhere does not reach it, and neither does its release.
    Press(kEmpty);
    Release(Centre(hold));
    EXPECT_EQ(probe.calls.size(), 2u);

    // Hidden while held: the release finds it gone and calls nothing.
    Press(Centre(hold));
    // Hidden before the release, so only the third press is added to the calls and no matching
    // release follows.
    hold.SetActive(false);
    Release(Centre(hold));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Say Press", "Say Release", "Say Press"}));
}

TEST_F(UiTest, ButtonsWorkWhileTimeIsStopped) {
    Object& canvas = MakeCanvas();
    Probe& probe = MakeProbe();
    Button& close = MakeButton("CrossBtn", canvas, probe);
    // With the time scale at 0 scaled time stands still, so a click must not wait for it to
    // advance. A pause menu depends on this.
    engine.time.timeScale = 0;
    Tap(Centre(close.object()));
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Hit"});
}

TEST_F(UiTest, ABindingWhoseTargetIsGoneLogsOnceAndTheOthersStillRun) {
    Object& canvas = MakeCanvas();
    Probe& probe = MakeProbe();
    Probe& doomed = MakeProbe("Doomed");
    // The bindings run in order, and the broken ones stand first and last around the good one. The
    // first has lost its object, and the last names an operation the live probe doesn't have.
    Button& b = MakeButton("B", canvas, doomed, "Say", std::string("first"));
    b.onClick.push_back(Bind(probe, "Say", std::string("second")));
    b.onClick.push_back(Bind(probe, "NoSuchCall"));
    engine.Destroy(&doomed.object());
    Frame();

    // Capturing starts after the object is destroyed, so the counts cover the tap alone.
    LogCapture log;
    Tap(Centre(b.object()));
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Say second"});
    EXPECT_EQ(log.Count("the object is gone"), 1) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.Count("NoSuchCall"), 1) << ::testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace sudsy::ui_test
