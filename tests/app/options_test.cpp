/*
 * Hands argument lists, without a program name, to ParseOptions and checks which of two things
 * comes back: an Options value or a string saying why the arguments were refused. Refusals are a
 * table compared by whole message, so a change of wording has to be made here too. The accepting
 * tests take the Options out and read its fields.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace sudsy {
namespace {

// One refused argument list and the exact text expected for it.
struct BadArgs {
    std::vector<std::string> args;
    const char* message;
};

TEST(CommandLine, BadArgumentsNameWhatIsWrong) {
    // Besides plain typing errors, 1e999 is well formed but too large for a double, and "--scene
    // --headless" shows that an option is not swallowed as the value of the one before it. The
    // later rows are options that are valid alone but do not go together.
    const BadArgs cases[] = {
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames takes a whole number from 0, not 'ten'"},
        {{"--frames", "-3"}, "--frames takes a whole number from 0, not '-3'"},
        {{"--seconds", "1e999"}, "--seconds takes a number from 0, not '1e999'"},
        {{"--dt", "0"}, "--dt takes seconds above 0 and at most 1, not '0'"},
        {{"--seed", "x1"}, "--seed takes a whole number from 0, not 'x1'"},
        {{"--scene", "--headless"}, "--scene needs a value"},
        {{"--headless", "--frames", "3", "--seconds", "2"}, "give --frames or --seconds, not both"},
        {{"--levels", "Toilet"}, "--levels works with --autoplay"},
        {{"--autoplay", "--levels"}, "--levels needs at least one scene name"},
        {{"--autoplay", "--rounds", "0"}, "--rounds takes a whole number from 1, not '0'"},
        {{"--headless", "--rounds", "3"}, "--rounds works with --autoplay without --levels"},
        {{"--autoplay", "--levels", "Toilet", "--rounds", "3"},
         "--rounds works with --autoplay without --levels"},
        {{"--autoplay", "--screenshots", "d", "--screenshot-every", "0"},
         "--screenshot-every takes a whole number from 1, not '0'"},
        {{"--autoplay", "--screenshot-every", "30"}, "--screenshot-every works with --screenshots"},
    };
    for (const auto& c : cases) {
        auto r = ParseOptions(c.args);
        // An ASSERT, because std::get on the wrong alternative would throw instead of reporting
        // the row.
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.message;
        EXPECT_EQ(std::get<std::string>(r), c.message);
    }
}

TEST(CommandLine, ReadsAHeadlessRun) {
    auto r = ParseOptions({"--headless", "--scene", "wind screen", "--seconds", "2.5", "--dt",
                           "0.02", "--seed", "42", "--trace", "t.jsonl"});
    ASSERT_TRUE(std::holds_alternative<Options>(r));
    const Options& o = std::get<Options>(r);
    EXPECT_EQ(o.mode, Options::Mode::Headless);
    EXPECT_EQ(o.scene, "wind screen");
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.trace, "t.jsonl");
}

// Both words after --levels become scene names, in the order given, and a name with a space stays
// whole because it is one argument.
TEST(CommandLine, AutoplayTakesLevelNames) {
    auto r = ParseOptions({"--autoplay", "--headless", "--levels", "Toilet", "Tile Floor"});
    ASSERT_TRUE(std::holds_alternative<Options>(r));
    const Options& o = std::get<Options>(r);
    EXPECT_EQ(o.mode, Options::Mode::Autoplay);
    EXPECT_EQ(o.levels, (std::vector<std::string>{"Toilet", "Tile Floor"}));
}

}  // namespace
}  // namespace sudsy
