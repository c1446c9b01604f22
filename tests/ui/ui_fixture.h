/*
 * Runs an engine in fixed steps of 1/60 second on a 1080 by 1920 screen and lets tests watch what
 * the UI calls. The builders put elements under a canvas and bind buttons to a Probe by name; the
 * pointer helpers queue input and then run one frame, so its effects can be checked as soon as
 * they return. Probe's operations all go through one recording step, and tests read the result
 * from its public fields. The input and the engine belong to each test, while the type registry
 * and the log setting are shared by the whole process.
 */
#pragma once
// Tiny canvases built in code, a probe whose operations record their calls, and pointer helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/ui.h"

namespace sudsy::ui_test {

// Records each call by name it receives, and what the event system had selected at the time.
class Probe : public ComponentOf<Probe> {
    SUDSY_COMPONENT(Probe)
public:
    std::vector<std::string> calls;
    // Holds the state at the latest call alone. It is empty when nothing was selected, and also
    // before the first call.
    std::string selectedAtCall;

    void Hit() { Record("Hit"); }
    void Say(std::string s) { Record("Say " + s); }
    void Count(int n) { Record("Count " + std::to_string(n)); }
    void Scale(float f) { Record("Scale " + FloatText(f)); }
    void Flag(bool b) { Record(std::string("Flag ") + (b ? "true" : "false")); }
    // Hides the object this probe sits on (a button that goes away when clicked).
    void HideSelf() {
        // Recorded before hiding, so the selection is read while the object is still active.
        Record("HideSelf");
        object().SetActive(false);
    }

private:
    void Record(std::string what) {
        // Read at the moment of the call, since the selection may change later in the same frame.
        Object* sel = EventSystem::Current().currentSelectedGameObject();
        selectedAtCall = sel != nullptr ? sel->name : "";
        calls.push_back(std::move(what));
    }
};

// Scene files and bindings use the names given here: the component is "UiProbe", not "Probe". The
// static is built on the first call and shared afterwards.
inline const TypeInfo& Probe::Type() {
    static const TypeInfo t = TypeBuilder<Probe>("UiProbe")
                                  .Op("Hit", &Probe::Hit)
                                  .Op("Say", &Probe::Say)
                                  .Op("Count", &Probe::Count)
                                  .Op("Scale", &Probe::Scale)
                                  .Op("Flag", &Probe::Flag)
                                  .Op("HideSelf", &Probe::HideSelf)
                                  .Build();
    return t;
}

// The defaults give a 100 by 100 element in the middle of its parent, and anchoredPosition shifts
// it from there.
struct ElementShape {
    Vec2 anchoredPosition{0};
    Vec2 size{100, 100};
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
};

class UiTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    UiTest() {
        SetLogToStderr(false);
        // gtest makes a new fixture for each test, but the registry is global. The static limits
        // registration to the first fixture in the process.
        static const bool registered = [] {
            RegisterUiTypes(TypeRegistry::Global());
            TypeRegistry::Global().Add(Probe::Type());
            return true;
        }();
        (void)registered;
        // Expected positions in the tests rest on this size, which puts the middle of the screen
        // at (540, 960).
        in().SetScreenSize({1080, 1920});
        in().BeginFramesOf(engine);
    }
    // The log setting outlives the fixture, so it is switched back for whatever runs next.
    ~UiTest() override { SetLogToStderr(true); }

    Input& in() { return input.input(); }

    Object& MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        Object& o = engine.CreateObject(name);
        o.AddComponent<Canvas>().sortOrder = sortOrder;
        return o;
    }

    // A rectangle with an image (white, a raycast target).
    Object& MakeElement(const std::string& name, Object& parent, const ElementShape& shape = {}) {
        Object& o = engine.CreateObject(name, &parent.transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = shape.anchorMin;
        rt.anchorMax = shape.anchorMax;
        rt.pivot = shape.pivot;
        rt.sizeDelta = shape.size;
        rt.SetAnchoredPosition(shape.anchoredPosition);
        o.AddComponent<Image>();
        return o;
    }

    // A button whose click calls `call` on `probe` with `arg`.
    Button& MakeButton(const std::string& name, Object& parent, Probe& probe,
                       const std::string& call = "Hit", OpArg arg = {},
                       const ElementShape& shape = {}) {
        Object& o = MakeElement(name, parent, shape);
        Button& b = o.AddComponent<Button>();
        b.onClick.push_back(Bind(probe, call, std::move(arg)));
        return b;
    }

    static UiBinding Bind(Probe& probe, const std::string& call, OpArg arg = {}) {
        UiBinding b;
        b.object = &probe.object();
        // Must match the name in Probe::Type, as the binding finds its component by this text.
        b.component = "UiProbe";
        b.call = call;
        b.arg = std::move(arg);
        return b;
    }

    Probe& MakeProbe(const std::string& name = "Target") {
        return engine.CreateObject(name).AddComponent<Probe>();
    }

    // The centre of an element on screen.
    Vec2 Centre(Object& o) {
        const auto r = ElementScreenRect(o);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. The fallback (-1, -1) lies off the screen.
        EXPECT_TRUE(r.has_value()) << o.name << " is not on a canvas";
        return r ? (r->min + r->max) * 0.5f : Vec2(-1);
    }

    // Leaves the pointer down, so a matching Release has to follow.
    void Press(Vec2 at) {
        in().PointerDown(at);
        engine.Frame(kFrame);
    }
    void MoveTo(Vec2 at) {
        in().PointerMove(at);
        engine.Frame(kFrame);
    }
    void Release(Vec2 at) {
        in().PointerUp(at);
        engine.Frame(kFrame);
    }
    // A press and a release seen in one frame.
    void Tap(Vec2 at) {
        in().PointerDown(at);
        in().PointerUp(at);
        engine.Frame(kFrame);
    }
    void Frame() { engine.Frame(kFrame); }

    EventSystem& events() { return engine.Service<EventSystem>(); }

    // Declared before the engine on purpose: members are destroyed in reverse order, so the input
    // that is tied to the engine's frames outlives it.
    ScopedInput input;
    Engine engine;
};

}  // namespace sudsy::ui_test
