// Whatever stands at the save's path that is not a save (a folder, a device, a pipe, some other
// file) is left exactly as it was: never moved aside, never written over. And a store opened
// while another copy of the game holds the save reads it but writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_format.h"
#include "test_support.h"

namespace sudsy {
namespace {

namespace fs = std::filesystem;
using prefs::testing::ReadBytes;
using prefs::testing::Snapshot;
using prefs::testing::TempDir;
using prefs::testing::WriteBytes;

const prefs::Values kSaved = {{"Diamonds", int32_t{1200}}, {"LevelCounter", int32_t{4}}};

TEST(PrefsForeign, SomethingThatIsNotASaveIsNeverMovedOrWritten) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*make)(const std::string& path);
        const char* problem;
    };
    const Case cases[] = {
        {"a folder with files in it",
         [](const std::string& p) {
             fs::create_directory(p);
             WriteBytes(p + "/letter.txt", "dear diary");
         },
         "not a regular file"},
        {"a shell's settings",
         [](const std::string& p) { WriteBytes(p, "# ~/.bashrc\nexport PATH=$HOME/bin:$PATH\n"); },
         "its content is not a saved-preferences file"},
        {"a picture", [](const std::string& p) { WriteBytes(p, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"); },
         "its content is not a saved-preferences file"},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        for (const bool atBackup : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (atBackup ? " as the last good copy" : ""));
            TempDir dir;
            const std::string path = dir / "prefs.json";
            // With a good main file in place, only the thing at `.bak` can stop the flush. Saving
            // would have to put the previous file there.
            if (atBackup) WriteBytes(path, prefs::Encode(kSaved));
            c.make(atBackup ? path + ".bak" : path);
            // Taken before the open and compared after the flush, so a change made by either one
            // shows.
            const auto before = Snapshot(dir.path());
            LogCapture log;
            // A pipe without a writer blocks an ordinary open for reading, so in that case the
            // constructor returning at all is part of the check.
            Prefs p(path);
            EXPECT_EQ(p.foreign_file(), atBackup ? path + ".bak" : path);
            EXPECT_NE(p.last_error().find(c.problem), std::string::npos) << p.last_error();
            EXPECT_EQ(log.Count("is not a saved-preferences file"), 1);
            // Without a real change the flush would have nothing to write and would return true.
            p.SetInt("Diamonds", 5);
            EXPECT_FALSE(p.Flush());
            EXPECT_EQ(Snapshot(dir.path()), before);
        }
    }
}

TEST(PrefsForeign, ASaveOverTheSizeCapIsDamagedAndSetAside) {
    TempDir dir;
    const std::string path = dir / "prefs.json";
    // A whole save followed by 16 * 1048576 + 1 = 16777217 spaces. It begins like a save, so it is
    // treated as a damaged one and moved, and `foreign_file()` stays empty.
    const std::string huge = prefs::Encode(kSaved) + std::string((16u << 20) + 1, ' ');
    WriteBytes(path, huge);
    WriteBytes(path + ".bak", prefs::Encode(kSaved));
    LogCapture log;
    const Prefs p(path);
    EXPECT_EQ(p.values(), kSaved);
    EXPECT_EQ(log.Count("larger than any saved file"), 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(p.foreign_file().empty());
}

TEST(PrefsReadOnly, ReadsTheSaveButNeverWritesOrMovesAnything) {
    TempDir dir;
    const std::string path = dir / "prefs.json";
    // A writable store would move this torn file aside at the open; a read-only one has to take
    // its values from the copy and leave both files where they are.
    WriteBytes(path, "sudsy-prefs 1 torn");
    WriteBytes(path + ".bak", prefs::Encode(kSaved));
    const auto before = Snapshot(dir.path());
    LogCapture log;
    Prefs p(path, Prefs::ReadOnly{"in use by another copy"});
    EXPECT_EQ(p.values(), kSaved);
    p.SetInt("Diamonds", 1);
    EXPECT_FALSE(p.Flush());
    // The second call fails like the first but must not log again, which the count of 1 below
    // checks.
    EXPECT_FALSE(p.Flush());
    EXPECT_NE(p.last_error().find("not saved: in use by another copy"), std::string::npos)
        << p.last_error();
    EXPECT_EQ(log.Count("not saved: in use by another copy"), 1);
    EXPECT_EQ(Snapshot(dir.path()), before);
}

}  // namespace
}  // namespace sudsy
