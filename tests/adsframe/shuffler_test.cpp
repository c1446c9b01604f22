/*
 * Checks LocalAdsShuffler, which moves to the next picture on each load of its panel, keeps the
 * index in the AdsNumber preference and opens the matching link on a tap. ShowPanel plays one such
 * load: it builds a panel, runs a frame, and checks that the image and the saved number agree with
 * the shown index. The preferences outlive each panel, so repeated calls in one test walk through
 * the pictures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/local_ads_shuffler.h"
#include "platform/ui/ui.h"
#include "platform/web/web.h"
#include "tests/adsframe/fixture.h"

namespace sudsy::test {
namespace {

class Shuffler : public GameTest {
protected:
    // In record mode an opened page can be read back as a url event, which the tap tests rely on.
    Shuffler() { web::SetMode(web::Mode::Record); }

    // One load of the loading scene with the panel shown: the picture's index.
    int ShowPanel(int pictures) {
        Object& panel = engine.CreateObject("AdsPanel");
        panel.AddComponent<Image>();
        auto& s = panel.AddComponent<LocalAdsShuffler>();
        for (int k = 0; k < pictures; ++k) {
            auto sprite = std::make_shared<Sprite>();
            sprite->name = "Promo" + std::to_string(k);
            s.AdsImages.push_back(sprite);
            s.linksAndroid.push_back("https://sudsy.example/games/" + std::to_string(k));
        }
        Frames(1);
        const Image* image = panel.GetComponent<Image>();
        EXPECT_EQ(image->sprite, s.AdsImages[s.shownIndex()]);
        EXPECT_EQ(prefs_.GetInt("AdsNumber"), s.shownIndex());
        shown_ = &s;
        engine.Destroy(&panel);
        return s.shownIndex();
    }
    LocalAdsShuffler* shown_ = nullptr;
};

TEST_F(Shuffler, ThreePicturesFromAnAbsentKeyRotateOneTwoZeroOne) {
    std::vector<int> seen;
    // An absent key counts as 0 and each load shows (stored + 1) mod 3, so the four loads give 1,
    // 2, 0 and 1.
    for (int k = 0; k < 4; ++k) seen.push_back(ShowPanel(3));
    EXPECT_THAT(seen, testing::ElementsAre(1, 2, 0, 1));
}

TEST_F(Shuffler, OnePictureIsAlwaysPictureZero) {
    EXPECT_EQ(ShowPanel(1), 0);
    EXPECT_EQ(ShowPanel(1), 0);
}

struct StoredCase {
    int stored;
    int shown;
};

class ShufflerStored : public Shuffler, public testing::WithParamInterface<StoredCase> {};

// A restart continues from the stored index; one at or past the end (a shortened list) and a
// damaged negative one start over at 0.
TEST_P(ShufflerStored, ContinuesFromTheStoredIndex) {
    prefs_.SetInt("AdsNumber", GetParam().stored);
    EXPECT_EQ(ShowPanel(3), GetParam().shown);
}

// A stored 2 moves on to 3, the end of a three-picture list, and so wraps to 0.
INSTANTIATE_TEST_SUITE_P(, ShufflerStored,
                         testing::Values(StoredCase{0, 1}, StoredCase{1, 2}, StoredCase{2, 0},
                                         StoredCase{7, 0}, StoredCase{-4, 0}));

TEST_F(Shuffler, TapOpensTheStorePageOfThePictureShown) {
    ShowPanel(3);
    shown_->ClickADs();
    const auto urls = Of("url");
    ASSERT_EQ(urls.size(), 1u);
    // The preference starts absent, so the panel shows picture 1 and the link must be the one at
    // index 1, not the first in the list.
    EXPECT_EQ(urls[0]["url"], "https://sudsy.example/games/1");
}

TEST_F(Shuffler, NoPicturesOrTooFewLinksAreReportedNotCrashed) {
    Object& panel = engine.CreateObject("AdsPanel");
    panel.AddComponent<Image>();
    auto& s = panel.AddComponent<LocalAdsShuffler>();
    Frames(1);
    EXPECT_TRUE(log_.Contains("no pictures"));
    s.AdsImages.push_back(std::make_shared<Sprite>());
    s.AdsImages.push_back(std::make_shared<Sprite>());
    // With two pictures LoadAD moves on to picture 1 while linksAndroid is still empty, so the tap
    // has to log the gap and open nothing.
    s.LoadAD();
    s.ClickADs();
    EXPECT_TRUE(log_.Contains("no store page for picture 1"));
    EXPECT_TRUE(Of("url").empty());
}

}  // namespace
}  // namespace sudsy::test
