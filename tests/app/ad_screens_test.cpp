// A player's round with the ads, played offscreen by a script: the consent prompt answered, the
// test level played and its bonus claimed, the interstitial of the second loading pass closed,
// and a level skipped; each rewarded video is closed early once, then watched. The pictures of each
// ad screen are checked for the screen being drawn.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

// The steps run in order, and the wait before each AdClose on a rewarded video decides how that
// video counts: after 1 second it is closed early, after 7 seconds it has ended and counts as
// watched. Changing these waits changes the list of outcomes the test expects.
constexpr const char* kScript = R"({
    "timeout": 30,
    "steps": [
        {"wait": 1.5},
        {"click": "ConsentAccept"},
        {"wait_scene": "Test Level"},
        {"wait_time": 0.3},
        {"repeat": 5, "steps": [{"tap": ["50%", "60%"]}, {"wait": 0.1}]},
        {"wait_time": 6},
        // The claim video closed early, then claimed again and watched.
        {"click": "ClaimButton"},
        {"wait": 1},
        {"click": "AdClose"},
        {"wait": 1},
        {"click": "ClaimButton"},
        {"wait": 7},
        {"click": "AdClose"},
        {"wait": 1},
        {"click": "NextButton"},
        {"wait_scene": "Loading"},
        {"click": "NextButton"},
        {"wait_log": "AddCalled"},
        {"log": "interstitial up"},
        // Its close button comes after the countdown.
        {"click": "AdClose", "timeout": 15},
        {"wait_scene": "Test Level"},
        {"wait": 1},
        {"click": "Skip"},
        {"wait": 1},
        {"log": "closing early"},
        {"click": "AdClose"},
        {"wait": 1},
        {"log": "skipping again"},
        {"click": "Skip"},
        {"wait": 7},
        {"click": "AdClose"},
        {"wait": 1}
    ]
})";

// Pixels are stored row by row from the top, four bytes each. A width of 0 means that nothing was
// loaded, and At must not be called then.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    // At shares of the width and height from the top left.
    std::array<int, 3> At(float x, float yFromTop) const {
        // A share of 1.0 would land one past the last column, so it is held to width - 1. With a
        // width of 200, 0.5 gives column 100 and 1.0 gives 199 instead of 200.
        const int px = std::min(width - 1, static_cast<int>(x * width));
        const int py = std::min(height - 1, static_cast<int>(yFromTop * height));
        // The row is widened to size_t before the multiplication so that the offset is not
        // computed in int. The fourth byte, alpha, is left out of the result.
        const unsigned char* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
        return {p[0], p[1], p[2]};
    }
};

Picture Load(const fs::path& file) {
    Picture pic;
    int channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which At relies on for its
    // offsets; channels only receives the file's own count.
    unsigned char* data = stbi_load(file.c_str(), &pic.width, &pic.height, &channels, 4);
    if (data == nullptr) return pic;
    // The pixels are copied into the vector, so the buffer from stb_image can be freed at once and
    // the Picture owns its data.
    pic.rgba.assign(data, data + static_cast<size_t>(pic.width) * pic.height * 4);
    stbi_image_free(data);
    return pic;
}

// Each channel is compared by itself and the tolerance is inclusive: against a wanted 16, a value
// of 28 still passes and 29 does not.
bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance = 12) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
}

std::string Text(std::array<int, 3> c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

class AdScreens : public ::testing::Test {
protected:
    // The folder is cleared at the start, since pictures or trace lines left from an earlier run
    // would be counted with the new ones. Nothing removes it afterwards, so the files of a failed
    // run stay there to look at.
    AdScreens() : dir(fs::path(SUDSY_BINARY_DIR) / "ad_screens_test") {
        fs::remove_all(dir);
        fs::create_directories(dir / "shots");
    }

    // Runs the game offscreen: a returning player who never answered the consent prompt and
    // whose next level is the test level.
    std::string Run() {
        {
            // The inner block ends the life of this Prefs object before the game starts, so that
            // only one of them has the file open at a time.
            sudsy::Prefs prefs((dir / "prefs.json").string());
            prefs.SetInt("Begin", 1);
            prefs.SetString("SceneName", "Test Level");
            prefs.Flush();
        }
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the game reads it.
        std::ofstream(dir / "script.json") << kScript;
        // The single quotes keep paths with spaces together in the shell, and 2>&1 puts error
        // messages into the same output that the test searches and prints.
        const std::string cmd = std::string("'") + SUDSY_EXE + "' --offscreen --seconds 120" +
                                " --script '" + (dir / "script.json").string() + "' --prefs '" +
                                (dir / "prefs.json").string() + "' --trace '" +
                                (dir / "trace.jsonl").string() + "' --screenshots '" +
                                (dir / "shots").string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        // pclose gives a wait status rather than a plain exit code, so the test takes it apart
        // with WIFEXITED and WEXITSTATUS.
        code = pclose(p);
        return out;
    }

    // Each line is one JSON event and the order of the file is kept, which the checks on outcomes
    // depend on. A missing file gives an empty list; a malformed line throws and so fails the
    // test.
    std::vector<nlohmann::json> Trace() const {
        std::vector<nlohmann::json> events;
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);)
            events.push_back(nlohmann::json::parse(line));
        return events;
    }

    // The pictures whose names start with the prefix, in order.
    std::vector<fs::path> Shots(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& f : fs::directory_iterator(dir / "shots"))
            if (f.path().filename().string().rfind(prefix, 0) == 0) out.push_back(f.path());
        // A directory iterator promises no order, so the paths are sorted by name before callers
        // take the front one as the first.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
    int code = -1;
};

TEST_F(AdScreens, APlayerAnswersConsentClaimsClosesTheInterstitialAndSkipsByWatchedVideos) {
    const std::string out = Run();
    // This comes before the check of the exit code, so that a machine that cannot draw offscreen
    // skips the test instead of failing it.
    if (out.find("try 'sudsy --headless'") != std::string::npos)
        GTEST_SKIP() << "no offscreen drawing here: " << out;
    ASSERT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << out;

    std::vector<nlohmann::json> ads, rewarded, scenes;
    for (const auto& e : Trace()) {
        if (e["event"] == "ad") ads.push_back(e);
        // Rewarded events go into both lists: ads for the lookups by request and outcome, rewarded
        // for the exact sequence.
        if (e["event"] == "ad" && e["request"] == "rewarded") rewarded.push_back(e);
        if (e["event"] == "scene") scenes.push_back(e);
    }
    // Consent: asked, answered by the player, and the ads after it personalised.
    auto find = [&](const std::string& request, const std::string& outcome) {
        // The first match in trace order is returned as a copy. Without a match the caller gets a
        // null JSON value, which is why the results are tested with is_null.
        for (const auto& e : ads)
            if (e["request"] == request && e["outcome"] == outcome) return e;
        return nlohmann::json();
    };
    ASSERT_FALSE(find("consent", "prompt-shown").is_null());
    const auto granted = find("consent", "granted");
    ASSERT_FALSE(granted.is_null()) << out;
    const auto interstitial = find("interstitial", "shown");
    ASSERT_FALSE(interstitial.is_null()) << out;
    EXPECT_EQ(interstitial["personalised"], true);
    EXPECT_FALSE(find("interstitial", "closed").is_null()) << "closed by its button";

    // Claim, then skip: each first video closed early, each second one watched.
    std::vector<std::string> outcomes;
    for (const auto& e : rewarded) outcomes.push_back(e["outcome"]);
    // A video closed early leaves two events and a watched one three, so the claim and the skip
    // together must give ten.
    const std::vector<std::string> closedThenWatched = {"shown", "closed", "shown", "ended",
                                                        "watched"};
    std::vector<std::string> expected = closedThenWatched;
    expected.insert(expected.end(), closedThenWatched.begin(), closedThenWatched.end());
    EXPECT_EQ(outcomes, expected) << out;
    // The code below reads rewarded[5] and the last entry, so a wrong count has to stop the test
    // here, while the comparison above only reports it.
    ASSERT_EQ(rewarded.size(), expected.size());
    // The last rewarded event is the "watched" of the second skip video, the moment from which the
    // skip may load its level.
    const long watchedFrame = rewarded.back()["frame"];
    int loadsAfter = 0;
    // The comparison includes the watched frame itself, because the load may be recorded in that
    // same frame.
    for (const auto& e : scenes)
        if (e["frame"].get<long>() >= watchedFrame && e["name"] == "Test Level") ++loadsAfter;
    EXPECT_EQ(loadsAfter, 1) << "the skip loads its level once the video is closed";
    int loadsBetween = 0;
    // The claim's events fill indexes 0 to 4, so index 5 is the "shown" of the first skip video.
    // Scenes are counted strictly between it and the watched frame, and a load on that last frame
    // belongs to the count above.
    const long firstShown = rewarded[5]["frame"];
    for (const auto& e : scenes)
        if (e["frame"].get<long>() > firstShown && e["frame"].get<long>() < watchedFrame)
            ++loadsBetween;
    EXPECT_EQ(loadsBetween, 0) << "a video closed early skips nothing";

    // The process has ended by now, so these values come from what it wrote to disk.
    sudsy::Prefs saved((dir / "prefs.json").string());
    EXPECT_EQ(saved.GetInt("ads.consent"), 1) << "granted, and saved";
    EXPECT_EQ(saved.GetInt("Diamonds"), 900) << "the claimed bonus, paid by the next button";

    // Each screen's picture shows the screen.
    const auto consent = Shots("ad_consent-");
    ASSERT_FALSE(consent.empty());
    const Picture prompt = Load(consent.front());
    ASSERT_GT(prompt.width, 0);
    EXPECT_TRUE(Near(prompt.At(0.5f, 0.32f), {255, 255, 255})) << Text(prompt.At(0.5f, 0.32f));
    // Index 2 is the blue channel, sampled near the top edge, away from the white spot checked
    // above.
    EXPECT_LT(prompt.At(0.5f, 0.02f)[2], 140) << "the game is dimmed beneath the prompt";

    // The background colour is wanted at the left edge and unwanted in the middle, so a screen
    // filled with nothing but background fails the second check.
    for (const char* card : {"ad_interstitial-", "ad_rewarded-"}) {
        SCOPED_TRACE(card);
        const auto shots = Shots(card);
        ASSERT_FALSE(shots.empty());
        const Picture pic = Load(shots.front());
        ASSERT_GT(pic.width, 0);
        EXPECT_TRUE(Near(pic.At(0.01f, 0.5f), {0x10, 0x14, 0x18})) << Text(pic.At(0.01f, 0.5f));
        EXPECT_FALSE(Near(pic.At(0.5f, 0.5f), {0x10, 0x14, 0x18})) << "the creative is drawn";
    }
    // The claim and the skip each start two videos, and each video is expected to leave one
    // picture.
    EXPECT_EQ(Shots("ad_rewarded-").size(), 4u);

    // The banner came up under the prompt; in the level it stands alone at the bottom.
    ASSERT_FALSE(Shots("ad_banner-").empty());
    const auto level = Shots("test_level-");
    ASSERT_FALSE(level.empty());
    const Picture strip = Load(level.front());
    // The sample lies close to the bottom right corner, inside the banner's strip.
    EXPECT_TRUE(Near(strip.At(0.97f, 0.985f), {0xfa, 0xfa, 0xfa})) << Text(strip.At(0.97f, 0.985f));
}

}  // namespace
