// The held-tool gate: its brushes paint only while a press outside the UI is held, also when the
// gate itself is switched off at load and on later.
#include "tools/held_tool.h"
#include "platform/paint/components/paint_components.h"
#include "tests/tools/tool_fixture.h"

namespace sudsy::test {
namespace {

class HeldToolTest : public ToolTest {
protected:
    // A tool built as a scene load builds it: fields first, then woken.
    HeldTool& Tool(bool gateOn) {
        Object& o = engine.CreateObject("Tool");
        o.SetActive(false);
        brush = &o.AddComponent<SphereBrush>();
        HeldTool& gate = o.AddComponent<HeldTool>();
        gate.brushes.emplace_back(brush);
        gate.SetEnabled(gateOn);
        o.SetActive(true);
        return gate;
    }
    SphereBrush* brush = nullptr;
};

TEST_F(HeldToolTest, TheBrushWorksOnlyWhileHeld) {
    Tool(true);
    Frames(2);
    EXPECT_FALSE(brush->enabled());
    Press();
    Frames(1);
    EXPECT_TRUE(brush->enabled());
    Release();
    Frames(1);
    EXPECT_FALSE(brush->enabled());
}

TEST_F(HeldToolTest, AGateSwitchedOffAtLoadKeepsItsBrushOffUntilAPress) {
    HeldTool& gate = Tool(false);
    Frames(30);
    EXPECT_FALSE(brush->enabled());
    gate.SetEnabled(true);
    Frames(2);
    EXPECT_FALSE(brush->enabled());
    Press();
    Frames(1);
    EXPECT_TRUE(brush->enabled());
    Release();
    Frames(1);
}

}  // namespace
}  // namespace sudsy::test
