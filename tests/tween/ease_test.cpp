/*
 * Checks the easing curves through EaseValue, which turns a fraction of elapsed time into a
 * fraction of the way travelled, and the parsing of tween names. Some tests hold for whatever
 * AllEases lists; others compare chosen curves with formulas or with related curves, so an error
 * in one curve shows up against another. Ends are compared exactly, points in between within a
 * tolerance. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/tween/tween.h"

namespace sudsy {
namespace {

// Equality is exact because a value moved by an ease should finish on its target, not a rounding
// error beside it. Curves built from sines or powers need not give exactly 1 in float by
// themselves.
TEST(Eases, EveryEaseStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : AllEases()) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        // Outside 0..1 the fraction is clamped.
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
        // Without the clamp a curve would run on: the out-back formula gives about 1.76 at 1.5.
        EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
    }
}

// The curves the levels' numbers were measured with, written out independently.
struct Formula {
    // The reference works in double, so its own rounding stays far below the 1e-6 allowed to the
    // float result.
    Ease ease;
    std::function<double(double)> f;
};

TEST(Eases, NamedCurvesFollowTheirFormulas) {
    // In the back curves 2.70158 is 1.70158 + 1, which makes the in curve reach 1 at t = 1.
    // Halfway, out-back gives 1 - 0.3377 + 0.4254, about 1.088, already past the end.
    const Formula formulas[] = {
        {Ease::Linear, [](double t) { return t; }},
        {Ease::OutQuad, [](double t) { return 1 - (1 - t) * (1 - t); }},
        {Ease::OutBack,
         [](double t) { return 1 + 2.70158 * std::pow(t - 1, 3) + 1.70158 * std::pow(t - 1, 2); }},
        {Ease::InBack, [](double t) { return 2.70158 * t * t * t - 1.70158 * t * t; }},
        {Ease::InQuad, [](double t) { return t * t; }},
        {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }},
        {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
        {Ease::InSine, [](double t) { return 1 - std::cos(t * M_PI / 2); }},
        {Ease::OutSine, [](double t) { return std::sin(t * M_PI / 2); }},
    };
    for (const auto& [ease, f] : formulas) {
        SCOPED_TRACE(EaseName(ease));
        for (double t : {0.1, 0.25, 0.5, 0.75, 0.9})
            EXPECT_NEAR(EaseValue(ease, static_cast<float>(t)), f(t), 1e-6) << "t = " << t;
    }
}

TEST(Eases, TheDefaultIsOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Eases, BackEasesOvershootAndTheirParameterSetsHowFar) {
    float peak = 0, dip = 0;
    // Steps of 0.01 are fine enough to find the extremes: by the formulas in-back is lowest near t
    // = 0.42 and out-back highest near 0.58.
    for (int i = 0; i <= 100; ++i) {
        peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.0f));
        dip = std::min(dip, EaseValue(Ease::InBack, i / 100.0f));
    }
    EXPECT_NEAR(peak, 1.1, 0.01);  // out-back runs about 10 % past the end
    EXPECT_NEAR(dip, -0.1, 0.01);
    // By the out-back formula, 4 in place of 1.70158 and 5 in place of 2.70158 give 1.12 at t =
    // 0.8, against about 1.046.
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f, 4.0f), EaseValue(Ease::OutBack, 0.8f));
}

// In-out curves are the in curve squeezed into the first half and mirrored into the second.
TEST(Eases, InOutCurvesAreTheirInCurveMirrored) {
    const std::pair<Ease, Ease> families[] = {
        {Ease::InSine, Ease::InOutSine},     {Ease::InQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::InOutCubic},   {Ease::InQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::InOutQuint},   {Ease::InCirc, Ease::InOutCirc},
        {Ease::InBounce, Ease::InOutBounce}, {Ease::InElastic, Ease::InOutElastic},
    };
    for (const auto& [in, inOut] : families) {
        SCOPED_TRACE(EaseName(inOut));
        // Samples stay below 0.5 so that 2 * t is not clamped; 1 - t covers the second half. For
        // InOutQuad at 0.2 that is half of 0.4 squared, 0.08, and 0.92 at 0.8.
        for (float t : {0.1f, 0.2f, 0.3f, 0.45f}) {
            EXPECT_NEAR(EaseValue(inOut, t), 0.5f * EaseValue(in, 2 * t), 1e-4) << t;
            EXPECT_NEAR(EaseValue(inOut, 1 - t), 1 - 0.5f * EaseValue(in, 2 * t), 1e-4) << t;
        }
    }
}

TEST(Eases, OutCurvesAreTheirInCurveTurnedAround) {
    const std::pair<Ease, Ease> families[] = {
        {Ease::InSine, Ease::OutSine},   {Ease::InQuad, Ease::OutQuad},
        {Ease::InCubic, Ease::OutCubic}, {Ease::InQuart, Ease::OutQuart},
        {Ease::InQuint, Ease::OutQuint}, {Ease::InCirc, Ease::OutCirc},
        {Ease::InBack, Ease::OutBack},   {Ease::InBounce, Ease::OutBounce},
        {Ease::InExpo, Ease::OutExpo},
    };
    for (const auto& [in, out] : families) {
        SCOPED_TRACE(EaseName(out));
        for (float t : {0.1f, 0.3f, 0.5f, 0.8f})
            EXPECT_NEAR(EaseValue(out, t), 1 - EaseValue(in, 1 - t), 1e-4) << t;
    }
}

TEST(Eases, FlashFlickersBackToTheStartAndSettlesOnTheEnd) {
    // Three legs: out to the end, back to the start, out again.
    EXPECT_NEAR(EaseValue(Ease::Flash, 1 / 3.0f), 1, 1e-5);
    // Each leg is a straight line a third of the time long, so 5/6 is the middle of the last one.
    EXPECT_NEAR(EaseValue(Ease::Flash, 2 / 3.0f), 0, 1e-5);
    EXPECT_NEAR(EaseValue(Ease::Flash, 5 / 6.0f), 0.5, 1e-5);
    // An even number of legs would end on the start: it is made odd.
    EXPECT_NEAR(EaseValue(Ease::Flash, 0.2f, 4), 1, 1e-5);
    // Asking for 4 gives 5 legs of 0.2 each, so the peak is at 0.2 and the return at 0.4. Four
    // legs would last 0.25 each and give 0.8 at 0.2.
    EXPECT_NEAR(EaseValue(Ease::Flash, 0.4f, 4), 0, 1e-5);
    EXPECT_EQ(EaseValue(Ease::Flash, 1.0f, 4), 1.0f);
}

TEST(EaseNames, EveryNameReadsBackAndUnknownNamesAreRefused) {
    for (Ease e : AllEases()) {
        Ease back = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(e), back)) << EaseName(e);
        EXPECT_EQ(back, e);
    }
    // The results start on values other than the expected ones, so a parser that reports success
    // without writing is caught.
    Ease e = Ease::Linear;
    EXPECT_TRUE(ParseEase("outback", e));
    EXPECT_EQ(e, Ease::OutBack);
    // Letter case is ignored, but the whole name has to match: one letter too many is refused.
    EXPECT_FALSE(ParseEase("OutBackk", e));
    EXPECT_FALSE(ParseEase("", e));
    RotateMode m = RotateMode::Shortest;
    // The accepted text need not be the enumerator's own name: Beyond360 reads as FullTurn.
    EXPECT_TRUE(ParseRotateMode("Beyond360", m));
    EXPECT_EQ(m, RotateMode::FullTurn);
    LoopType l = LoopType::Restart;
    EXPECT_TRUE(ParseLoopType("yoyo", l));
    EXPECT_EQ(l, LoopType::Yoyo);
}

}  // namespace
}  // namespace sudsy
