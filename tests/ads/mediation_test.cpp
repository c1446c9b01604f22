/*
 * Sends banner, interstitial and rewarded requests to Mediation and follows each one through the
 * trace outcome, the overlay and the reward callback. Time moves only through Frames, 0.25 s a
 * step unless given, and the first Update after a request counts as the rest of the request's
 * frame: a 2 s video needs 1 + 8 frames. Headless, a card closes itself when its video ends; on
 * screen it waits for CloseAd. Callbacks run from a later Update, not inside the request or the
 * close, and a request that shows nothing drops its callback.
 */
#include "platform/core/current.h"
#include "tests/ads/ads_fixture.h"

namespace sudsy::ads {
namespace {

TEST_F(AdsTest, RequestsBeforeInitialiseShowNothingAndNeverCallBack) {
    Mediation& m = Make();
    std::vector<bool> results;
    m.ShowBanner(BannerPosition::Top);
    m.ShowInterstitial();
    m.ShowRewarded(Into(results));
    // 10 s, well past the longest video of 3 s, so a late card or callback would have shown itself
    // by now.
    Frames(40);

    EXPECT_FALSE(m.overlay().banner);
    EXPECT_EQ(m.overlay().card, Overlay::Card::None);
    EXPECT_TRUE(results.empty());
    for (const auto& e : Ads()) EXPECT_EQ(e["outcome"], "not-initialised") << e.dump();
}

TEST_F(AdsTest, OneBannerAtMostAtTheRequestedEdge) {
    Mediation& m = Started();
    m.ShowBanner(BannerPosition::Bottom);
    EXPECT_EQ(m.overlay().banner, BannerPosition::Bottom);
    EXPECT_EQ(LastAd()["position"], "bottom");
    EXPECT_EQ(LastAd()["network"], "Harbor");

    // Asking for the other edge moves the one banner; asking for the edge it is already on changes
    // nothing and is traced as such.
    m.ShowBanner(BannerPosition::Top);
    EXPECT_EQ(m.overlay().banner, BannerPosition::Top);
    EXPECT_EQ(LastAd()["outcome"], "moved");
    m.ShowBanner(BannerPosition::Top);
    EXPECT_EQ(LastAd()["outcome"], "already-shown");

    m.HideBanner();
    EXPECT_FALSE(m.overlay().banner);
    EXPECT_EQ(LastAd()["outcome"], "hidden");
    m.HideBanner();
    EXPECT_EQ(LastAd()["outcome"], "none");
}

TEST_F(AdsTest, AdsSwitchedOffRefuseBannersAndInterstitialsButNotRewardedVideos) {
    Mediation& m = Started();
    m.ShowBanner(BannerPosition::Bottom);
    m.SetAdsRemoved(true);
    EXPECT_FALSE(m.overlay().banner) << "a shown banner goes with the ads";

    m.ShowBanner(BannerPosition::Top);
    EXPECT_EQ(LastAd()["outcome"], "refused");
    // Quill has an interstitial ready, so the refusal comes from the switch and not from a lack of
    // ads.
    m.ShowInterstitial("Quill");
    EXPECT_EQ(LastAd()["outcome"], "refused");
    Frames(20);
    EXPECT_FALSE(m.overlay().banner);
    EXPECT_EQ(m.overlay().card, Overlay::Card::None);

    std::vector<bool> results;
    m.ShowRewarded(Into(results));
    Frames(20);
    EXPECT_EQ(results, std::vector<bool>{true});

    // Replaces the package over the same prefs_, which is how the saved switch is read back; m is
    // dead from here.
    Mediation& again = Started();
    EXPECT_TRUE(again.adsRemoved()) << "the switch is saved";
}

TEST_F(AdsTest, NoNetworkReadyShowsNothingAndNeverCallsBack) {
    AdsSettings none = ThreeNetworks();
    // Both flags go off on each network, so naming Quill below cannot help either.
    for (auto& n : none.networks) n.interstitialReady = n.rewardedReady = false;
    AdsSettings scriptedNone = ThreeNetworks();
    scriptedNone.headlessRewarded = scriptedNone.headlessInterstitial = Outcome::None;
    const struct {
        const char* name;
        AdsSettings settings;
    } cases[] = {{"no network has one", none},
                 {"no networks at all", AdsSettings{}},
                 {"headless setting none", scriptedNone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mediation& m = Started(c.settings);
        std::vector<bool> results;
        m.ShowInterstitial();
        EXPECT_EQ(LastAd()["outcome"], "none");
        m.ShowRewarded(Into(results), "Quill");
        EXPECT_EQ(LastAd()["outcome"], "none");
        // Without a card there is nothing to end, and the callback stays silent: a caller must not
        // wait for a false to learn that no video came.
        Frames(40);
        EXPECT_EQ(m.overlay().card, Overlay::Card::None);
        EXPECT_TRUE(results.empty());
    }
}

// The fallback takes the first network in list order that has the wanted kind, not the first in
// the list: a rewarded request for Harbor, which has none, goes to Meadow. An unknown name falls
// back in the same way.
TEST_F(AdsTest, ANamedNetworkServesWhenReadyElseTheFirstReadyOne) {
    const struct {
        AdKind kind;
        const char* wanted;
        const char* served;
    } cases[] = {
        {AdKind::Interstitial, "", "Harbor"},       {AdKind::Interstitial, "Quill", "Quill"},
        {AdKind::Interstitial, "Meadow", "Harbor"}, {AdKind::Interstitial, "Nobody", "Harbor"},
        {AdKind::Rewarded, "", "Meadow"},           {AdKind::Rewarded, "Quill", "Quill"},
        {AdKind::Rewarded, "Harbor", "Meadow"},
    };
    Mediation& m = Started();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wanted) + " wanted");
        if (c.kind == AdKind::Interstitial) {
            m.ShowInterstitial(c.wanted);
        } else {
            m.ShowRewarded([](bool) {}, c.wanted);
        }
        EXPECT_EQ(LastAd()["network"], c.served);
        // The trace keeps the name asked for next to the one that served, so a fallback can be
        // seen.
        EXPECT_EQ(LastAd()["requested_network"], c.wanted);
        EXPECT_EQ(m.overlay().cardNetwork, c.served);
        // Harbor's 3 s is the longest and needs 13 frames. A card still up would turn the next
        // case's request into "busy".
        Frames(20);  // headless: watched to the end, closed
        ASSERT_EQ(m.overlay().card, Overlay::Card::None);
    }
}

TEST_F(AdsTest, WatchedRewardedCallsBackTrueOnceAfterTheVideoRanInALaterFrame) {
    Mediation& m = Started();
    std::vector<bool> results;
    m.ShowRewarded(Into(results));  // Meadow: 2 s
    EXPECT_TRUE(results.empty()) << "never inside the request";
    Frames(1);  // the rest of the request's frame
    Frames(7);  // 1.75 s
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(m.overlay().card, Overlay::Card::Rewarded);
    // The countdown rounds up: 0.25 s left still reads as 1.
    EXPECT_EQ(m.overlay().countdownSeconds, 1);
    Frames(1);  // 2 s
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(m.overlay().card, Overlay::Card::None);
    EXPECT_EQ(AdsOf("rewarded").back()["outcome"], "watched");
    Frames(20);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(AdsTest, ClosedEarlyCallsBackFalseInTheNextFrame) {
    AdsSettings s = ThreeNetworks();
    s.headlessRewarded = Outcome::Closed;
    Mediation& m = Started(s);
    std::vector<bool> results;
    m.ShowRewarded(Into(results));
    Frames(1);
    EXPECT_TRUE(results.empty()) << "not in the request's own frame";
    // The second frame already delivers false, long before Meadow's 2 s are over.
    Frames(1);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(AdsOf("rewarded").back()["outcome"], "closed");
}

TEST_F(AdsTest, TheScriptsOverrideDecidesOnlyTheNextRequest) {
    Mediation& m = Started();
    std::vector<bool> results;
    // The override is used up by one request, so the second video falls back to the headless
    // setting and is watched.
    m.SetNextOutcome(AdKind::Rewarded, Outcome::Closed);
    m.ShowRewarded(Into(results));
    Frames(20);
    m.ShowRewarded(Into(results));
    Frames(20);
    m.SetNextOutcome(AdKind::Rewarded, Outcome::None);
    m.ShowRewarded(Into(results));
    Frames(20);
    // Three requests give two values, since the one with outcome None never calls back.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(AdsOf("rewarded").back()["outcome"], "none");
}

TEST_F(AdsTest, OnScreenThePlayerClosesTheRewardedCardEarlyOrAtItsEnd) {
    // Of the frames before the close, the first is not counted: 5 frames make 1 s of the 2 s
    // video, and 20 make 4.75 s, past its end.
    const struct {
        const char* name;
        int framesBeforeClose;
        std::vector<bool> expected;
    } cases[] = {{"closed in the request's frame", 0, {false}},
                 {"closed with a second left", 5, {false}},
                 {"closed after its end", 20, {true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mediation& m = Started(ThreeNetworks(), /*headless=*/false);
        m.AnswerConsent(false);
        // Into keeps a reference to this vector, so it has to outlive the callback; the frames run
        // after CloseAd deliver it within the same pass.
        std::vector<bool> results;
        m.ShowRewarded(Into(results));  // 2 s
        EXPECT_EQ(m.overlay().countdownSeconds, 2);
        EXPECT_TRUE(m.overlay().closable) << "a rewarded video can always be closed";
        Frames(c.framesBeforeClose);
        EXPECT_TRUE(results.empty()) << "on screen, even its end waits for the player";
        EXPECT_EQ(m.overlay().rewardEarned, c.expected == std::vector<bool>{true});
        m.CloseAd();
        EXPECT_TRUE(results.empty()) << "not inside the button's handler";
        Frames(2);
        EXPECT_EQ(results, c.expected);
        EXPECT_EQ(m.overlay().card, Overlay::Card::None);
    }
}

TEST_F(AdsTest, OnScreenAnInterstitialCountsDownBeforeItCanBeClosed) {
    Mediation& m = Started(ThreeNetworks(), /*headless=*/false);
    m.ShowInterstitial();  // Harbor: 3 s
    Frames(5);             // 1 s
    EXPECT_FALSE(m.overlay().closable);
    EXPECT_EQ(m.overlay().countdownSeconds, 2);
    m.CloseAd();
    Frames(1);
    EXPECT_EQ(m.overlay().card, Overlay::Card::Interstitial) << "no close while it counts down";
    // 5 + 1 + 7 frames less the uncounted first make 12, exactly Harbor's 3 s. The CloseAd refused
    // above must not take effect later.
    Frames(7);
    EXPECT_TRUE(m.overlay().closable);
    EXPECT_FLOAT_EQ(m.overlay().progress, 1);
}

TEST_F(AdsTest, AnInterstitialStaysUntilClosedOnScreenAndForItsVideoHeadless) {
    Mediation& shown = Started(ThreeNetworks(), /*headless=*/false);
    shown.ShowInterstitial();
    Frames(100);
    EXPECT_EQ(shown.overlay().card, Overlay::Card::Interstitial);
    shown.CloseAd();
    Frames(1);
    EXPECT_EQ(shown.overlay().card, Overlay::Card::None);

    // The on-screen package is destroyed here, and shown with it.
    Mediation& headless = Started();
    headless.ShowInterstitial();  // Harbor: 3 s
    // 11 counted frames are 2.75 s, so the card is still up; the next frame reaches 3 s.
    Frames(12);
    EXPECT_EQ(headless.overlay().card, Overlay::Card::Interstitial);
    Frames(1);
    EXPECT_EQ(headless.overlay().card, Overlay::Card::None);
    EXPECT_EQ(LastAd()["request"], "interstitial");
    EXPECT_EQ(LastAd()["outcome"], "closed");
}

TEST_F(AdsTest, ASecondAdWhileOneIsUpIsRefusedWithoutCallback) {
    Mediation& m = Started();
    std::vector<bool> first, second;
    m.ShowRewarded(Into(first));
    m.ShowRewarded(Into(second));
    EXPECT_EQ(LastAd()["outcome"], "busy");
    m.ShowInterstitial();
    EXPECT_EQ(LastAd()["outcome"], "busy");
    Frames(20);
    EXPECT_EQ(first, std::vector<bool>{true});
    // The refused request is not queued: its callback stays silent even after the first video has
    // ended.
    EXPECT_TRUE(second.empty());
}

TEST_F(AdsTest, ACallbackMayAskForTheNextVideo) {
    Mediation& m = Started();
    std::vector<bool> results;
    // The card has to be gone before the callback runs, or the request made inside it would be
    // refused as busy. It runs in the ninth frame, when the 2 s are full.
    m.ShowRewarded([&](bool watched) {
        results.push_back(watched);
        m.ShowRewarded(Into(results));
    });
    Frames(9);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(m.overlay().card, Overlay::Card::Rewarded);
    Frames(9);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
}

TEST_F(AdsTest, WatchedTimeIsCountedInUnscaledFramesWithoutDrift) {
    AdsSettings s;
    s.networks = {{"Harbor", true, true, 5}};
    Mediation& m = Started(s);
    std::vector<bool> results;
    m.ShowRewarded(Into(results));
    // 1/60 has no exact float value, so 300 added steps could land just short of 5 s and cost an
    // extra frame. The video must end on the 300th counted frame, neither before nor after.
    Frames(300, 1.0f / 60);  // request frame and 299 more: 4.98 s
    EXPECT_TRUE(results.empty());
    Frames(1, 1.0f / 60);
    EXPECT_EQ(results, std::vector<bool>{true});
}

// The height is not a fixed share of the canvas (150/1920 is about 0.08, 270/2400 about 0.11), so
// one result cannot be scaled to get another.
TEST(SmartBanner, HeightFollowsTheCanvasHeight) {
    EXPECT_EQ(SmartBannerHeight(1920), 150);
    EXPECT_EQ(SmartBannerHeight(1080), 96);
    EXPECT_EQ(SmartBannerHeight(2400), 270);
}

// Destroying the installed package also clears the current one, so the last call throws instead of
// returning a dangling reference. The prefs are declared outside the block because they must
// outlive the package using them.
TEST(CurrentAds, IsTheInstalledPackageAndAClearErrorWithoutOneOrOnceItIsGone) {
    // A package with built-in settings standing in would show ads the app never configured.
    EXPECT_THROW(Mediation::Current(), MissingService);
    Prefs prefs;
    {
        Mediation installed(AdsSettings::Defaults(), prefs);
        Mediation::SetCurrent(&installed);
        EXPECT_EQ(&Mediation::Current(), &installed);
    }
    EXPECT_THROW(Mediation::Current(), MissingService);
}

}  // namespace
}  // namespace sudsy::ads
