/*
 * Writes small JSON files, loads them with LoadAdsSettings and checks the settings, the error text
 * and the log. The error and fromFile together tell three results apart: a file that was read (no
 * error, fromFile true), a missing one (no error, fromFile false, defaults) and a broken one
 * (error set, fromFile false, defaults). That is why the tests look at both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ads/ads.h"
#include "platform/core/log.h"

namespace sudsy::ads {
namespace {

class AdsSettingsTest : public testing::Test {
protected:
    AdsSettingsTest() { SetLogToStderr(false); }
    ~AdsSettingsTest() override { SetLogToStderr(true); }

    // Names the file after the running test, so tests do not overwrite one another's files, while
    // a second call within one test replaces the first. The stream is a temporary, closed and
    // flushed at the end of its statement, so the text is on disk before the path is returned.
    std::string Write(const std::string& text) {
        const std::string path = testing::TempDir() + "ads_settings_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".json";
        std::ofstream(path) << text;
        return path;
    }
    LogCapture log_;
};

TEST_F(AdsSettingsTest, TheShippedFileLoads) {
    const AdsSettingsLoad load =
        LoadAdsSettings(std::string(SUDSY_SOURCE_DIR) + "/" + kAdsSettingsFile);
    EXPECT_EQ(load.error, "");
    // An empty error is not enough: a wrong path would leave it empty as well.
    EXPECT_TRUE(load.fromFile);
    EXPECT_GE(load.settings.networks.size(), 2u);
}

TEST_F(AdsSettingsTest, AMissingFileGivesTheDefaultsWithALogLine) {
    const AdsSettingsLoad load = LoadAdsSettings(testing::TempDir() + "no_such_ads.json");
    EXPECT_EQ(load.error, "");
    EXPECT_FALSE(load.fromFile);
    EXPECT_EQ(load.settings.networks.size(), AdsSettings::Defaults().networks.size());
    EXPECT_TRUE(log_.Contains("no_such_ads.json"));
}

TEST_F(AdsSettingsTest, ReadsEveryFieldAndDefaultsTheOmittedOnes) {
    const AdsSettingsLoad load = LoadAdsSettings(Write(R"({
        // comments are allowed
        "networks": [{"name": "Solo", "rewarded_ready": false, "video_seconds": 2.5}],
        "headless_rewarded": "closed",
        "headless_consent": "prompt"
    })"));
    ASSERT_EQ(load.error, "");
    // The file's list replaces the default networks instead of adding to them.
    ASSERT_EQ(load.settings.networks.size(), 1u);
    const NetworkSettings& n = load.settings.networks[0];
    EXPECT_EQ(n.name, "Solo");
    EXPECT_TRUE(n.interstitialReady);
    EXPECT_FALSE(n.rewardedReady);
    EXPECT_FLOAT_EQ(n.videoSeconds, 2.5f);
    EXPECT_EQ(load.settings.headlessRewarded, Outcome::Closed);
    // Not in the file, so this is the default, as is the interstitial flag above.
    EXPECT_EQ(load.settings.headlessInterstitial, Outcome::Watched);
    EXPECT_EQ(load.settings.headlessConsent, HeadlessConsent::Prompt);
}

TEST_F(AdsSettingsTest, ABrokenFileNamesItselfAndWhatIsWrongAndGivesTheDefaults) {
    const struct {
        const char* text;
        // Part of the expected error: the path to the bad value, counting networks from 0, or the
        // reason. Unknown keys are errors too, so a misspelt "headless_reward" cannot be passed
        // over in silence.
        const char* says;
    } cases[] = {
        {R"({"networks": [)", "not valid JSON"},
        {R"([1, 2])", "top level: expected an object"},
        {R"({"networks": {"name": "A"}})", "networks: expected an array"},
        {R"({"networks": [{"interstitial_ready": true}]})", "networks[0].name"},
        {R"({"networks": [{"name": "A"}, {"name": "A"}]})",
         "networks[1].name: \"A\" is listed twice"},
        {R"({"networks": [{"name": "A", "video_seconds": -1}]})", "networks[0].video_seconds"},
        {R"({"networks": [{"name": "A", "rewarded_ready": "yes"}]})", "networks[0].rewarded_ready"},
        {R"({"networks": [{"name": "A", "colour": 1}]})", "networks[0].colour: unknown setting"},
        {R"({"headless_rewarded": "maybe"})", "headless_rewarded"},
        {R"({"headless_consent": true})", "headless_consent"},
        {R"({"headless_reward": "closed"})", "headless_reward: unknown setting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = Write(c.text);
        const AdsSettingsLoad load = LoadAdsSettings(path);
        EXPECT_FALSE(load.fromFile);
        EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(c.says), std::string::npos) << load.error;
        // One bad value rejects the whole file: the valid network "A" in several cases is dropped
        // along with it.
        EXPECT_EQ(load.settings.networks.size(), AdsSettings::Defaults().networks.size());
        // The log carries the same text as the returned error, path included.
        EXPECT_TRUE(log_.Contains(load.error));
    }
}

}  // namespace
}  // namespace sudsy::ads
