// What fuzzing found, checked through the public entry points: each bad input gets a clear
// error, not an escaped exception.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/io/scene_file.h"
#include "platform/io/settings_file.h"

namespace sudsy {
namespace {

// A number past the range of a double: nlohmann throws out_of_range for it, not parse_error.
constexpr const char* kHugeNumber = R"({"steps": [{"wait": 1e99999}], "scene": 1e400})";

class FoundInputs : public ::testing::Test {
protected:
    FoundInputs() { SetLogToStderr(false); }
    ~FoundInputs() override {
        SetLogToStderr(true);
        std::filesystem::remove(path_);
    }
    std::string Write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        return path_.string();
    }

private:
    // One file per test and process: the tests run side by side, and one's clean-up must not
    // take another's file away.
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() /
        ("sudsy-fuzz-found-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
         std::to_string(::getpid()) + ".json");
};

TEST_F(FoundInputs, HugeNumberInAnInputScriptIsAParseError) {
    const ScriptLoad load = ParseInputScript(kHugeNumber, "bot.json");
    EXPECT_FALSE(load);
    EXPECT_EQ(load.error.rfind("bot.json: not valid JSON: number overflow", 0), 0u) << load.error;
}

TEST_F(FoundInputs, HugeNumberInASceneFileIsASceneLoadError) {
    const std::string file = Write(kHugeNumber);
    try {
        ReadJsonFile(file);
        FAIL() << "no error";
    } catch (const SceneLoadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(file + ": not valid JSON: ", 0), 0u) << e.what();
    }
}

TEST_F(FoundInputs, HugeNumberInASettingsFileFallsBackToDefaults) {
    const std::string file = Write(kHugeNumber);
    std::string error;
    bool fromFile = true;
    const int value = LoadSettingsFile(
        file, "test", "the defaults", 7, [](const nlohmann::json&) { return 1; }, error, fromFile);
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(fromFile);
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
}

}  // namespace
}  // namespace sudsy
