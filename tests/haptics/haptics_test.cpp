/*
 * Drives Haptics against a mock device and checks both results of a request: the call on the
 * device and the "haptic" event in the trace. Time passes only through Update, so a test picks the
 * exact frame in which a continuous haptic runs out. The last test does the same with no device at
 * all.
 */
#include "platform/haptics/haptics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace sudsy::haptics {
namespace {

using testing::_;

class MockDevice : public Device {
public:
    MOCK_METHOD(void, PlayPattern, (Pattern), (override));
    MOCK_METHOD(void, PlayTransient, (float, float), (override));
    MOCK_METHOD(void, StartContinuous, (float, float, float), (override));
    MOCK_METHOD(void, StopContinuous, (), (override));
};

class HapticsTest : public testing::Test {
protected:
    HapticsTest() { SetLogToStderr(false); }
    ~HapticsTest() override { SetLogToStderr(true); }

    // At the default step, four counted frames make up 0.2 s.
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) haptics_.Update(dt);
    }
    std::vector<nlohmann::json> Events() const { return trace_.Of("haptic"); }

    // Strict, so a device call without an expectation fails the test; that is how the tests prove
    // silence. It stands before haptics_, which holds its address, and so outlives it.
    testing::StrictMock<MockDevice> device_;
    Haptics haptics_{&device_};
    trace::Recorder trace_;
    LogCapture log_;
};

TEST_F(HapticsTest, EachPatternIsPlayedAndTracedByName) {
    const std::pair<Pattern, const char*> cases[] = {
        {Pattern::Soft, "soft"},       {Pattern::Light, "light"},
        {Pattern::Medium, "medium"},   {Pattern::Heavy, "heavy"},
        {Pattern::Failure, "failure"}, {Pattern::Selection, "selection"}};
    for (const auto& [pattern, name] : cases) {
        EXPECT_CALL(device_, PlayPattern(pattern));
        haptics_.Play(pattern);
        EXPECT_EQ(Events().back()["request"], "pattern");
        EXPECT_EQ(Events().back()["pattern"], name);
    }
    EXPECT_EQ(Events().size(), 6u);
}

TEST_F(HapticsTest, TransientCarriesItsValuesAndClampsOutOfRangeOnes) {
    EXPECT_CALL(device_, PlayTransient(0.5f, 0.5f));
    haptics_.Transient(0.5f, 0.5f);
    EXPECT_EQ(Events().back()["intensity"], 0.5);
    EXPECT_EQ(Events().back()["sharpness"], 0.5);

    EXPECT_CALL(device_, PlayTransient(1.0f, 0.0f));
    haptics_.Transient(3.0f, -1.0f);
    EXPECT_TRUE(log_.Contains("clamped"));

    haptics_.Transient(NAN, 0.5f);  // StrictMock: the device must not hear of it
    // Still two events: a request refused for NaN is not traced either.
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_TRUE(log_.Contains("not a number"));
}

TEST_F(HapticsTest, AContinuousHapticEndsAtItsDuration) {
    EXPECT_CALL(device_, StartContinuous(0.2f, 0.2f, 0.2f));
    haptics_.Continuous(0.2f, 0.2f, 0.2f);
    const nlohmann::json start = Events().back();
    EXPECT_EQ(start["request"], "continuous");
    // 0.2f widened to a double is about 0.200000003, so comparing equal to 0.2 needs the trace to
    // hold the value rounded to a short decimal.
    EXPECT_EQ(start["intensity"], 0.2);
    EXPECT_EQ(start["sharpness"], 0.2);
    EXPECT_EQ(start["duration"], 0.2);

    // The first Update after a request takes nothing off the duration. A 0.2 s haptic at 0.05 s a
    // step therefore ends in the fifth Update, not the fourth.
    Frames(1);  // the request's own frame
    Frames(3);  // 0.15 s
    EXPECT_TRUE(haptics_.continuousPlaying());
    EXPECT_CALL(device_, StopContinuous());
    Frames(1);  // 0.2 s
    EXPECT_FALSE(haptics_.continuousPlaying());
    EXPECT_EQ(Events().back()["request"], "end");
    // More frames after the end add no second end event and no second stop on the device.
    Frames(10);
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(HapticsTest, AStopEndsItEarlyAndAStopWithNothingRunningOnlyTraces) {
    EXPECT_CALL(device_, StartContinuous(_, _, _));
    haptics_.Continuous(0.2f, 0.2f, 0.2f);
    Frames(2);
    // Exactly one stop: neither the ten frames that run past the old duration nor the second
    // StopContinuous below may reach the device again.
    EXPECT_CALL(device_, StopContinuous()).Times(1);
    haptics_.StopContinuous();
    EXPECT_FALSE(haptics_.continuousPlaying());
    EXPECT_EQ(Events().back()["stopped"], true);

    Frames(10);
    haptics_.StopContinuous();
    EXPECT_EQ(Events().back()["request"], "stop");
    EXPECT_EQ(Events().back()["stopped"], false);
    EXPECT_EQ(Events().size(), 3u) << "no end after a stop";
}

TEST_F(HapticsTest, ANewContinuousHapticReplacesTheRunningOneAndItsDuration) {
    EXPECT_CALL(device_, StartContinuous(_, _, _)).Times(2);
    haptics_.Continuous(0.2f, 0.2f, 0.2f);
    // One uncounted frame and 0.15 s, so the first haptic is a single step from its end when the
    // second replaces it.
    Frames(4);
    haptics_.Continuous(0.4f, 0.6f, 0.2f);
    EXPECT_EQ(Events().back()["replaced"], true);
    // The device has been told of no stop up to here: a replacement only starts the new haptic,
    // and a stop would fail the strict mock.
    Frames(4);
    EXPECT_TRUE(haptics_.continuousPlaying()) << "the first one's end no longer applies";
    EXPECT_CALL(device_, StopContinuous());
    Frames(1);
    EXPECT_FALSE(haptics_.continuousPlaying());
}

TEST_F(HapticsTest, AContinuousHapticWithoutAPositiveDurationIsRefused) {
    // Infinity is refused with the others, as such a haptic would never run out. Each value logs
    // its own refusal, hence four.
    for (float seconds : {0.0f, -1.0f, NAN, INFINITY}) {
        haptics_.Continuous(0.2f, 0.2f, seconds);
        EXPECT_FALSE(haptics_.continuousPlaying());
    }
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(log_.Count("continuous refused"), 4);
}

TEST(HapticsWithoutDevice, StillTracesEveryRequest) {
    trace::Recorder trace;
    Haptics haptics;
    haptics.Play(Pattern::Soft);
    haptics.Continuous(0.2f, 0.2f, 0.1f);
    for (int i = 0; i < 5; ++i) haptics.Update(0.05f);
    // The pattern, the continuous start and its end. The 0.1 s run out in the third Update, so
    // five are more than enough.
    ASSERT_EQ(trace.Of("haptic").size(), 3u);
    EXPECT_EQ(trace.Of("haptic")[2]["request"], "end");
}

}  // namespace
}  // namespace sudsy::haptics
