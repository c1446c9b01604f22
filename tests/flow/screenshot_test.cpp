// Offscreen pictures of the flow's screens, checked for content rather than pixels. The PNGs
// are kept under the build folder (screenshots/flow_*.png) for a person to look at. Skipped
// where no offscreen context can be had.
#include <filesystem>
#include <set>

#include "platform/backend/backend.h"
#include "tests/flow/flow_fixture.h"

namespace sudsy::test {
namespace {

class ScreenshotTest : public FlowTest {
protected:
    void SetUp() override {
        std::string error;
        backend = OpenBackend({.kind = BackendKind::Offscreen, .width = 540, .height = 960}, error);
        if (!backend) GTEST_SKIP() << "no offscreen drawing here: " << error;
        input.input().SetScreenSize(backend->size());
        std::filesystem::create_directories(std::string(SUDSY_BINARY_DIR) + "/screenshots");
    }

    // Draws the current frame, writes it, and returns how many distinct colours it has.
    int Shoot(const std::string& name) {
        gfx::DrawList list;
        BuildDrawList(*engine, backend->size(), list);
        backend->Draw(list);
        gfx::Image frame;
        EXPECT_TRUE(backend->Capture(frame));
        std::string error;
        const std::string path =
            std::string(SUDSY_BINARY_DIR) + "/screenshots/flow_" + name + ".png";
        EXPECT_TRUE(WritePng(path, frame, error)) << error;
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4 * 7)
            colours.insert(frame.rgba[i] << 16 | frame.rgba[i + 1] << 8 | frame.rgba[i + 2]);
        return static_cast<int>(colours.size());
    }
    // The colour at a point given in shares of the width and height from the top left.
    std::array<int, 3> ColourAt(float x, float yFromTop) {
        gfx::Image frame;
        backend->Capture(frame);
        const uint8_t* p =
            frame.Pixel(static_cast<int>(x * static_cast<float>(frame.width - 1)),
                        static_cast<int>(yFromTop * static_cast<float>(frame.height - 1)));
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<Backend> backend;
};

TEST_F(ScreenshotTest, TheLoadingScreenAndThePromotionPanelDraw) {
    ASSERT_TRUE(engine->LoadSceneNow(kLoadingScene));
    Seconds(1);
    EXPECT_GT(Shoot("loading"), 20);
    ASSERT_TRUE(RunUntilScene(kFirstLevel, 3));
    GameManager::i->IsCrossAdd = true;
    engine->LoadScene(kLoadingScene);
    Frames(3);
    EXPECT_GT(Shoot("promotion"), 20);
}

TEST_F(ScreenshotTest, TheLevelAndItsCompleteScreenDraw) {
    prefs.SetFloat("FS1", 0.5f);
    StartTestLevel();
    Seconds(0.5f);
    EXPECT_GT(Shoot("test_level"), 20);
    const auto playing = ColourAt(0.5f, 0.5f);
    Screen().LevelCompleteFun();
    Seconds(2);
    EXPECT_GT(Shoot("level_complete"), 20);
    EXPECT_NE(ColourAt(0.5f, 0.5f), playing) << "the panel covers the level";
    // A claimed bonus, and the coins on their way to the counter.
    Screen().ChangeSprite();
    Screen().NextLevelFun(kTestLevel);
    Seconds(0.45f);
    EXPECT_GT(Shoot("payout"), 20);
    ASSERT_TRUE(engine->LoadSceneNow(kTestLevel));
    Frames(1);
    ASSERT_TRUE(Click("LevelCanvas/GalleryButton"));
    Seconds(0.5f);
    EXPECT_GT(Shoot("gallery"), 20);
}

}  // namespace
}  // namespace sudsy::test
