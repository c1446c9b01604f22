/*
 * Checks when a claim object carrying RewardedVideoAdsSingle stays visible: first against marks
 * saved in the preferences before its first frame, then after rewarded videos that bring no
 * reward. Both tests build the object in the fixture's engine, drive it by running frames, and
 * read the outcome from the object's active state. The second also counts the recorded ad events.
 */
#include <gtest/gtest.h>

#include "flow/rewarded_video_ads_single.h"
#include "tests/adsframe/fixture.h"

namespace sudsy::test {
namespace {

struct MarkCase {
    const char* name;
    const char* key;
    const char* stored;  // saved under "claim1"
    bool shown;
};

class WatchedMark : public GameTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(WatchedMark, OnlyAWatchedMarkUnderItsOwnKeyHidesTheClaim) {
    prefs_.SetString("claim1", GetParam().stored);
    Object& o = engine.CreateObject("Claim");
    o.AddComponent<RewardedVideoAdsSingle>().rewardUniqID = GetParam().key;
    Frames(1);
    EXPECT_EQ(o.activeSelf(), GetParam().shown);
}

// "otherValue" differs from the watched mark only in the case of its first letter, so the
// comparison must be case-sensitive. "emptyKey" and "absentKey" leave a watched mark under claim1
// that the object must not take for its own.
INSTANTIATE_TEST_SUITE_P(, WatchedMark,
                         testing::Values(MarkCase{"watched", "claim1", "Watched", false},
                                         MarkCase{"otherValue", "claim1", "watched", true},
                                         MarkCase{"emptyKey", "", "Watched", true},
                                         MarkCase{"absentKey", "claim2", "Watched", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(GameTest, AClaimVideoClosedEarlyOrNotAvailableChangesNothing) {
    ads_.Initialize();
    Object& o = engine.CreateObject("Claim");
    auto& claim = o.AddComponent<RewardedVideoAdsSingle>();
    ads_.SetNextOutcome(ads::AdKind::Rewarded, ads::Outcome::Closed);
    claim.ShowRewardeVideo();
    Frames(120);
    // The outcome is set again before the second request; the 120 frames before it let the first
    // video finish closing.
    ads_.SetNextOutcome(ads::AdKind::Rewarded, ads::Outcome::None);
    claim.ShowRewardeVideo();
    Frames(120);
    // No run flags touched and no screen needed: a true result would have raised both.
    EXPECT_TRUE(o.activeSelf());
    ASSERT_EQ(Ads("rewarded").size(), 3u);  // shown, closed, none
}

}  // namespace
}  // namespace sudsy::test
