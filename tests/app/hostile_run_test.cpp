// The executable given hostile or unlucky arguments: each run ends within seconds, in less than
// 4 GB of address space, with exit 0, 1 or 2 and a clear message, and moves or writes nothing
// of the player's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/prefs/prefs_format.h"
#include "tests/app/run_sudsy.h"
#include "tests/prefs/test_support.h"

namespace sudsy::app_test {
namespace {

namespace fs = std::filesystem;
using prefs::testing::ReadBytes;
using prefs::testing::Snapshot;
using prefs::testing::WriteBytes;

// Every run is bounded; the sanitizers reserve far more address space than the game uses.
std::string Bounded() {
#if defined(__SANITIZE_ADDRESS__)
    // A run that hangs is ended by timeout with status 124, which no case expects, so a hang fails
    // its test instead of stalling the suite.
    return "timeout 120 ";
#else
    // ulimit -v counts in KiB, so 4194304 is 4 GiB. The limit is set in the shell that popen
    // starts and the game inherits it. The trailing space matters, because Sudsy puts this prefix
    // directly before the quoted executable.
    return "ulimit -v 4194304; timeout 120 ";
#endif
}

// Sudsy takes shell words, so a path with spaces has to arrive as one word. The path itself must
// hold no single quote, which would end the quoting early.
std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Gives each test a folder named after it. "home" stands for the player's files and is what gets
// compared, while "scratch" is where a run may write freely.
class HostileRun : public ::testing::Test {
protected:
    HostileRun()
        : dir(fs::path(SUDSY_BINARY_DIR) / "hostile_run_test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        // Emptied before the test rather than after it: a pipe left from an earlier run would make
        // mkfifo fail with EEXIST, and the files of a failed run stay behind to look at.
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "scratch");
    }
    // A save of the game's own, for the cases that must not touch it.
    fs::path Save() const {
        const fs::path save = dir / "home" / "prefs.json";
        WriteBytes(save.string(), prefs::Encode({{"Diamonds", int32_t{1200}}}));
        return save;
    }
    fs::path dir;
};

// Goes through a table of bad arguments and checks three things per row: the exit code, a piece of
// the message, and that the home folder is the same before and after.
TEST_F(HostileRun, BadFilesGiveAClearErrorAndLeaveEverythingAsItWas) {
    const fs::path home = dir / "home";
    fs::create_directory(home / "Documents");
    WriteBytes((home / "Documents" / "letter.txt").string(), "dear diary");
    WriteBytes((home / ".bashrc").string(), "export PATH=$HOME/bin:$PATH\n");
    fs::create_symlink("/dev/null", home / "null");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would wait until the
    // timeout. The rows that use it therefore also show that the file type is checked without
    // waiting.
    ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0600), 0);
    const fs::path save = Save();
    const fs::path script = home / "bot.json";
    WriteBytes(script.string(), R"({"steps": [{"wait": 1}]})");
    // Preferences outside home, for rows whose fault lies elsewhere, so that whatever the run does
    // with them cannot disturb the snapshot.
    const std::string scratchPrefs = " --prefs " + Quote(dir / "scratch" / "prefs.json");
    const std::string run = "--headless --scene 'Test Level' --frames 5";
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // Code 2 goes with arguments that are refused, code 1 with a trace that fails while being
    // written. The row with home / "." spells the save's path differently, so comparing the two
    // paths as plain text would miss the clash.
    const Case cases[] = {
        {run + " --prefs " + Quote(home / "Documents"), 2,
         "is not a saved-preferences file (open " + (home / "Documents").string() +
             ": not a regular file"},
        {run + " --prefs " + Quote(home / ".bashrc"), 2,
         "is not a saved-preferences file (its content is not a saved-preferences file)"},
        {run + " --prefs " + Quote(home / "null"), 2, "not a regular file"},
        {run + " --prefs " + Quote(home / "pipe"), 2, "not a regular file"},
        {run + " --script " + Quote(home / "pipe") + scratchPrefs, 2,
         "cannot read the script: not a regular file"},
        {run + " --script /dev/zero" + scratchPrefs, 2,
         "/dev/zero: cannot read the script: not a regular file"},
        {run + " --trace " + Quote(save) + " --prefs " + Quote(save), 2,
         "is the saved-preferences file"},
        {run + " --trace " + Quote(home / "." / "prefs.json") + " --prefs " + Quote(save), 2,
         "is the saved-preferences file"},
        {run + " --trace " + Quote(script) + " --script " + Quote(script) + scratchPrefs, 2,
         "is the --script file"},
        {run + " --record " + Quote(save) + " --prefs " + Quote(save), 2,
         "is the saved-preferences file"},
        {run + " --record " + Quote(script) + " --script " + Quote(script) + scratchPrefs, 2,
         "is the --script file"},
        {run + " --record " + Quote(home / "r.json") + " --trace " + Quote(home / "r.json") +
             scratchPrefs,
         2, "--trace and --record name the same file"},
        {run + " --trace /dev/full" + scratchPrefs, 1,
         "the trace file '/dev/full' could not be written: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Taken anew for each row, so a change is blamed on the run that made it and not on the
        // rows after it.
        const auto before = Snapshot(home);
        const RunResult r = Sudsy(c.args, Bounded());
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(Snapshot(home), before);
    }
}

TEST_F(HostileRun, ASecondCopyOnTheSameSaveRunsWithoutSavingAndLosesNothing) {
    const fs::path save = Save();
    const std::string before = ReadBytes(save.string());
    const std::string play = "--autoplay --headless --levels 'Test Level' --prefs " + Quote(save);
    {
        // The first copy holds the save's folder while the second plays a level through.
        const int held = ::open(save.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        // The lock belongs to this open of the folder, so another process that opens the folder
        // itself conflicts with it. LOCK_NB makes the test fail at once, rather than wait, if
        // something else already holds the lock.
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        const RunResult r = Sudsy(play, Bounded());
        ::close(held);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("is in use by another copy of the game; this copy runs without "
                                "saving"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(ReadBytes(save.string()), before);
    }
    // Alone, the same run saves what it won.
    const RunResult r = Sudsy(play, Bounded());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("in use by another copy"), std::string::npos) << r.output;
    // Shows that the same arguments do change the save once the lock is gone, so the unchanged
    // bytes above came from the lock and not from a run with nothing to save.
    EXPECT_NE(ReadBytes(save.string()), before);
}

}  // namespace
}  // namespace sudsy::app_test
