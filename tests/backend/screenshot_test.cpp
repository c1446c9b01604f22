// Pictures of frames written as PNG files: every so many frames, at chosen moments, and what
// happens when they cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/demo/render_test_scene.h"
#include "app/screenshot.h"

namespace sudsy::backend_test {
namespace {

using namespace sudsy::gfx;

namespace fs = std::filesystem;

// Runs a scene without a window and checks the PNG files a recorder leaves behind, then the errors
// given when a file or folder cannot be made, and last the naming of pictures. Files go to a
// temporary folder that the fixture clears before and after each test. They are judged by name and
// by the size in their header, not by their pixels.
struct PngSize {
    bool png = false;
    int width = 0, height = 0;
};

// Width and height are big-endian numbers at bytes 16 and 20, after the signature and the first
// chunk's length and type. A missing or short file leaves png false, since fewer than 24 bytes
// were read.
PngSize ReadPngHeader(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    PngSize s;
    s.png = in.gcount() == 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    s.width = b[16] << 24 | b[17] << 16 | b[18] << 8 | b[19];
    s.height = b[20] << 24 | b[21] << 16 | b[22] << 8 | b[23];
    return s;
}

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("sudsy-shots-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Screenshots, AHeadlessRunKeepsEveryNthFrameAndTheMomentsItAsksFor) {
    ScopedInput input;
    Engine engine;
    RegisterRenderTestScene(engine);
    ASSERT_TRUE(engine.LoadSceneNow(kRenderTestScene));
    ScreenshotRecorder recorder;
    ScreenshotSettings settings;
    settings.dir = dir.string();
    settings.everyFrames = 2;
    settings.width = 180;
    settings.height = 320;
    std::string error;
    ASSERT_TRUE(recorder.Open(settings, error)) << error;
    recorder.Attach(engine);
    recorder.ShootNextFrame("before");
    for (int i = 0; i < 4; ++i) engine.Frame(1.0f / 60);
    // Four frames at a period of 2 give two files in all, so the requested picture does not come
    // on top of two periodic ones.
    ASSERT_EQ(recorder.written().size(), 2u);
    EXPECT_EQ(fs::path(recorder.written()[0]).filename(), "before.png");
    EXPECT_EQ(fs::path(recorder.written()[1]).filename(), "render_test-000003.png");
    for (const auto& file : recorder.written()) {
        const PngSize png = ReadPngHeader(file);
        EXPECT_TRUE(png.png) << file;
        EXPECT_EQ(png.width, 180);
        EXPECT_EQ(png.height, 320);
    }
}

TEST_F(Screenshots, AFolderThatCannotBeMadeOrWrittenIsReportedByName) {
    fs::create_directories(dir);
    const fs::path blocker = dir / "not-a-folder";
    // A regular file where a parent folder is needed makes creation fail whatever the user's
    // permissions.
    std::ofstream(blocker) << "x";
    ScreenshotRecorder recorder;
    ScreenshotSettings settings;
    settings.dir = (blocker / "shots").string();
    std::string error;
    EXPECT_FALSE(recorder.Open(settings, error));
    EXPECT_NE(error.find("not-a-folder"), std::string::npos) << error;

    Image tiny;
    tiny.width = tiny.height = 1;
    tiny.rgba = {255, 0, 0, 255};
    EXPECT_FALSE(WritePng((blocker / "x.png").string(), tiny, error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;
    // The folder exists here, so the failure comes from the image having no pixels.
    EXPECT_FALSE(WritePng((dir / "empty.png").string(), Image{}, error)) << "nothing to write";
}

TEST(ScreenshotNames, NameTheSceneAndTheFrame) {
    EXPECT_EQ(ScreenshotName("wind screen", 12), "wind_screen-000012");
    EXPECT_EQ(ScreenshotName("", 3), "frame-000003");
}

}  // namespace
}  // namespace sudsy::backend_test
