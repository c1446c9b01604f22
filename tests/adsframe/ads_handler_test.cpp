/*
 * Wakes AdsHandler components over a headless ads::Mediation and checks what they ask of it.
 * PlaceHandler stands in for a scene load: it sets the banner flags and then wakes the handler,
 * which makes its first requests at once. The tests go on to call the handler's methods, run
 * frames or load scenes, and read the results from the recorded `ad` events, the overlay and the
 * prefs. AdsHandler::timeStore is static, so it outlives a handler. The fixture zeroes it for each
 * test, and tests that need a longer wait write it directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_handler.h"
#include "ads/remove_banner_on_awake.h"
#include "tests/adsframe/fixture.h"

namespace sudsy::test {
namespace {

using AdsHandlerTest = GameTest;

// The object is inactive while the component is added, so the handler does not wake with its
// default flags. Its waking work is done when this returns, so callers can check the trace without
// running a frame.
AdsHandler& PlaceHandler(Engine& engine, bool show, bool top, const std::string& name = "Ads") {
    Object& o = engine.CreateObject(name);
    o.SetActive(false);
    AdsHandler& h = o.AddComponent<AdsHandler>();
    h.isBannerShow = show;
    h.isBannerOnTop = top;
    o.SetActive(true);  // the scene's values are in before it wakes, as a scene load does
    return h;
}

TEST_F(AdsHandlerTest, CreationAsksConsentThroughThePromptThenInitialisesThenPlacesTheBanner) {
    PlaceHandler(engine, true, false);
    std::vector<std::string> order;
    // Takes the `ad` events of all kinds, in order, so one extra request anywhere in the start-up
    // sequence fails the exact match below.
    for (const auto& e : Of("ad"))
        order.push_back(e["request"].get<std::string>() + ":" + e["outcome"].get<std::string>());
    EXPECT_THAT(order, testing::ElementsAre("consent-record:prompt", "consent:prompt-shown",
                                            "initialize:ready", "banner-show:shown"));
    // Nobody answered for the player.
    EXPECT_EQ(ads_.consent(), ads::Consent::Unanswered);
    EXPECT_TRUE(ads_.overlay().consentPrompt);
}

TEST_F(AdsHandlerTest, AnsweredConsentIsLeftAlone) {
    // The answer has to be in before the handler is placed, because the handler looks at consent
    // as it wakes.
    ads_.DeclineConsent();
    PlaceHandler(engine, false, false);
    EXPECT_TRUE(Ads("consent-record").empty());
    EXPECT_EQ(ads_.consent(), ads::Consent::Declined);
    EXPECT_TRUE(ads_.initialized());
}

struct BannerCase {
    const char* name;
    bool show;
    bool top;
    const char* position;  // nullptr: no banner request at all
};

class BannerRules : public GameTest, public testing::WithParamInterface<BannerCase> {};

TEST_P(BannerRules, CreationAndLaterRequestsFollowTheSceneFlags) {
    const BannerCase& c = GetParam();
    AdsHandler& h = PlaceHandler(engine, c.show, c.top);
    // For a shown banner this gives two show events, one from waking and one from ShowBanner, with
    // a single hide between them.
    h.RemoveBanner();
    h.ShowBanner();
    const auto shows = Ads("banner-show");
    // With isBannerShow false the position flag has no effect: neither waking nor the explicit
    // ShowBanner writes a show event.
    if (c.position == nullptr) {
        EXPECT_TRUE(shows.empty());
        EXPECT_FALSE(ads_.overlay().banner.has_value());
        return;
    }
    ASSERT_EQ(shows.size(), 2u);
    for (const auto& e : shows) EXPECT_EQ(e["position"], c.position);
    EXPECT_EQ(Ads("banner-hide").size(), 1u);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(, BannerRules,
                         testing::Values(BannerCase{"hidden", false, false, nullptr},
                                         BannerCase{"hiddenEvenOnTop", false, true, nullptr},
                                         BannerCase{"bottom", true, false, "bottom"},
                                         BannerCase{"top", true, true, "top"}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(AdsHandlerTest, TimerRequestsOnlyAboveSixtySecondsAndResetsOnRequest) {
    AdsHandler& h = PlaceHandler(engine, false, false);
    // The limit is strict: exactly 60 asks for nothing, while 60.001 does.
    AdsHandler::timeStore = 60.0f;
    h.ShowIntestitialAterTime(0);
    EXPECT_TRUE(Ads("interstitial").empty());
    AdsHandler::timeStore = 60.001f;
    h.ShowIntestitialAterTime(0);
    EXPECT_EQ(Ads("interstitial").size(), 1u);
    EXPECT_EQ(AdsHandler::timeStore, 0.0f);
    // The request above put the timer back to 0, so this call falls under the limit and the count
    // stays at 1.
    h.ShowIntestitialAterTime(0);
    EXPECT_EQ(Ads("interstitial").size(), 1u);
}

TEST_F(AdsHandlerTest, TimerCountsScaledSecondsWhateverTheNumberOfHandlers) {
    PlaceHandler(engine, false, false, "pass1");
    Frames(1);
    AdsHandler::timeStore = 0;
    PlaceHandler(engine, false, false, "pass2");  // lives through the next frame
    engine.time.timeScale = 0.5f;
    // 120 frames x 0.25 s x 0.5 gives 15 s. If both handlers counted in the one frame they share,
    // the sum would be 15.125, far outside the tolerance.
    Frames(120, 0.25f);
    EXPECT_NEAR(AdsHandler::timeStore, 15.0f, 1e-3f);
    engine.time.timeScale = 0;
    Frames(10);
    EXPECT_NEAR(AdsHandler::timeStore, 15.0f, 1e-3f);
}

TEST_F(AdsHandlerTest, ShowIntestitialResetsTheTimerEvenWhenAdsAreSwitchedOff) {
    AdsHandler& h = PlaceHandler(engine, false, false);
    ads_.SetAdsRemoved(true);
    // The timer goes back to 0 on the request itself, not on an ad being shown: the only event
    // here is a refusal.
    AdsHandler::timeStore = 75;
    h.ShowIntestitial();
    EXPECT_EQ(AdsHandler::timeStore, 0.0f);
    ASSERT_EQ(Ads("interstitial").size(), 1u);
    EXPECT_EQ(Ads("interstitial")[0]["outcome"], "refused");
}

TEST_F(AdsHandlerTest, AlternatingEntryCountsAndPicksFirstThenSecondNetwork) {
    AdsHandler& h = PlaceHandler(engine, false, false);
    AdsHandler::timeStore = 61;
    h.ShowIntestitialAlternate();
    EXPECT_EQ(prefs_.GetInt("AdsCount"), 1);
    // 200 frames are about 3.3 s. Had the first call not reset the timer, it would now read about
    // 64 and the next call would go through.
    Frames(200);                   // the first one closes
    h.ShowIntestitialAlternate();  // under a minute since: nothing
    EXPECT_EQ(prefs_.GetInt("AdsCount"), 1);
    AdsHandler::timeStore = 61;
    h.ShowIntestitialAlternate();
    EXPECT_EQ(prefs_.GetInt("AdsCount"), 2);
    std::vector<std::string> served;
    for (const auto& e : Ads("interstitial"))
        if (e["outcome"] == "shown") served.push_back(e["requested_network"]);
    EXPECT_THAT(served, testing::ElementsAre("Harbor", "Meadow"));
    EXPECT_TRUE(log_.Contains("from Harbor"));
    EXPECT_TRUE(log_.Contains("from Meadow"));
}

// With no handler in the scene, Instance() makes one with the banner off and keeps returning it. A
// handler placed later takes over from it.
TEST_F(AdsHandlerTest, InstanceIsTheScenesHandlerOnceThereIsOne) {
    AdsHandler& own = AdsHandler::Instance();
    EXPECT_FALSE(own.isBannerShow);
    EXPECT_EQ(&AdsHandler::Instance(), &own);
    AdsHandler& placed = PlaceHandler(engine, true, true);
    EXPECT_EQ(&AdsHandler::Instance(), &placed);
    // Gives the displaced handler a frame to go before handlers are counted.
    Frames(1);
    EXPECT_EQ(engine.FindObjectsOfType<AdsHandler>().size(), 1u);
    EXPECT_TRUE(placed.object().persistent());
}

TEST_F(AdsHandlerTest, ACopyFromALaterPassPlacesTheBannerAndGoes) {
    AdsHandler& first = PlaceHandler(engine, true, false, "pass1");
    Frames(1);
    // Hides the banner behind the handlers' backs, so its return below can only come from the
    // second handler waking. That one then goes, and the first stays the instance.
    ads_.HideBanner();
    PlaceHandler(engine, true, false, "pass2");
    EXPECT_TRUE(ads_.overlay().banner.has_value());
    Frames(1);
    EXPECT_EQ(engine.FindObjectsOfType<AdsHandler>().size(), 1u);
    EXPECT_EQ(&AdsHandler::Instance(), &first);
}

TEST_F(AdsHandlerTest, BannerHidingScreenHidesOnShowAndAsksAgainOnHide) {
    PlaceHandler(engine, true, false);
    Object& screen = engine.CreateObject("Screen");
    screen.SetActive(false);
    screen.AddComponent<RemoveBannerOnAwake>();
    // Waking the handler has already written a show event, so the check below compares against
    // this count and not against zero.
    const size_t showsBefore = Ads("banner-show").size();
    screen.SetActive(true);
    EXPECT_FALSE(ads_.overlay().banner.has_value());
    screen.SetActive(false);
    EXPECT_EQ(Ads("banner-show").size(), showsBefore + 1);
    EXPECT_EQ(ads_.overlay().banner, ads::BannerPosition::Bottom);
}

TEST_F(AdsHandlerTest, BannerHidingScreenUnloadedWithItsSceneBringsTheBannerBack) {
    PlaceHandler(engine, true, true);
    engine.RegisterScene("menu", [](Engine& e, std::string&) {
        e.CreateObject("Screen").AddComponent<RemoveBannerOnAwake>();
        return true;
    });
    // This scene creates nothing, so the banner can come back only through the teardown of the
    // menu's screen. The handler itself is persistent and outlives both loads.
    engine.RegisterScene("level", [](Engine&, std::string&) { return true; });
    ASSERT_TRUE(engine.LoadSceneNow("menu"));
    EXPECT_FALSE(ads_.overlay().banner.has_value());
    ASSERT_TRUE(engine.LoadSceneNow("level"));
    EXPECT_EQ(ads_.overlay().banner, ads::BannerPosition::Top);
}

}  // namespace
}  // namespace sudsy::test
