/*
 * Checks the ad overlay in two stages. The layout tests turn an Overlay state and a screen size
 * into named elements and compare their presence, size and place, with no package running. The
 * controls tests join a live on-screen Mediation, an Input and OverlayControls, feed in pointer
 * and back-key events, and check both what the ad does and what the game still sees of the input.
 * Element names link the two: a test finds a button's centre by name and clicks there.
 */
#include "platform/ads/overlay.h"

#include "platform/input/input.h"
#include "platform/web/web.h"
#include "tests/ads/ads_fixture.h"

namespace sudsy::ads {
namespace {

const Vec2 kScreen{540, 960};

// Returns a pointer into the given vector, or null when no element has the name. Callers passing a
// temporary layout must copy the element within the same statement, as the pointer dies with it;
// those that dereference at once need the name to be present.
const OverlayElement* Find(const std::vector<OverlayElement>& elements, const std::string& name) {
    for (const OverlayElement& e : elements)
        if (e.name == name) return &e;
    return nullptr;
}

void ExpectSameElements(const std::vector<OverlayElement>& kept,
                        const std::vector<OverlayElement>& fresh) {
    // Stops this helper on a size mismatch, so the loop below cannot index past the end of fresh.
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(fresh[i].name);
        EXPECT_EQ(kept[i].name, fresh[i].name);
        EXPECT_EQ(kept[i].text, fresh[i].text);
        EXPECT_EQ(kept[i].shape, fresh[i].shape);
        EXPECT_EQ(kept[i].min, fresh[i].min);
        EXPECT_EQ(kept[i].max, fresh[i].max);
        EXPECT_EQ(kept[i].cornerPixels, fresh[i].cornerPixels);
        EXPECT_EQ(kept[i].fontPixels, fresh[i].fontPixels);
        EXPECT_EQ(kept[i].wrap, fresh[i].wrap);
        EXPECT_EQ(kept[i].fill, fresh[i].fill);
        EXPECT_EQ(kept[i].button, fresh[i].button);
    }
}

// Elements a smaller layout sets aside come back for the next larger one: nothing of the screen
// they last showed may stay on them.
TEST(OverlayLayout, AKeptLayoutMatchesAFreshOneScreenAfterScreen) {
    Overlay banner;
    banner.banner = BannerPosition::Top;
    banner.bannerNetwork = "Harbor";
    Overlay rewarded = banner;
    rewarded.card = Overlay::Card::Rewarded;
    rewarded.cardNetwork = "Lighthouse Media";
    rewarded.progress = 0.5f;
    rewarded.countdownSeconds = 4;
    // Built on the rewarded state, so the card, its progress and its countdown are still set
    // beneath the prompt.
    Overlay prompt = rewarded;
    prompt.closable = true;
    prompt.consentPrompt = true;
    Overlay interstitial = banner;
    interstitial.card = Overlay::Card::Interstitial;
    interstitial.cardNetwork = "Harbor";
    interstitial.countdownSeconds = 2;

    KeptOverlayLayout kept;
    KeepRoomForOverlay(kept);
    // One kept layout goes through all six states, switching between screens with different
    // elements, and each step is compared with a layout built from nothing. Text or a fill left
    // over from the prompt or the card would show up as a difference.
    for (const Overlay* o : {&banner, &prompt, &banner, &interstitial, &rewarded, &banner}) {
        LayOutOverlay(*o, kScreen, kept);
        ExpectSameElements(kept.elements, LayOutOverlay(*o, kScreen));
    }
    // A screen without area gives no elements, and the kept list must be emptied too, not left
    // holding the last banner.
    LayOutOverlay(banner, Vec2(0, 0), kept);
    EXPECT_TRUE(kept.elements.empty());
}

TEST(OverlayLayout, ShowsEachScreenWithItsNamedButtons) {
    Overlay banner;
    banner.banner = BannerPosition::Bottom;
    banner.bannerNetwork = "Harbor";
    Overlay prompt;
    prompt.consentPrompt = true;
    Overlay counting;
    counting.card = Overlay::Card::Interstitial;
    counting.cardNetwork = "Harbor";
    counting.countdownSeconds = 3;
    // The countdown is still 3 in this copy, so it is the closable flag that swaps AdCountdown for
    // the close button, not a count of zero.
    Overlay closable = counting;
    closable.closable = true;
    Overlay rewarded;
    rewarded.card = Overlay::Card::Rewarded;
    rewarded.closable = true;
    rewarded.progress = 0.25f;

    const struct {
        const char* name;
        Overlay overlay;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"nothing", Overlay{}, {}, {"AdBanner", kAdClose, kConsentAccept}},
        {"banner", banner, {"AdBanner", "AdBanner/MarkText"}, {kAdClose}},
        {"prompt", prompt, {kConsentAccept, kConsentDecline, kConsentPrivacy}, {kAdClose}},
        {"counting down", counting, {"AdCard", "AdCountdown"}, {kAdClose}},
        {"closable", closable, {"AdCard", kAdClose}, {"AdCountdown"}},
        {"rewarded", rewarded, {kAdClose, "AdProgress/Fill"}, {"AdCountdown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto elements = LayOutOverlay(c.overlay, kScreen);
        for (const std::string& name : c.present) EXPECT_NE(Find(elements, name), nullptr) << name;
        for (const std::string& name : c.absent) EXPECT_EQ(Find(elements, name), nullptr) << name;
    }
    // Copies the element out before the temporary layout is destroyed at the end of the statement.
    const auto fill = *Find(LayOutOverlay(rewarded, kScreen), "AdProgress/Fill");
    EXPECT_FLOAT_EQ(fill.fill, 0.25f);
}

TEST(OverlayLayout, TheBannerIsAPhoneBannerAcrossTheBottomAndACardCoversIt) {
    Overlay o;
    o.banner = BannerPosition::Bottom;
    // The y axis points up: a bottom banner starts at 0, and a top one ends at 960.
    const OverlayElement strip = *Find(LayOutOverlay(o, kScreen), "AdBanner");
    // 150 units of the 1080 x 1920 canvas, drawn at half size.
    EXPECT_FLOAT_EQ(strip.min.y, 0);
    EXPECT_FLOAT_EQ(strip.max.y, 75);
    EXPECT_FLOAT_EQ(strip.max.x - strip.min.x, 540);
    EXPECT_FLOAT_EQ(BannerPixels(o, kScreen), 75);

    o.banner = BannerPosition::Top;
    EXPECT_FLOAT_EQ(Find(LayOutOverlay(o, kScreen), "AdBanner")->max.y, 960);

    // The banner is still set in the state, but a card leaves it out of the layout.
    o.card = Overlay::Card::Interstitial;
    EXPECT_EQ(Find(LayOutOverlay(o, kScreen), "AdBanner"), nullptr);
}

// Equal size, colour and height keep either answer from being favoured by its looks.
TEST(OverlayLayout, TheConsentButtonsHaveEqualWeight) {
    Overlay o;
    o.consentPrompt = true;
    const auto elements = LayOutOverlay(o, kScreen);
    const OverlayElement accept = *Find(elements, kConsentAccept);
    const OverlayElement decline = *Find(elements, kConsentDecline);
    EXPECT_EQ(accept.max - accept.min, decline.max - decline.min);
    EXPECT_EQ(accept.color, decline.color);
    EXPECT_FLOAT_EQ(accept.center().y, decline.center().y);
}

// Adds the input side to AdsTest, with a package on screen whose prompt is up and unanswered. Web
// addresses are only recorded, so a click on the privacy button leaves a `url` event and starts no
// browser.
class OverlayControlsTest : public AdsTest {
protected:
    OverlayControlsTest() {
        input_.SetScreenSize(kScreen);
        web::SetMode(web::Mode::Record);
    }

    // One frame as the game runs it: the controls around the input, then the package.
    void Frame() {
        // The controls wrap BeginFrame so that they can take the pointer before the game reads the
        // input. Update comes last, so a close or an answer given by a click is in place when the
        // package advances.
        controls_.BeforeInput();
        input_.BeginFrame();
        controls_.AfterInput();
        ads_->Update(0.25f);
    }
    void Click(Vec2 at) {
        // Press and release arrive in the same frame, and must still count as one full click.
        input_.PointerDown(at);
        input_.PointerUp(at);
        Frame();
    }
    Vec2 Center(const char* name) {
        auto at = controls_.ElementCenter(name);
        EXPECT_TRUE(at.has_value()) << name;
        // A missing element fails the test but yields the origin, so the test goes on instead of
        // reading an empty optional.
        return at.value_or(Vec2(0));
    }

    // The order of these members matters: controls_ is built from m_ and input_ and so comes after
    // them. m_ refers to the package held by the fixture, so a test here must not call Make or
    // Started again, which would leave both m_ and controls_ pointing at a destroyed one.
    Mediation& m_ = Started(ThreeNetworks(), /*headless=*/false);
    Input input_;
    OverlayControls controls_{m_, input_};
};

TEST_F(OverlayControlsTest, AClickOnAPromptButtonAnswersItAndTheGameSeesNoPointer) {
    controls_.SetPrivacyPolicyAddress("https://example.org/privacy");
    Click(Center(kConsentPrivacy));
    ASSERT_EQ(trace_.Of("url").size(), 1u);
    EXPECT_EQ(trace_.Of("url")[0]["url"], "https://example.org/privacy");
    // Reading the policy is not an answer, so the prompt stays for the clicks below.
    EXPECT_FALSE(m_.IsConsentRecorded());

    // Pressed on one button and let go on the other: no answer.
    input_.PointerDown(Center(kConsentDecline));
    input_.PointerUp(Center(kConsentAccept));
    Frame();
    EXPECT_FALSE(m_.IsConsentRecorded());
    EXPECT_FALSE(input_.GetMouseButtonUp(0));
    EXPECT_EQ(input_.touchCount(), 0);

    Click(Center(kConsentAccept));
    EXPECT_EQ(m_.consent(), Consent::Granted);
    EXPECT_FALSE(controls_.ElementCenter(kConsentAccept).has_value());
}

TEST_F(OverlayControlsTest, AnAdTakesThePointerFromAHoldAndBackClosesItOnlyOnceClosable) {
    // Answers the prompt first; while it is up it would take the pointer and the hold below would
    // never reach the game.
    m_.DeclineConsent();
    input_.PointerDown({100, 500});
    Frame();
    ASSERT_TRUE(input_.GetMouseButton(0));

    m_.ShowInterstitial();  // Harbor: 3 s
    Frame();
    EXPECT_TRUE(input_.GetMouseButtonUp(0)) << "the game lets go of what it held";
    // The touch ends as cancelled rather than as a normal release, so the game can tell it apart
    // from a tap.
    EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_FALSE(controls_.ElementCenter(kAdClose).has_value()) << "counting down";
    EXPECT_TRUE(controls_.Back()) << "the key goes no further";
    Frame();
    EXPECT_EQ(m_.overlay().card, Overlay::Card::Interstitial);

    // With the two frames above this makes 14, of which 13 count: 3.25 s, past Harbor's 3 s.
    for (int i = 0; i < 12; ++i) Frame();
    ASSERT_TRUE(m_.overlay().closable);
    EXPECT_TRUE(controls_.Back());
    Frame();
    EXPECT_EQ(m_.overlay().card, Overlay::Card::None);
    EXPECT_FALSE(controls_.Back()) << "with no ad up, back is the game's";

    // The hold that began before the ad ends after it: the game never sees that release.
    input_.PointerUp({100, 500});
    Frame();
    EXPECT_FALSE(input_.GetMouseButtonUp(0));
    EXPECT_EQ(input_.touchCount(), 0);
}

TEST_F(OverlayControlsTest, ClosingARewardedVideoEarlyGivesNoRewardAndTheNextOneCanBeWatched) {
    m_.DeclineConsent();
    std::vector<bool> results;
    m_.ShowRewarded(Into(results));  // Meadow: 2 s
    Frame();
    // Only one frame has run, so the 2 s video is nowhere near its end; the close button is there
    // all the same.
    Click(Center(kAdClose));
    Frame();
    EXPECT_EQ(results, std::vector<bool>{false});

    m_.ShowRewarded(Into(results));
    // 9 counted frames are 2.25 s: the reward is earned, but the callback still waits for the
    // click on close.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(m_.overlay().rewardEarned);
    Click(Center(kAdClose));
    Frame();
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace sudsy::ads
