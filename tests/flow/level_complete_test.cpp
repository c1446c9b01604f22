// The level-complete screen on the test level: reveal, payouts, awards, the gallery, the claim.
#include <climits>

#include "tests/flow/flow_fixture.h"

namespace sudsy::test {
namespace {

// Plays the test level through its next button. The preferences belong to the fixture and outlive
// each restart of the level, so balances, counters and awards build up over several rounds in one
// test.
class LevelCompleteTest : public FlowTest {
protected:
    // The base constructor has already made the engine that holds this registration. A test that
    // calls NewRun gets a new engine and would have to register the scene again.
    LevelCompleteTest() { StandInScene("Next Level"); }

    // Presses next and plays until the payout has returned to the loading scene.
    void FinishThroughNext() {
        // Four seconds cover the coins and the two seconds between payout and load. A failed
        // ASSERT in a helper leaves only the helper, so the test itself goes on.
        Screen().NextLevelFun("Next Level");
        ASSERT_TRUE(RunUntilScene(kLoadingScene, 4));
    }
    // One finished level: play it and pay out, then start it again from its scene.
    void PlayLevelAndPayOut() {
        StartTestLevel();
        FinishThroughNext();
    }
    // The gap between two coins leaving, used to work out when the payout is due.
    float SecondsPerCoin() const { return 0.05f; }
};

TEST_F(LevelCompleteTest, TheRevealShowsThePanelHidesTheSkipAndGalleryAndTracesOneHandOff) {
    StartTestLevel();
    Object* backdrop = FindAny(std::string(kPanel) + "/Backdrop");
    Object* content = FindAny(std::string(kContent));
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(content, nullptr);
    EXPECT_FLOAT_EQ(backdrop->GetComponent<Image>()->alpha(), 0);
    EXPECT_TRUE(Shown("LevelCanvas/Skip"));
    EXPECT_TRUE(Shown("LevelCanvas/GalleryButton"));

    Screen().LevelCompleteFun();
    EXPECT_FALSE(Shown("LevelCanvas/Skip"));
    EXPECT_FALSE(Shown("LevelCanvas/GalleryButton"));
    // The reveal runs in order, and the waits add up: the backdrop is opaque by 0.3 s, the content
    // has full size by 0.8 s and the three stars by 1.9 s.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(backdrop->GetComponent<Image>()->alpha(), 1);
    Seconds(0.5f);
    EXPECT_EQ(content->transform().localScale(), Vec3(1));
    Seconds(1.1f);
    for (int n = 0; n < 3; ++n) {
        Object* star = FindAny(std::string(kContent) + "/Stars/Star" + std::to_string(n));
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->transform().localScale(), Vec3(1));
    }
    const auto handoffs = trace.Of("handoff");
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0]["scene"], kTestLevel);
}

TEST_F(LevelCompleteTest, NextPaysThreeHundredAfterTheCoinsThenCountsTheLevelAndLoads) {
    StartTestLevel();
    const int coins = static_cast<int>(Screen().coins.size());
    // With no coins the payout comes earlier and the timing below would not hold; that case has
    // its own test.
    ASSERT_GT(coins, 0);
    Screen().NextLevelFun("Next Level");
    // The run flags and the stored scene name change with the press itself, before any coin has
    // moved.
    EXPECT_TRUE(GameManager::i->IsCrossAdd);
    EXPECT_FALSE(GameManager::i->isFirst);
    EXPECT_EQ(prefs.GetString("SceneName"), "Next Level");
    EXPECT_FALSE(Shown(std::string(kContent) + "/NextButton"));
    EXPECT_FALSE(Shown(std::string(kContent) + "/ClaimButton"));

    // The group grows for 0.25 s, then one coin leaves every 0.05 s; the payout follows the last.
    Seconds(0.25f + SecondsPerCoin() * static_cast<float>(coins) - 0.05f);
    // With 10 coins, for example, the wait above is 0.25 + 0.5 - 0.05 = 0.7 s. The payout falls in
    // the next 0.1 s, so the balance is still untouched here.
    EXPECT_EQ(prefs.GetInt("Diamonds"), 0);
    Seconds(0.1f);
    EXPECT_EQ(prefs.GetInt("Diamonds"), 300);
    EXPECT_EQ(Screen().DiamondsCount, 300);
    // The counter's text gets one more frame to catch up with the new balance.
    Frames(1);
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Hud/DiamondCounter/Count"), "300");
    // Still 1 after the payout: the level is counted as finished only on the way to the loading
    // scene, two seconds later.
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 1);
    EXPECT_TRUE(RunUntilScene(kLoadingScene, 2.1f));
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 2);
    // Each landing coin ticks once.
    int soft = 0;
    // Counting the soft pulses ties the haptics to the coins: as many pulses as coins, none
    // missing or doubled.
    for (const auto& e : trace.Of("haptic"))
        if (e["pattern"] == "soft") ++soft;
    EXPECT_EQ(soft, coins);
}

TEST_F(LevelCompleteTest, WithoutCoinsThePayoutComesAsTheGroupHasGrown) {
    StartTestLevel();
    // Cleared after the start, because loading the level builds the screen and its coins afresh.
    Screen().coins.clear();
    Screen().NextLevelFun("Next Level");
    Seconds(0.2f);
    EXPECT_EQ(prefs.GetInt("Diamonds"), 0);
    Seconds(0.1f);
    EXPECT_EQ(prefs.GetInt("Diamonds"), 300);
    // The test is now at 2.2 s. The payout came at 0.25 s and the load follows two seconds later,
    // at 2.25 s, so the level is still up here and gone within the next 0.2 s.
    Seconds(1.9f);
    EXPECT_EQ(engine->sceneName(), kTestLevel);
    EXPECT_TRUE(RunUntilScene(kLoadingScene, 0.2f));
}

TEST_F(LevelCompleteTest, AnEarnedBonusPaysNineHundredOnceAndIsCleared) {
    StartTestLevel();
    GameManager::i->reward = true;
    FinishThroughNext();
    EXPECT_EQ(prefs.GetInt("Diamonds"), 900);
    // Checked before the level starts again, so it is the payout that cleared the flag and not the
    // restart. The second round then adds the plain 300: 900 + 300 = 1200.
    EXPECT_FALSE(GameManager::i->reward);
    PlayLevelAndPayOut();
    EXPECT_EQ(prefs.GetInt("Diamonds"), 1200);
}

TEST_F(LevelCompleteTest, ThePayoutStopsAtTheLargestBalanceInsteadOfWrapping) {
    // Only 100 below the limit, so adding 900 would overflow an int, which is undefined behaviour
    // in C++. The sum has to be capped before it is made.
    prefs.SetInt("Diamonds", INT_MAX - 100);
    StartTestLevel();
    GameManager::i->reward = true;
    FinishThroughNext();
    EXPECT_EQ(prefs.GetInt("Diamonds"), INT_MAX);
    StartTestLevel();
    Frames(1);
    // 2,147,483,647 is shown in billions with one decimal.
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Hud/DiamondCounter/Count"), "2.1B");
}

TEST_F(LevelCompleteTest, TheLevelLabelStartsAtOneAndCountsFinishedLevels) {
    StartTestLevel();
    // Nothing was stored before, so starting the level is what sets the counter to 1.
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 1);
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Hud/LevelLabel"), "Level : 1");
    FinishThroughNext();
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 2);
    StartTestLevel();
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Hud/LevelLabel"), "Level : 2");
}

TEST_F(LevelCompleteTest, AnAwardFillsInQuartersOverFourLevelsThenTheNextOneIsCurrent) {
    // A prefix: the award's number is appended below. Awards count from 0 but their keys from 1,
    // so award 0 fills FS1 and award 1 fills FS2.
    const std::string awards = std::string(kContent) + "/Awards/Award";
    for (int level = 1; level <= 4; ++level) {
        PlayLevelAndPayOut();
        // The stored share runs 0.25, 0.5, 0.75, 1 over the four payouts.
        EXPECT_FLOAT_EQ(prefs.GetFloat("FS1"), 0.25f * static_cast<float>(level)) << level;
    }
    StartTestLevel();
    // The move to the next award shows when the level starts again, as the screen picks the first
    // one that is not yet full.
    EXPECT_EQ(Screen().currentActiveAward(), 1);
    EXPECT_FALSE(Shown(awards + "0"));
    EXPECT_TRUE(Shown(awards + "1"));
    EXPECT_FALSE(Shown(awards + "2"));
    EXPECT_FLOAT_EQ(FindAny(awards + "1/Fill")->GetComponent<Image>()->fillAmount(), 0);
    // The fifth payout goes to the second award alone; the full first one keeps its 1.
    FinishThroughNext();
    EXPECT_FLOAT_EQ(prefs.GetFloat("FS1"), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("FS2"), 0.25f);
}

TEST_F(LevelCompleteTest, AFullThirdAwardStaysCurrentAndFull) {
    for (const char* key : {"FS1", "FS2", "FS3"}) prefs.SetFloat(key, 1);
    StartTestLevel();
    // There is no fourth award to move on to, so the index stays at the last one.
    EXPECT_EQ(Screen().currentActiveAward(), 2);
    FinishThroughNext();
    EXPECT_FLOAT_EQ(prefs.GetFloat("FS3"), 1);
    bool stored = false;
    for (const auto& e : trace.Of("prefs"))
        if (e["key"] == "FS3") stored = true;
    EXPECT_TRUE(stored) << "each payout stores the full award again";
}

TEST_F(LevelCompleteTest, TheGalleryStopsTimeWhileOpenAndTheGuardedLevelIgnoresPresses) {
    StartTestLevel();
    ASSERT_TRUE(Click("LevelCanvas/GalleryButton"));
    // Time stops once the panel has finished growing, so the test waits for that. The frames keep
    // coming at scale 0, which is why the close button still works.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(engine->time.timeScale, 0);
    EXPECT_TRUE(Screen().isgalleryActive);
    EXPECT_FALSE(Shown("LevelCanvas/Skip"));
    EXPECT_FALSE(Shown(std::string(kPanel) + "/Hud"));

    auto* level = engine->FindObjectOfType<TestLevelScript>();
    ASSERT_NE(level, nullptr);
    const double sceneTime = engine->time.sceneTime;
    // The same point scrubs the level once the gallery is closed, so a count of 0 here means the
    // press was held back, not that it missed.
    Tap(Vec2(540, 700));
    EXPECT_EQ(level->scrubs(), 0);
    // The tap ran a whole frame, which would have moved the scene time if the clock were not
    // stopped.
    EXPECT_DOUBLE_EQ(engine->time.sceneTime, sceneTime);

    ASSERT_TRUE(Click("LevelCanvas/galleryPannel/CloseButton"));
    EXPECT_FLOAT_EQ(engine->time.timeScale, 1);
    EXPECT_FALSE(Screen().isgalleryActive);
    EXPECT_TRUE(Shown("LevelCanvas/Skip"));
    EXPECT_TRUE(Shown(std::string(kPanel) + "/Hud"));
    Frames(2);  // the panel shrinks away
    Tap(Vec2(540, 700));
    EXPECT_EQ(level->scrubs(), 1);
}

// A quick second tap closes the gallery before it has finished growing.
TEST_F(LevelCompleteTest, TheGalleryClosedWhileOpeningLeavesTheLevelRunning) {
    StartTestLevel();
    ASSERT_TRUE(Click("LevelCanvas/GalleryButton"));
    // About 0.07 s, well before the panel is fully grown and time would stop.
    Frames(4);
    ASSERT_TRUE(Click("LevelCanvas/galleryPannel/CloseButton"));
    // Long enough for the opening to have finished had it not been cancelled; a leftover of it
    // would show as a time scale of 0.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(engine->time.timeScale, 1);
    EXPECT_FALSE(Screen().isgalleryActive);
    EXPECT_TRUE(Shown("LevelCanvas/Skip"));
    EXPECT_EQ(Screen().galleryPannel->transform().localScale(), Vec3(0));
    auto* level = engine->FindObjectOfType<TestLevelScript>();
    ASSERT_NE(level, nullptr);
    Tap(Vec2(540, 700));
    EXPECT_EQ(level->scrubs(), 1);
}

// How the rewarded video ends, whether that earns the bonus, and the diamonds the next payout then
// adds to an empty balance.
struct ClaimCase {
    ads::Outcome outcome;
    bool rewarded;
    int payout;
};

class ClaimTest : public LevelCompleteTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimTest, TheClaimVideoDecidesTheBonus) {
    const ClaimCase c = GetParam();
    StartTestLevel();
    Screen().LevelCompleteFun();
    // The reveal takes about 1.9 s, and the claim button is clicked on screen, so it must have
    // reached its place.
    Seconds(2);
    // Set before the click, since the click is what asks for the video.
    ads->SetNextOutcome(ads::AdKind::Rewarded, c.outcome);
    ASSERT_TRUE(Click(std::string(kContent) + "/ClaimButton"));
    EXPECT_TRUE(GameManager::i->IsCrossAdd);
    EXPECT_FALSE(GameManager::i->isFirst);
    EXPECT_EQ(prefs.GetString("SceneName"), kTestLevel);  // the claim button's binding
    Seconds(8);                                           // longer than any video
    EXPECT_EQ(GameManager::i->reward, c.rewarded);
    // The button goes away only when the bonus was earned; after a closed or failed video it can
    // be pressed again.
    EXPECT_EQ(Shown(std::string(kContent) + "/ClaimButton"), !c.rewarded);
    // The picture announces the payout: nine for 900, three for 300.
    EXPECT_EQ(Screen().getCoin->sprite, c.rewarded ? Screen().nine : Screen().three);

    ASSERT_TRUE(Click(std::string(kContent) + "/NextButton"));
    ASSERT_TRUE(RunUntilScene(kLoadingScene, 4));
    EXPECT_EQ(prefs.GetInt("Diamonds"), c.payout);
    EXPECT_FALSE(GameManager::i->reward);
}

// Only a video watched to the end triples the payout. Closing it early and having none to show
// both leave the plain 300.
INSTANTIATE_TEST_SUITE_P(Outcomes, ClaimTest,
                         ::testing::Values(ClaimCase{ads::Outcome::Watched, true, 900},
                                           ClaimCase{ads::Outcome::Closed, false, 300},
                                           ClaimCase{ads::Outcome::None, false, 300}));

}  // namespace
}  // namespace sudsy::test
