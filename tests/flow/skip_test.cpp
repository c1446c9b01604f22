// The level skip: a watched video jumps to the target with the bonus earned.
#include "tests/flow/flow_fixture.h"

namespace sudsy::test {
namespace {

class SkipTest : public FlowTest {
protected:
    SkipTest() { StandInScene(kSkipTarget); }
    static constexpr const char* kSkipTarget = "Skip Target";
    static constexpr const char* kSkip = "LevelCanvas/Skip";
    static constexpr const char* kGalleryButton = "LevelCanvas/GalleryButton";

    int SceneLoads() const { return static_cast<int>(trace.Of("scene").size()); }

    // The scene binds the skip to the test level itself; these tests watch it go elsewhere.
    void AimSkipAtTarget() {
        auto* button = FindAny(kSkip)->GetComponent<Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->onClick.size(), 1u);
        button->onClick[0].arg = std::string(kSkipTarget);
    }
};

TEST_F(SkipTest, AWatchedVideoLoadsTheTargetDirectlyAndThePayoutThereIsNineHundred) {
    StartTestLevel();
    AimSkipAtTarget();
    prefs.SetInt("LevelCounter", 3);
    ads->SetNextOutcome(ads::AdKind::Rewarded, ads::Outcome::Watched);
    ASSERT_TRUE(Click(kSkip));
    ASSERT_TRUE(RunUntilScene(kSkipTarget, 8));
    EXPECT_EQ(prefs.GetString("SceneName"), kSkipTarget);
    EXPECT_TRUE(GameManager::i->reward);
    EXPECT_TRUE(GameManager::i->IsCrossAdd);
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 3);
    EXPECT_EQ(prefs.GetInt("Diamonds"), 0);
    EXPECT_EQ(InterstitialRequests(), 0);
    for (const auto& e : trace.Of("scene")) EXPECT_NE(e["name"], kLoadingScene);

    // The target level's payout carries the bonus.
    ASSERT_TRUE(engine->LoadSceneNow(kTestLevel));
    Frames(1);
    Screen().NextLevelFun(kTestLevel);
    ASSERT_TRUE(RunUntilScene(kLoadingScene, 4));
    EXPECT_EQ(prefs.GetInt("Diamonds"), 900);
    EXPECT_FALSE(GameManager::i->reward);
    // And the loading pass after a skip shows the promotion first.
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/AdsPanel"));
}

TEST_F(SkipTest, AClosedVideoLeavesThePlayerInTheLevelAndTheButtonWorksAgain) {
    StartTestLevel();
    AimSkipAtTarget();
    ads->SetNextOutcome(ads::AdKind::Rewarded, ads::Outcome::Closed);
    ASSERT_TRUE(Click(kSkip));
    Seconds(8);
    EXPECT_EQ(engine->sceneName(), kTestLevel);
    EXPECT_TRUE(Shown(kSkip));
    EXPECT_FALSE(GameManager::i->reward);
    EXPECT_FALSE(GameManager::i->IsCrossAdd);

    ads->SetNextOutcome(ads::AdKind::Rewarded, ads::Outcome::Watched);
    ASSERT_TRUE(Click(kSkip));
    EXPECT_TRUE(RunUntilScene(kSkipTarget, 8));
}

TEST_F(SkipTest, AWatchedMarkHidesTheButtonAndAnEmptyOneDoesNot) {
    StartTestLevel();
    auto* skip = FindAny(kSkip)->GetComponent<SkipRewardedScript>();
    ASSERT_NE(skip, nullptr);
    ASSERT_FALSE(skip->rewardUniqID.empty());
    EXPECT_TRUE(Shown(kSkip));

    prefs.SetString(skip->rewardUniqID, "Watched");
    ASSERT_TRUE(engine->LoadSceneNow(kTestLevel));
    Frames(1);
    EXPECT_FALSE(Shown(kSkip));
}

// The player skips, then opens the tool gallery while the video plays; the video ends with time
// stopped. The level it loads must run, and its own gallery must open and close.
TEST_F(SkipTest, AVideoEndingWhileTheGalleryIsOpenStartsTheNextLevelRunning) {
    StartTestLevel();  // the scene's skip goes to the test level again
    ads->SetNextOutcome(ads::AdKind::Rewarded, ads::Outcome::Watched);
    ASSERT_TRUE(Click(kSkip));
    Seconds(0.5f);
    ASSERT_TRUE(Click(kGalleryButton));
    Seconds(0.5f);
    ASSERT_FLOAT_EQ(engine->time.timeScale, 0);
    const int loads = SceneLoads();
    for (int k = 0; k < 600 && SceneLoads() == loads; ++k) Frames(1);
    ASSERT_EQ(SceneLoads(), loads + 1) << "the watched video skips";
    Frames(1);
    EXPECT_FLOAT_EQ(engine->time.timeScale, 1);
    const double sceneTime = engine->time.sceneTime;
    Seconds(0.5f);
    EXPECT_GT(engine->time.sceneTime, sceneTime) << "the level runs";
    ASSERT_TRUE(Click(kGalleryButton));
    Seconds(0.5f);
    EXPECT_TRUE(Screen().isgalleryActive);
    ASSERT_TRUE(Click("LevelCanvas/galleryPannel/CloseButton"));
    EXPECT_FLOAT_EQ(engine->time.timeScale, 1);
}

// The player skips, the video is up while the level finishes in the background, and it ends
// with the level-complete screen shown: the level is paid and counted through the next button,
// and the late skip changes nothing.
TEST_F(SkipTest, AVideoEndingAfterTheHandOffIsVoid) {
    StartTestLevel();
    AimSkipAtTarget();
    prefs.SetInt("LevelCounter", 3);
    ads->SetNextOutcome(ads::AdKind::Rewarded, ads::Outcome::Watched);
    ASSERT_TRUE(Click(kSkip));
    Seconds(1);
    Screen().LevelCompleteFun();
    Seconds(6);  // the video ends meanwhile
    EXPECT_EQ(engine->sceneName(), kTestLevel);
    EXPECT_FALSE(GameManager::i->reward);
    ASSERT_TRUE(Click(std::string(kContent) + "/NextButton"));
    ASSERT_TRUE(RunUntilScene(kLoadingScene, 4));
    EXPECT_EQ(prefs.GetInt("Diamonds"), 300);
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 4);
    EXPECT_EQ(prefs.GetString("SceneName"), kTestLevel);
    for (const auto& e : trace.Of("scene")) EXPECT_NE(e["name"], kSkipTarget);
}

}  // namespace
}  // namespace sudsy::test
