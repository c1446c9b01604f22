/*
 * Runs ParsePathDef on JSON text and checks its three results together: the returned success flag,
 * the definition it fills and the error string. One test reads a well-formed object field by
 * field. The other feeds a table of bad inputs to a definition that already holds data.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/path/path.h"

namespace sudsy {
namespace {

TEST(ParsePathDef, ReadsPointsAndOptions) {
    const auto json = nlohmann::json::parse(
        R"({"type": "path", "points": [[0, 1, 2], [3.5, 4, -5]], "closed": true,
            "smooth": true, "samplesPerSegment": 8})");
    PathDef def;
    std::string error;
    ASSERT_TRUE(ParsePathDef(json, def, error)) << error;
    ASSERT_EQ(def.points.size(), 2u);
    EXPECT_EQ(def.points[1], Vec3(3.5f, 4, -5));
    EXPECT_TRUE(def.closed);
    EXPECT_TRUE(def.smooth);
    EXPECT_EQ(def.samplesPerSegment, 8);
}

TEST(ParsePathDef, BadFieldsAreNamedAndLeaveTheDefinitionUntouched) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Messages are matched as substrings, so a row may give just the part that matters. The row
    // with "a" as a coordinate pins the field and the index 0, but not the rest of the wording.
    const Case cases[] = {
        {R"("line")", "a path must be a JSON object"},
        {R"({"points": 3})", "path field \"points\": expected a list"},
        {R"({"points": [[0, 0, 0], [1, 2]]})", "path field \"points\"[1]: expected [x, y, z]"},
        {R"({"points": [[0, "a", 0]]})", "path field \"points\"[0]"},
        {R"({"closed": "yes"})", "path field \"closed\": expected true or false"},
        {R"({"smooth": 1})", "path field \"smooth\": expected true or false"},
        {R"({"samplesPerSegment": 0})", "path field \"samplesPerSegment\": expected a whole"},
        {R"({"samplesPerSegment": 2.5})", "path field \"samplesPerSegment\""},
        {R"({"point": []})", "unknown path field \"point\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PathDef def;
        // A point that no row contains, so a parser that clears or refills the list before it
        // fails is caught by the size check below.
        def.points = {{9, 9, 9}};
        std::string error;
        EXPECT_FALSE(ParsePathDef(nlohmann::json::parse(c.json), def, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        ASSERT_EQ(def.points.size(), 1u);
        EXPECT_FALSE(def.closed);
    }
}

}  // namespace
}  // namespace sudsy
