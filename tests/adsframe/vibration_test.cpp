/*
 * Checks that the calls of VibrationManager each ask for one haptic and that isVibrate silences
 * them. The requests are read back from recorded haptic events, as pattern names through Haptics()
 * or with their values through Of("haptic"). A last test follows a continuous buzz over several
 * frames and stops it before its time is up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "ads/vibration_manager.h"
#include "tests/adsframe/fixture.h"

namespace sudsy::test {
namespace {

struct VibrationCase {
    const char* name;
    std::function<void(VibrationManager&)> call;
    const char* haptic;  // the pattern, or the request kind of the `haptic` event
};

class VibrationOps : public GameTest, public testing::WithParamInterface<VibrationCase> {};

TEST_P(VibrationOps, EachOperationAsksForItsOnePatternUnlessSwitchedOff) {
    VibrationManager& v = VibrationManager::Instance();
    GetParam().call(v);
    EXPECT_THAT(Haptics(), testing::ElementsAre(GetParam().haptic));
    v.isVibrate = false;
    GetParam().call(v);
    // The manager is a shared instance, so a switch left off here would carry over to later tests
    // in the same process.
    v.isVibrate = true;
    // The count is still the 1 from the first call, which shows that the second call was dropped.
    EXPECT_EQ(Haptics().size(), 1u);
}

// Both stop calls are expected as the same "stop" request, and they too must stay silent while the
// switch is off.
INSTANTIATE_TEST_SUITE_P(
    , VibrationOps,
    testing::Values(
        VibrationCase{"Soft", [](VibrationManager& v) { v.SoftVibration(); }, "soft"},
        VibrationCase{"Medium", [](VibrationManager& v) { v.MediumVibration(); }, "medium"},
        VibrationCase{"Light", [](VibrationManager& v) { v.LightVibration(); }, "light"},
        VibrationCase{"Heavy", [](VibrationManager& v) { v.HeavyVibration(); }, "heavy"},
        VibrationCase{"Failure", [](VibrationManager& v) { v.FailureVibration(); }, "failure"},
        VibrationCase{"Selection", [](VibrationManager& v) { v.SelectionVibration(); },
                      "selection"},
        VibrationCase{"Transient", [](VibrationManager& v) { v.TransientHaptic(); }, "transient"},
        VibrationCase{"Continue",
                      [](VibrationManager& v) { v.ContinueVibaration(0.2f, 0.2f, 0.2f); },
                      "continuous"},
        VibrationCase{"Stop", [](VibrationManager& v) { v.StopVibration(); }, "stop"},
        VibrationCase{"StopContinue", [](VibrationManager& v) { v.StopContinueVibration(); },
                      "stop"}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(GameTest, AStopWithinTheDurationEndsTheBuzzEarly) {
    VibrationManager& v = VibrationManager::Instance();
    v.ContinueVibaration(0.2f, 0.2f, 0.2f);
    const auto asked = Of("haptic").back();
    // 0.2f widened to double is about 0.200000003, not 0.2, so these exact comparisons need the
    // event to hold the shortened value.
    EXPECT_EQ(asked["intensity"], 0.2);
    EXPECT_EQ(asked["sharpness"], 0.2);
    EXPECT_EQ(asked["duration"], 0.2);
    Frames(5);  // about 0.08 s
    // Five frames are well inside the 0.2 s asked for, so the buzz cannot have run out by itself
    // before the stop below.
    EXPECT_TRUE(haptics_.continuousPlaying());
    v.StopContinueVibration();
    EXPECT_FALSE(haptics_.continuousPlaying());
    v.PlayAHAP(3);
    // The two events are the continuous buzz and its stop; PlayAHAP must add none.
    EXPECT_EQ(Haptics().size(), 2u);
}

}  // namespace
}  // namespace sudsy::test
