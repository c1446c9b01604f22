// Settings files (ads, links) go through one loader: a broken, hostile or missing file is one log
// line and the defaults, never a hang, a crash or a file read whole however large.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/io/settings_file.h"

namespace sudsy {
namespace {

namespace fs = std::filesystem;

int Parse(const nlohmann::json& j) {
    return j.is_object() && j.contains("value") ? j["value"].get<int>() : 0;
}

TEST(SettingsFile, HostileFilesGiveTheDefaultsAndOneLineSayingWhy) {
    const fs::path dir = fs::temp_directory_path() / ("sudsy-settings-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fifo = (dir / "pipe.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string deep = (dir / "deep.json").string();
    std::ofstream(deep) << std::string(100000, '[') << std::string(100000, ']');
    const std::string big = (dir / "big.json").string();
    std::ofstream(big) << "{} //" << std::string((16u << 20) - 4, 'x');
    const std::string good = (dir / "good.json").string();
    std::ofstream(good) << R"({"value": 7 /* the real one */})";
    const struct {
        std::string path;
        int value;
        std::string says;  // "" when the file's value is used
    } cases[] = {
        {fifo, -1, fifo + ": cannot be read: not a regular file (a folder, device or pipe)"},
        {"/dev/zero", -1, "/dev/zero: cannot be read: not a regular file"},
        {deep, -1, deep + ": lists and objects nested more than 128 deep"},
        {big, -1, big + ": cannot be read: larger than 16 MB"},
        {(dir / "none.json").string(), -1, ""},
        {good, 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        std::string error;
        bool fromFile = false;
        const int v = LoadSettingsFile(c.path, "test", "the defaults", -1, Parse, error, fromFile);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
        EXPECT_EQ(error.empty(), c.says.empty()) << error;
        EXPECT_EQ(log.lines().size(), c.value == 7 ? 0u : 1u);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sudsy
