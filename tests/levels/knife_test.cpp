// The knife level: the shared one-tool cases, and its test that needs the blade and the handle
// clean in the same step, each under its own threshold.
#include <gtest/gtest.h>

#include <vector>

#include "levels/appliance/knifeCleaningScript.h"
#include "tests/levels/one_tool_level_test.h"

namespace sudsy::test {
namespace {

// Plugs the knife into the typed suite, handing it both dirt layers, the blade's and the handle's,
// since the level ends on the two together.
struct Knife {
    using Controller = knifeCleaningScript;
    static constexpr const char* kScene = "Knife";
    static std::vector<PaintableLayer*> Dirt(Controller& level) {
        return {level.DirtyKnife->GetComponent<PaintableLayer>(),
                level.Handle->GetComponent<PaintableLayer>()};
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Knife, OneToolLevelTest, Knife);

class KnifeLevel : public LevelTest<knifeCleaningScript> {
protected:
    PaintableLayer& Blade() { return *level->DirtyKnife->GetComponent<PaintableLayer>(); }
    PaintableLayer& HandleDirt() { return *level->Handle->GetComponent<PaintableLayer>(); }
};

// The name is used only in the trace, where spaces are fine; blade and handle are the shares of
// dirt left, from 0 to 1.
struct BothCase {
    const char* name;
    float blade;
    float handle;
    bool ends;
};

class KnifeBothClean : public KnifeLevel, public ::testing::WithParamInterface<BothCase> {};

// The cases bracket each threshold: the blade's lies between 0.06, which ends the task, and 0.1,
// which does not, and the handle's between 0.13 and 0.17.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnifeBothClean,
    ::testing::Values(BothCase{"a clean blade with a dirty handle", 0, 0.5f, false},
                      BothCase{"a clean handle with a dirty blade", 0.5f, 0, false},
                      BothCase{"the handle just above its threshold", 0.04f, 0.17f, false},
                      BothCase{"the blade just above its threshold", 0.1f, 0.05f, false},
                      BothCase{"both just below", 0.06f, 0.13f, true}));

TEST_P(KnifeBothClean, TheTaskEndsOnlyWithBothUnderTheirThresholds) {
    const BothCase c = GetParam();
    SCOPED_TRACE(c.name);
    Boot("Knife");
    Seconds(3.1);
    // Both layers are filled with no frame in between, so the level first tests the two new
    // amounts together.
    FillAlpha(Blade(), 1, c.blade);
    FillAlpha(HandleDirt(), 1, c.handle);
    Seconds(0.2);
    EXPECT_EQ(level->Cleanerbool, c.ends)
        << level->CC->alphaRatio() << " " << level->CCHandle->alphaRatio();
    // Only a finished task hides the dirt, so the other cases stop here.
    if (!c.ends) return;
    EXPECT_FALSE(level->DirtyKnife->GetComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(level->Handle->GetComponent<MeshRenderer>()->enabled());
}

TEST_F(KnifeLevel, TheCountersAreTheBladesAndTheHandlesAndNothingIsLogged) {
    Boot("Knife");
    Frames(3);
    EXPECT_EQ(&level->CC->object(), &*level->DirtyKnife);
    EXPECT_EQ(&level->CCHandle->object(), &*level->Handle);
    // A text made up only of number characters, such as "0.53" or "1e-4", fails, as does an empty
    // one; a single other character, as in "ratio 0.53", passes.
    for (const auto& e : Of("log"))
        EXPECT_NE(e.value("text", "").find_first_not_of("0123456789.e-"), std::string::npos)
            << "a ratio was logged";
}

}  // namespace
}  // namespace sudsy::test
