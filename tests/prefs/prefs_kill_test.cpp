// A writer killed outright, hundreds of times, at random moments: every open afterwards finds
// one whole state that the writer had flushed, never a mix and never damage.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "test_support.h"

namespace sudsy {
namespace {

// Every key follows from the counter, so any mix of two writes shows.
void WriteState(Prefs& p, int32_t counter) {
    p.SetInt("counter", counter);
    p.SetInt("Diamonds", counter * 300);
    p.SetFloat("FS1", static_cast<float>(counter) * 0.5f);
    p.SetString("SceneName", "level " + std::to_string(counter));
    p.SetInt("negative", -counter);
}

::testing::AssertionResult IsWholeState(const Prefs& p) {
    const int32_t c = p.GetInt("counter");
    if (p.values().size() == 5 && p.GetInt("Diamonds") == c * 300 &&
        p.GetFloat("FS1") == static_cast<float>(c) * 0.5f &&
        p.GetString("SceneName") == "level " + std::to_string(c) && p.GetInt("negative") == -c)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mixed or partial state around counter " << c;
}

// Runs in the child until killed: open, then write and flush ever-growing states, telling the
// parent through `report` each counter whose flush returned.
[[noreturn]] void Writer(const std::string& path, int report) {
    SetLogToStderr(false);
    Prefs p(path);
    int32_t counter = p.GetInt("counter");
    for (;;) {
        WriteState(p, ++counter);
        if (!p.Flush()) ::_exit(2);
        if (::write(report, &counter, sizeof counter) != sizeof counter) ::_exit(3);
    }
}

// Blocks until the writer reports its next returned flush; false if it died first.
bool NextReport(int pipe, int32_t& counter) {
    return ::read(pipe, &counter, sizeof counter) == sizeof counter;
}

// The test command's run; SUDSY_LONG=1 in the environment asks for the long one
// (docs/faults.md).
int Kills() {
    const char* longMode = std::getenv("SUDSY_LONG");
    return longMode != nullptr && std::string_view(longMode) == "1" ? 2000 : 300;
}

TEST(PrefsKill, AWriterKilledAtRandomMomentsAlwaysLeavesAWholeFlushedState) {
    using Clock = std::chrono::steady_clock;
    const int kills = Kills();
    prefs::testing::TempDir dir;
    const std::string path = dir / "prefs.json";
    std::mt19937 rng(77);
    int32_t known = 0;  // the counter found by the previous open
    int livesWithWrites = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const Clock::time_point born = Clock::now();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            Writer(path, pipe[1]);
        }
        ::close(pipe[1]);

        // One life in four is cut during the open or the first write; the others after a few
        // flushes, a random fraction into the next one, timed by the disk's own pace.
        int32_t flushed = 0;  // the highest counter whose flush returned
        Clock::duration pace = std::chrono::milliseconds(1);
        const int waitFor = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                                ? 0
                                : std::uniform_int_distribution<int>(1, 3)(rng);
        Clock::time_point last = born;
        for (int i = 0; i < waitFor; ++i) {
            ASSERT_TRUE(NextReport(pipe[0], flushed)) << "the writer died by itself";
            pace = Clock::now() - last;
            last = Clock::now();
        }
        if (waitFor > 0) ++livesWithWrites;
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(pace * 3 / 2);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(wait.count()))(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        for (int32_t value = 0; NextReport(pipe[0], value);) flushed = value;
        ::close(pipe[0]);

        LogCapture log;
        const Prefs p(path);
        EXPECT_EQ(log.Count("damaged"), 0);
        if (p.values().empty()) {
            ASSERT_EQ(known, 0) << "a state once written was lost";
            ASSERT_EQ(flushed, 0);
            continue;
        }
        ASSERT_TRUE(IsWholeState(p));
        const int32_t found = p.GetInt("counter");
        // A returned flush is on disk; the one after it may or may not have landed.
        const int32_t floor = std::max(known, flushed);
        ASSERT_GE(found, floor);
        ASSERT_LE(found, floor + 1);
        known = found;
    }
    for (const std::string& name : dir.List())
        EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
    EXPECT_GE(known, livesWithWrites);
}

}  // namespace
}  // namespace sudsy
