// Power cuts at random points of a writer's life, with writes that fail on the way: the store
// always reopens to a state it was asked to write, never older than its last good write.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include "fault_file_system.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_format.h"

namespace sudsy {
namespace {

using prefs::testing::FaultFileSystem;
using prefs::testing::Op;
using prefs::testing::SimulatedCrash;

TEST(PrefsCrash, EveryPowerCutReopensToAWrittenStateWithEveryErrorReported) {
    constexpr int kTrials = 10000;
    constexpr int kFlushes = 6;
    const std::string path = "/d/prefs.json";
    int cutsMidWrite = 0;
    int failedFlushes = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::mt19937 rng(static_cast<uint32_t>(trial));
        FaultFileSystem files(static_cast<uint32_t>(trial) * 7919u + 1);
        // About one step in eight fails; a flush has six steps, the first flush one more.
        files.SetFaults([&rng](Op op, const std::string&) {
            if (op == Op::kRead || std::uniform_int_distribution<int>(0, 7)(rng) != 0) return 0;
            return std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? ENOSPC : EIO;
        });
        files.CrashAt(std::uniform_int_distribution<long>(0, 5 * kFlushes)(rng));

        std::vector<prefs::Values> attempted;
        int lastGood = -1;  // index into attempted
        std::size_t reported = 0;
        LogCapture log;
        try {
            Prefs p(path, files);
            for (int i = 1; i <= kFlushes; ++i) {
                p.SetInt("counter", i);
                p.SetInt("Diamonds", 300 * i);
                p.SetFloat("FS1", 0.25f * static_cast<float>(i % 5));
                if (i % 2 == 0) p.SetString("SceneName", "level " + std::to_string(i));
                attempted.push_back(p.values());
                const std::size_t before = files.injected().size();
                if (p.Flush()) {
                    lastGood = static_cast<int>(attempted.size()) - 1;
                    ASSERT_EQ(files.injected().size(), before);
                } else {
                    ++failedFlushes;
                    ASSERT_EQ(files.injected().size(), before + 1) << "fails only when told to";
                    ASSERT_NE(p.last_error().find(files.injected().back()), std::string::npos);
                    ++reported;
                }
            }
        } catch (const SimulatedCrash&) {
            ++cutsMidWrite;
        }
        ASSERT_EQ(reported, files.injected().size());
        for (const std::string& what : files.injected()) ASSERT_TRUE(log.Contains(what)) << what;

        files.PowerCut();
        files.SetFaults(nullptr);
        files.CrashAt(-1);
        LogCapture reopenLog;
        const Prefs reopened(path, files);
        ASSERT_EQ(reopenLog.Count("damaged"), 0) << "only synced data is ever renamed into place";
        bool allowed = lastGood < 0 && reopened.values().empty();
        for (int i = std::max(lastGood, 0); i < static_cast<int>(attempted.size()); ++i)
            allowed = allowed || reopened.values() == attempted[static_cast<std::size_t>(i)];
        ASSERT_TRUE(allowed) << "counter " << reopened.GetInt("counter") << ", last good write "
                             << lastGood + 1 << " of " << attempted.size();
    }
    // The sweep is only worth its time if it reaches both kinds of trouble often.
    EXPECT_GT(cutsMidWrite, kTrials / 2);
    EXPECT_GT(failedFlushes, kTrials);
}

}  // namespace
}  // namespace sudsy
