// The run state and the loading scene: first launch, later passes in one run, restarts.
#include "ads/local_ads_shuffler.h"
#include "tests/flow/flow_fixture.h"

namespace sudsy::test {
namespace {

// Drives the real loading scene. What carries over between passes is split: GameManager keeps its
// flags within one run, while the preferences also survive a restart.
class LoadingTest : public FlowTest {
protected:
    // Looks the bar up on each call, because every pass builds the scene anew. Valid only while
    // the loading scene is up.
    Image& Bar() { return *FindAny("Canvas/LoadingBar/Fill")->GetComponent<Image>(); }
    // Skips destroyed objects that may still be in the engine's list, so a GameManager that has
    // just been removed doesn't count.
    int LiveGameManagers() {
        int n = 0;
        for (const auto& o : engine->objects())
            if (o->alive() && o->GetComponent<GameManager>() != nullptr) ++n;
        return n;
    }
    // A first pass into the stand-in first level.
    void PlayFirstPass() {
        ASSERT_TRUE(engine->LoadSceneNow(kLoadingScene));
        // The bar needs about 2.5 s, so three seconds leave a margin.
        ASSERT_TRUE(RunUntilScene(kFirstLevel, 3));
    }
};

TEST_F(LoadingTest, FirstLaunchStoresTheFirstLevelAndShowsThePolicyWithoutAnInterstitial) {
    // The missing key is what makes this a first launch; the pass below sets it to 1.
    ASSERT_FALSE(prefs.HasKey("Begin"));
    ASSERT_TRUE(engine->LoadSceneNow(kLoadingScene));
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/PrivacyButton"));
    EXPECT_FALSE(Shown("Canvas/AdsPanel"));
    EXPECT_TRUE(Shown("Canvas/GameTitle"));
    EXPECT_TRUE(Shown("Canvas/Decoration"));
    EXPECT_EQ(prefs.GetInt("Begin"), 1);
    EXPECT_EQ(prefs.GetString("SceneName"), "wind screen");

    // The first stage reaches 0.7 at 2 s; the second stage reaches 1 half a second later.
    Seconds(1.9f);
    // Just over 1.9 s in, still short of the first stage's end at 2 s. The next 0.2 s lands
    // between the stages, and the last 0.6 s covers the end at 2.5 s.
    EXPECT_LT(Bar().fillAmount(), 0.7f);
    Seconds(0.2f);
    EXPECT_GE(Bar().fillAmount(), 0.7f);
    EXPECT_LT(Bar().fillAmount(), 1.0f);
    EXPECT_EQ(engine->sceneName(), kLoadingScene);
    EXPECT_TRUE(RunUntilScene(kFirstLevel, 0.6f));
    EXPECT_EQ(InterstitialRequests(), 0);
    EXPECT_FALSE(log.Contains("AddCalled"));
    ASSERT_TRUE(GameManager::i);
    EXPECT_FALSE(GameManager::i->isFirst);
    EXPECT_FALSE(GameManager::i->IsCrossAdd);
}

TEST_F(LoadingTest, ASecondPassKeepsTheFirstGameManagerAndShowsThePromotionFirst) {
    PlayFirstPass();
    // Kept to compare identities after the reload: the same object must still be the current one.
    GameManager* live = GameManager::i.get();
    // What the level-complete screen's next button does before returning here.
    live->IsCrossAdd = true;
    live->isFirst = false;
    prefs.SetString("SceneName", "Second Level");
    StandInScene("Second Level");
    engine->LoadScene(kLoadingScene);
    // LoadScene only asks for the change, so frames must run before the new scene can be checked.
    Frames(2);
    // The loading scene brings a GameManager of its own each time. The newcomer has to give way,
    // or the flags set above would be lost.
    EXPECT_EQ(LiveGameManagers(), 1);
    EXPECT_EQ(GameManager::i.get(), live);
    EXPECT_TRUE(live->IsCrossAdd);
    EXPECT_FALSE(live->isFirst);

    EXPECT_TRUE(Shown("Canvas/AdsPanel"));
    EXPECT_FALSE(Shown("Canvas/GameTitle"));
    EXPECT_FALSE(Shown("Canvas/PrivacyButton"));
    // The panel has no time-out.
    Seconds(5);
    EXPECT_EQ(engine->sceneName(), kLoadingScene);
    // The bar doesn't start until the player closes the panel, so the two seconds below count from
    // the click.
    EXPECT_FLOAT_EQ(Bar().fillAmount(), 0);

    ASSERT_TRUE(Click("Canvas/AdsPanel/NextButton"));
    EXPECT_FALSE(Shown("Canvas/AdsPanel"));
    EXPECT_TRUE(Shown("Canvas/GameTitle"));
    Seconds(1.9f);
    // The interstitial is asked for as the first stage ends at 2 s: not yet at about 1.9 s, and
    // once by 2.05 s.
    EXPECT_EQ(InterstitialRequests(), 0);
    Seconds(0.15f);
    EXPECT_EQ(InterstitialRequests(), 1);
    EXPECT_EQ(log.Count("AddCalled"), 1);
    EXPECT_TRUE(RunUntilScene("Second Level", 0.6f));
    EXPECT_EQ(prefs.GetString("SceneName"), "Second Level");
}

TEST_F(LoadingTest, AnUnpaidBonusSkipsTheInterstitial) {
    PlayFirstPass();
    GameManager::i->IsCrossAdd = true;
    // The one flag that differs from the pass above which did ask for an interstitial, so it alone
    // accounts for the missing request.
    GameManager::i->reward = true;
    engine->LoadScene(kLoadingScene);
    Frames(2);
    ASSERT_TRUE(Click("Canvas/AdsPanel/NextButton"));
    EXPECT_TRUE(RunUntilScene(kFirstLevel, 3));
    EXPECT_EQ(InterstitialRequests(), 0);
    EXPECT_FALSE(log.Contains("AddCalled"));
    // The bonus waits for the next payout.
    EXPECT_TRUE(GameManager::i->reward);
}

TEST_F(LoadingTest, ARestartResumesAtTheStoredLevelWithThePolicyShownAgain) {
    PlayFirstPass();
    GameManager::i->IsCrossAdd = true;
    prefs.SetString("SceneName", "Level Five");
    prefs.SetInt("LevelCounter", 5);

    NewRun();
    StandInScene("Level Five");
    ASSERT_TRUE(engine->LoadSceneNow(kLoadingScene));
    Frames(1);
    ASSERT_TRUE(GameManager::i);
    // The flags are back at their starting values although IsCrossAdd was set before the restart,
    // so the policy shows instead of the promotion.
    EXPECT_TRUE(GameManager::i->isFirst);
    EXPECT_FALSE(GameManager::i->IsCrossAdd);
    EXPECT_TRUE(Shown("Canvas/PrivacyButton"));
    EXPECT_FALSE(Shown("Canvas/AdsPanel"));
    EXPECT_TRUE(RunUntilScene("Level Five", 3));
    EXPECT_EQ(InterstitialRequests(), 0);
    EXPECT_EQ(prefs.GetInt("LevelCounter"), 5);
}

TEST_F(LoadingTest, AStoredEmptySceneNameIsRefusedWithAClearLine) {
    // Marks the game as launched before without storing a scene name, so the pass doesn't fill in
    // the first level.
    prefs.SetInt("Begin", 1);
    ASSERT_TRUE(engine->LoadSceneNow(kLoadingScene));
    // Past the 2.5 s at which the load is tried, so the refusal has happened and the loading scene
    // has stayed up.
    Seconds(3);
    EXPECT_EQ(engine->sceneName(), kLoadingScene);
    EXPECT_TRUE(log.Contains("the scene name is empty"));
}

TEST_F(LoadingTest, ThePolicyButtonOpensThePrivacyPage) {
    ASSERT_TRUE(engine->LoadSceneNow(kLoadingScene));
    Frames(1);
    ASSERT_TRUE(Click("Canvas/PrivacyButton"));
    // The fixture sets the web layer to record, so the page shows up as a trace event.
    const auto urls = trace.Of("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], GameLinks().privacyPolicy);
}

// The store pages come from the links settings, in the pictures' order, not from the scene.
TEST_F(LoadingTest, ThePromotionPictureOpensItsStorePageFromTheLinksSettings) {
    web::LinksLoad load = web::LoadLinks(std::string(SUDSY_SOURCE_DIR) + "/" + web::kLinksFile);
    // Without the file the links would be defaults, and the test would say nothing about the
    // settings.
    ASSERT_TRUE(load.fromFile) << load.error;
    // Gives each promotion an address that ends in its index, so the opened page tells which
    // picture it belongs to.
    for (size_t k = 0; k < load.links.promotions.size(); ++k)
        load.links.promotions[k].android = "https://sudsy.example/test/" + std::to_string(k);
    // The fixture's destructor puts the default links back, so the test addresses don't reach
    // other tests.
    SetGameLinks(load.links);
    PlayFirstPass();
    GameManager::i->IsCrossAdd = true;
    engine->LoadScene(kLoadingScene);
    Frames(3);
    ASSERT_TRUE(Click("Canvas/AdsPanel/Promo"));
    // The shuffler picks the picture, so the test asks which one is up instead of expecting a
    // fixed one.
    const int shown =
        FindAny("Canvas/AdsPanel/Promo")->GetComponent<LocalAdsShuffler>()->shownIndex();
    const auto urls = trace.Of("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], "https://sudsy.example/test/" + std::to_string(shown));
}

TEST_F(LoadingTest, StartingInALevelMakesTheRunStateALoadingPassLeaves) {
    StandInScene("Tile Floor");
    // Called before the load, as the level expects the run state to exist. The reference stays
    // good because the same GameManager lives on through the scene change.
    GameManager& g = PrepareFreshRun(*engine, "Tile Floor");
    ASSERT_TRUE(engine->LoadSceneNow("Tile Floor"));
    Frames(1);
    EXPECT_EQ(GameManager::i.get(), &g);
    EXPECT_FALSE(g.isFirst);
    EXPECT_FALSE(g.IsCrossAdd);
    EXPECT_FALSE(g.reward);
    // The stored values match a loading pass too, so a later restart resumes at this level.
    EXPECT_EQ(prefs.GetInt("Begin"), 1);
    EXPECT_EQ(prefs.GetString("SceneName"), "Tile Floor");
}

}  // namespace
}  // namespace sudsy::test
