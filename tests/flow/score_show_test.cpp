/*
 * Checks how a diamond balance is shown and added to: CoinsKeeper::ScoreShow against a table of
 * texts, and AddDiamonds near the top of the int range. Both are called directly, without an
 * engine or a scene.
 */
#include <gtest/gtest.h>

#include <climits>

#include "flow/coins_keeper.h"
#include "flow/level_complete.h"

namespace sudsy {
namespace {

struct ScoreCase {
    // The balance is a float, so INT_MAX in the table rounds up to 2147483648 and still has to
    // read "2.1B".
    float balance;
    const char* text;
};

class ScoreShowTest : public ::testing::TestWithParam<ScoreCase> {};

// Digits are cut, not rounded: 1299 stays "1.2K".
TEST_P(ScoreShowTest, AbbreviatesTheBalance) {
    EXPECT_EQ(CoinsKeeper::ScoreShow(GetParam().balance), GetParam().text);
}

// Every example the screen's behaviour is defined by, with the 900 boundaries.
INSTANTIATE_TEST_SUITE_P(Examples, ScoreShowTest,
                         ::testing::Values(ScoreCase{0, "0"}, ScoreCase{300, "300"},
                                           ScoreCase{899, "899"}, ScoreCase{900, "0.9K"},
                                           ScoreCase{1000, "1K"}, ScoreCase{1234, "1.2K"},
                                           ScoreCase{1299, "1.2K"}, ScoreCase{12345, "12.3K"},
                                           ScoreCase{899999, "899.9K"}, ScoreCase{900000, "0.9M"},
                                           ScoreCase{999999, "0.9M"}, ScoreCase{1500000, "1.5M"},
                                           ScoreCase{static_cast<float>(INT_MAX), "2.1B"}));

TEST(AddDiamondsTest, SaturatesAtTheLargestIntInsteadOfWrapping) {
    EXPECT_EQ(AddDiamonds(0, 300), 300);
    // One past INT_MAX, the smallest sum that overflows.
    EXPECT_EQ(AddDiamonds(INT_MAX - 899, 900), INT_MAX);
    EXPECT_EQ(AddDiamonds(INT_MAX - 100, 900), INT_MAX);
    EXPECT_EQ(AddDiamonds(INT_MAX, 300), INT_MAX);
}

}  // namespace
}  // namespace sudsy
