/*
 * Takes Mediation through starts, prompts and answers, and reads the result from its getters, its
 * overlay and the trace. A restart is a second Make or Started over the same prefs_: it destroys
 * the earlier Mediation, so references taken before it are dead, while a saved answer carries
 * over. The trace is not cleared by a restart, so event counts span the runs of a test. With
 * headless off the prompt waits for an answer call; a headless run takes the answer from
 * headlessConsent as frames pass.
 */
#include "tests/ads/ads_fixture.h"

namespace sudsy::ads {
namespace {

TEST_F(AdsTest, FirstStartShowsThePromptOnceAndSavesNothingUntilThePlayerAnswers) {
    // No frame runs in this test, so a headless answer, which needs Update, cannot close the
    // prompt before the checks.
    Mediation& m = Make();
    ASSERT_FALSE(m.IsConsentRecorded());
    m.RecordConsent(true);  // what the game's layer does when none is recorded
    m.Initialize();

    EXPECT_FALSE(m.IsConsentRecorded());
    EXPECT_EQ(m.consent(), Consent::Unanswered);
    EXPECT_FALSE(prefs_.HasKey(kConsentKey));
    EXPECT_TRUE(m.overlay().consentPrompt);
    EXPECT_FALSE(prefs_.HasKey(kConsentAskedKey)) << "shown is not answered";
    EXPECT_EQ(AdsOf("consent").size(), 1u) << "the prompt opens once, not again on initialise";
    EXPECT_EQ(AdsOf("consent-record").at(0)["outcome"], "prompt");
}

TEST_F(AdsTest, RequestsGoOnNonPersonalisedWhileThePromptIsUnanswered) {
    Mediation& m = Make(ThreeNetworks(), /*headless=*/false);
    // Initialize alone raises the prompt here; the game has recorded nothing beforehand.
    m.Initialize();
    ASSERT_TRUE(m.overlay().consentPrompt);

    m.ShowBanner(BannerPosition::Bottom);
    m.ShowInterstitial();

    EXPECT_EQ(AdsOf("banner-show").at(0)["outcome"], "shown");
    EXPECT_EQ(AdsOf("banner-show").at(0)["personalised"], false);
    EXPECT_EQ(AdsOf("interstitial").at(0)["outcome"], "shown");
    EXPECT_EQ(AdsOf("interstitial").at(0)["personalised"], false);
    EXPECT_TRUE(m.overlay().consentPrompt) << "the prompt stays above the ads until answered";
}

TEST_F(AdsTest, ThePlayersAnswerDecidesPersonalisationAndTheGameCannotOverrideIt) {
    struct Case {
        bool answer;
        bool gameRecords;
        Consent expected;
    };
    const Case cases[] = {{true, false, Consent::Granted},
                          {false, true, Consent::Declined},
                          {true, true, Consent::Granted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "answer " << c.answer << ", game records " << c.gameRecords);
        // Empty prefs make each case a first start; otherwise the answer saved by the case before
        // would count as recorded and no prompt would come up.
        prefs_ = Prefs();
        Mediation& m = Make(ThreeNetworks(), false);
        m.Initialize();
        m.AnswerConsent(c.answer);
        // The game's value comes last and differs from the answer in the first two cases, so a
        // rule of "last write wins" would fail them.
        m.RecordConsent(c.gameRecords);

        EXPECT_EQ(m.consent(), c.expected);
        EXPECT_EQ(m.personalised(), c.expected == Consent::Granted);
        EXPECT_FALSE(m.overlay().consentPrompt);
        EXPECT_EQ(LastAd()["outcome"], "kept");
    }
}

TEST_F(AdsTest, AStartAfterAnUnansweredPromptAsksAgainAndNoAnswerStaysDeclined) {
    Make(ThreeNetworks(), false).Initialize();  // prompted, never answered; the run ends

    Mediation& again = Started(ThreeNetworks(), false);
    EXPECT_TRUE(again.overlay().consentPrompt);
    EXPECT_FALSE(again.IsConsentRecorded());
    EXPECT_FALSE(again.personalised());
    // One prompt from each run, since the trace spans both.
    EXPECT_EQ(AdsOf("consent").size(), 2u);
}

TEST_F(AdsTest, ASavedAskedMarkWithoutAnAnswerStillAsks) {
    prefs_.SetInt(kConsentAskedKey, 1);  // what a run that ended unanswered used to leave
    Mediation& m = Started(ThreeNetworks(), false);
    EXPECT_TRUE(m.overlay().consentPrompt);
}

TEST_F(AdsTest, ThePlayerCanChangeTheAnswerLaterAndItStandsUntilThen) {
    Mediation& m = Started(ThreeNetworks(), false);
    m.GrantConsent();
    m.AskConsentAgain();

    EXPECT_TRUE(m.overlay().consentPrompt);
    EXPECT_TRUE(m.personalised()) << "reopening is not an answer";
    m.DeclineConsent();
    EXPECT_FALSE(m.overlay().consentPrompt);
    EXPECT_EQ(m.consent(), Consent::Declined);
    // Started replaces the package that m refers to, so m must not be used after this.
    EXPECT_FALSE(Started(ThreeNetworks(), false).overlay().consentPrompt)
        << "an answer, once given, is not asked for at the next start";
}

TEST_F(AdsTest, AnAnswerSurvivesARestart) {
    Mediation& first = Make(ThreeNetworks(), false);
    first.Initialize();
    first.GrantConsent();

    Mediation& again = Started(ThreeNetworks(), false);
    EXPECT_TRUE(again.IsConsentRecorded());
    EXPECT_TRUE(again.personalised());
    EXPECT_FALSE(again.overlay().consentPrompt);
}

TEST_F(AdsTest, ASavedConsentValueThePackageNeverWritesIsNoAnswer) {
    // Initialize is not called, so the getters judge the saved 7 by itself: it counts as neither a
    // grant nor a refusal.
    prefs_.SetInt(kConsentKey, 7);
    Mediation& m = Make();
    EXPECT_FALSE(m.IsConsentRecorded());
    EXPECT_FALSE(m.personalised());
}

TEST_F(AdsTest, HeadlessSettingAnswersThePromptOneFrameAfterItShows) {
    struct Case {
        HeadlessConsent setting;
        Consent expected;
    };
    const Case cases[] = {{HeadlessConsent::Granted, Consent::Granted},
                          {HeadlessConsent::Declined, Consent::Declined},
                          {HeadlessConsent::Prompt, Consent::Unanswered}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting));
        prefs_ = Prefs();
        AdsSettings s = ThreeNetworks();
        s.headlessConsent = c.setting;
        Mediation& m = Started(s);

        // The answer must not come in this first Update. The five that follow leave time for it,
        // and in the Prompt case they show that nothing answers on its own.
        Frames(1);  // the frame the prompt came up in
        EXPECT_FALSE(m.IsConsentRecorded());
        Frames(5);
        EXPECT_EQ(m.consent(), c.expected);
        EXPECT_EQ(m.overlay().consentPrompt, c.expected == Consent::Unanswered);
    }
}

}  // namespace
}  // namespace sudsy::ads
