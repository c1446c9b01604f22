// Writes that fail: the caller and the log hear of it, memory keeps the values, disk keeps a
// whole state, and the next Flush tries again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "fault_file_system.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "test_support.h"

namespace sudsy {
namespace {

using prefs::testing::FaultFileSystem;
using prefs::testing::Op;

// Ten rounds, five steps by two errno values: each starts with 300 saved, fails one step while
// saving 600, then retries with the fault gone.
TEST(PrefsWriteFailure, EachFailingStepIsReportedAndLosesNothing) {
    const std::string path = "/d/prefs.json";
    struct Case {
        const char* name;
        Op op;
        std::string file;     // the file (or rename source) the failure hits
        bool newStateOnDisk;  // the step fails after the new file is already in place
    };
    // Two cases fail a rename, so the operation alone does not pick the step: the source file
    // tells moving the old save away from moving the new one in.
    const Case cases[] = {
        {"write", Op::kWrite, path + ".tmp", false},
        {"flush to disk", Op::kSync, path + ".tmp", false},
        {"keep the last good copy", Op::kRename, path, false},
        {"rename into place", Op::kRename, path + ".tmp", false},
        {"flush the directory", Op::kSyncDirectory, "/d", true},
    };
    for (const Case& c : cases) {
        for (const int error : {ENOSPC, EIO}) {
            SCOPED_TRACE(std::string(c.name) + ": " + std::strerror(error));
            FaultFileSystem files;
            Prefs p(path, files);
            p.SetInt("Diamonds", 300);
            ASSERT_TRUE(p.Flush());

            // The fault lambda holds this by reference, so clearing it later lets every step
            // through without setting new faults.
            bool failing = true;
            files.SetFaults([&](Op op, const std::string& file) {
                return failing && op == c.op && file == c.file ? error : 0;
            });
            p.SetInt("Diamonds", 600);
            LogCapture log;
            EXPECT_FALSE(p.Flush());
            // Exactly one injection shows the step was reached and not tried again within the same
            // Flush; it is an ASSERT because element 0 is read next.
            ASSERT_EQ(files.injected().size(), 1u);
            const std::string& injected = files.injected()[0];
            EXPECT_NE(p.last_error().find(injected), std::string::npos) << p.last_error();
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find(injected), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find(path), std::string::npos);
            EXPECT_EQ(p.GetInt("Diamonds"), 600);
            EXPECT_TRUE(p.dirty());
            // A second Prefs on the same file system reads what a restart would find.
            EXPECT_EQ(Prefs(path, files).GetInt("Diamonds"), c.newStateOnDisk ? 600 : 300);

            // No value is set again here, so the retry has to come from the dirty state the
            // failure left.
            failing = false;
            ASSERT_TRUE(p.Flush()) << p.last_error();
            EXPECT_EQ(p.last_error(), "");
            EXPECT_FALSE(p.dirty());
            EXPECT_EQ(Prefs(path, files).GetInt("Diamonds"), 600);
        }
    }
}

TEST(PrefsWriteFailure, AWriteThatCannotHappenIsReportedOnceAndRetried) {
    prefs::testing::TempDir dir;
    prefs::testing::WriteBytes(dir / "plain", "a file, not a directory");
    // A regular file stands where the parent directory should be, so no file can be created at
    // this path.
    const std::string path = dir / "plain/prefs.json";
    Prefs p(path);
    p.SetString("SceneName", "wind screen");
    LogCapture log;
    EXPECT_FALSE(p.Flush());
    EXPECT_EQ(log.Count("prefs: could not write " + path), 1);
    EXPECT_EQ(p.GetString("SceneName"), "wind screen");
    EXPECT_FALSE(p.Flush()) << "still dirty, so it tries again";
    EXPECT_FALSE(p.Flush());
    EXPECT_EQ(log.Count("prefs: could not write " + path), 1) << "once, not every frame";

    // Nothing here creates the directory in its place, so Flush has to.
    std::filesystem::remove(dir / "plain");
    EXPECT_TRUE(p.Flush()) << p.last_error();
    // The three are the failed flushes above, the two that logged nothing included.
    EXPECT_EQ(log.Count("prefs: wrote " + path + " after 3 failed attempts"), 1);
    EXPECT_EQ(Prefs(path).GetString("SceneName"), "wind screen");
}

}  // namespace
}  // namespace sudsy
