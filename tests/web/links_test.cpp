/*
 * Checks how the links file is loaded, and what comes back when it is absent or broken. Each test
 * writes a small JSON file, or points at an existing or missing one, passes the path to LoadLinks
 * and looks at three results: the links, the error text and whether they came from the file. A
 * missing file is no error and a broken one is, but both fall back to the built-in links and leave
 * a line in the log.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/web/web.h"

namespace sudsy::web {
namespace {

class LinksTest : public testing::Test {
protected:
    LinksTest() { SetLogToStderr(false); }
    ~LinksTest() override { SetLogToStderr(true); }

    std::string Write(const std::string& text) {
        // The test's name keeps files of different tests apart. A second Write in one test
        // replaces the first file.
        const std::string path = testing::TempDir() + "links_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".json";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // LoadLinks reads it.
        std::ofstream(path) << text;
        return path;
    }
    LogCapture log_;
};

TEST_F(LinksTest, TheShippedFileLoadsAndEveryAddressWouldOpen) {
    const LinksLoad load = LoadLinks(std::string(SUDSY_SOURCE_DIR) + "/" + kLinksFile);
    ASSERT_EQ(load.error, "");
    EXPECT_TRUE(load.fromFile);
    EXPECT_EQ(CheckAddress(load.links.privacyPolicy), std::nullopt);
    // Without this, an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(load.links.promotions.empty());
    for (const Promotion& p : load.links.promotions)
        EXPECT_EQ(CheckAddress(p.android), std::nullopt);
}

TEST_F(LinksTest, AMissingFileGivesTheBuiltInLinksWithALogLine) {
    const LinksLoad load = LoadLinks(testing::TempDir() + "no_such_links.json");
    EXPECT_EQ(load.error, "");
    EXPECT_FALSE(load.fromFile);
    EXPECT_EQ(load.links.privacyPolicy, Links::Defaults().privacyPolicy);
    EXPECT_TRUE(log_.Contains("no_such_links.json"));
}

TEST_F(LinksTest, ReadsThePolicyAndThePromotionsInOrder) {
    // The text carries a // comment, which the loader has to accept, and the first promotion
    // leaves out "ios", which then reads as empty.
    const LinksLoad load = LoadLinks(Write(R"({
        "privacy_policy": "https://maker.example/privacy", // the maker's page
        "promotions": [{"android": "https://store.example/a"},
                       {"android": "https://store.example/b", "ios": "https://store.example/b-ios"}]
    })"));
    ASSERT_EQ(load.error, "");
    EXPECT_EQ(load.links.privacyPolicy, "https://maker.example/privacy");
    ASSERT_EQ(load.links.promotions.size(), 2u);
    EXPECT_EQ(load.links.promotions[0].android, "https://store.example/a");
    EXPECT_EQ(load.links.promotions[0].ios, "");
    EXPECT_EQ(load.links.promotions[1].ios, "https://store.example/b-ios");
}

TEST_F(LinksTest, ABrokenFileNamesItselfAndWhatIsWrongAndGivesTheDefaults) {
    // `says` starts with the place of the mistake, with array entries counted from zero:
    // promotions[1] is the second. The one case with the delimiter j needs it because its text
    // contains a bracket followed by a quote, which would end a plain raw string early.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"privacy_policy": )", "not valid JSON"},
        {R"("https://a.example")", "top level: expected an object"},
        {R"({"privacy_policy": 3})", "privacy_policy: expected an address string"},
        {R"({"privacy_policy": "file:///etc/passwd"})", "privacy_policy: bad address"},
        {R"({"privacy_policy": ""})", "privacy_policy: bad address: empty address"},
        {R"({"promotions": "https://a.example"})", "promotions: expected an array"},
        {R"({"promotions": [{"android": "https://a.example"}, {"ios": "https://b.example"}]})",
         "promotions[1].android: missing"},
        {R"j({"promotions": [{"android": "https://a.example/$(id)"}]})j",
         "promotions[0].android: bad address"},
        {R"({"promotions": [{"android": "https://a.example", "web": "x"}]})",
         "promotions[0].web: unknown setting"},
        {R"({"privacy": "https://a.example"})", "privacy: unknown setting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = Write(c.text);
        const LinksLoad load = LoadLinks(path);
        EXPECT_FALSE(load.fromFile);
        EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(c.says), std::string::npos) << load.error;
        // One bad value discards the whole file; nothing is taken over from its good parts.
        EXPECT_EQ(load.links.privacyPolicy, Links::Defaults().privacyPolicy);
        // The text returned to the caller and the one in the log must agree.
        EXPECT_TRUE(log_.Contains(load.error));
    }
}

}  // namespace
}  // namespace sudsy::web
