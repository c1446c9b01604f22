/*
 * Checks which addresses may be opened and how the opener program is started. Most tests swap the
 * launcher for one that just notes the address, so no browser appears; the later ones remove it
 * and start a small script, or a program that does not exist. OpenUrl is judged by its return
 * value, the launcher's list, the "url" trace and the log. Mode, launcher and opener are
 * process-wide settings, so the fixture sets them up and puts them back around each test.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/web/web.h"

namespace sudsy::web {
namespace {

class OpenerTest : public testing::Test {
protected:
    OpenerTest() {
        SetLogToStderr(false);
        SetMode(Mode::Launch);
        // The function captures `this`, so it must not stay installed after the fixture is gone;
        // the destructor removes it. Returning true reports a successful start.
        SetLauncher([this](const std::string& address) {
            launched_.push_back(address);
            return true;
        });
    }
    ~OpenerTest() override {
        SetLauncher(nullptr);
        // Some tests name their own opener, and this restores the usual one for the tests that
        // follow.
        SetOpener("xdg-open");
        SetMode(Mode::Launch);
        SetLogToStderr(true);
    }

    std::vector<std::string> launched_;
    trace::Recorder trace_;
    LogCapture log_;
};

TEST_F(OpenerTest, PlainWebAddressesAreHandedOverWhole) {
    const char* cases[] = {
        "https://sudsy.example/privacy", "http://sudsy.example:8080/a/b?x=1&y=two#part",
        "HTTPS://Sudsy.Example/Path",    "https://sudsy.example/store?id=com.sudsy.bubble%20bath",
        "https://sudsy.example",
    };
    for (const char* address : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(CheckAddress(address), std::nullopt);
        EXPECT_TRUE(OpenUrl(address));
        // The address arrives unchanged, upper-case letters, port, query and escapes included.
        EXPECT_EQ(launched_.back(), address);
        EXPECT_EQ(trace_.Of("url").back()["url"], address);
    }
    // Exactly one launch for each address.
    EXPECT_EQ(launched_.size(), std::size(cases));
}

TEST_F(OpenerTest, HostileAddressesAreRefusedWithoutStartingAnything) {
    using namespace std::string_literals;
    // The entry with \0 needs the s suffix: built from a plain literal, the string would stop at
    // the zero byte and become an ordinary address. The long entry has 22 characters before its
    // kMaxAddressLength letters, so it is 22 over that length. The last two escapes fail for
    // different reasons: one has digits that are not hexadecimal, the other has one digit too few.
    const std::string cases[] = {
        "https://sudsy.example/;reboot",
        "https://sudsy.example/|cat",
        "https://sudsy.example/`id`",
        "https://sudsy.example/$(id)",
        "https://sudsy.example/${HOME}",
        "https://sudsy.example/>out",
        "https://sudsy.example/<in",
        "https://sudsy.example/'quote'",
        "https://sudsy.example/\"quote\"",
        "https://sudsy.example/back\\slash",
        "-https://sudsy.example",
        "--help",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "JavaScript:alert(1)",
        "data:text/html,hi",
        "ftp://sudsy.example",
        "//sudsy.example",
        "https:sudsy.example",
        "https://",
        "https:///path",
        "https://user@evil.example",
        "https://-evil.example",
        "https://sudsy.example:99999999/",
        "https://sudsy.example/a b",
        "https://sudsy.example/\nsecond line",
        "https://sudsy.example/\ttab",
        "https://sudsy.example/\rreturn",
        "https://sudsy.example/\0nul"s,
        "https://sudsy.example/\x7f",
        "https://sudsy.example/\x1b[2J",
        "https://sudsy.example/caf\xc3\xa9",
        "https://sudsy.example/%zz",
        "https://sudsy.example/%4",
        "https://sudsy.example/" + std::string(kMaxAddressLength, 'a'),
        "",
    };
    for (const std::string& address : cases) {
        // Printed in escaped form and cut to 60 characters, so control characters and the very
        // long entry stay readable in a failure message.
        SCOPED_TRACE(testing::PrintToString(address.substr(0, 60)));
        EXPECT_NE(CheckAddress(address), std::nullopt);
        EXPECT_FALSE(OpenUrl(address));
    }
    EXPECT_TRUE(launched_.empty());
    // A refused address leaves no trace entry, unlike one whose opener fails to start.
    EXPECT_TRUE(trace_.Of("url").empty());
    // One line per address, although each was both checked and opened.
    EXPECT_EQ(log_.Count("web: refused address"), static_cast<int>(std::size(cases)));
}

TEST_F(OpenerTest, TheRefusalLogLineIsOneShortLine) {
    OpenUrl("https://sudsy.example/\nrm -rf /");
    OpenUrl("https://sudsy.example/" + std::string(5000, 'a'));
    ASSERT_EQ(log_.lines().size(), 2u);
    EXPECT_EQ(log_.lines()[0].find('\n'), std::string::npos);
    // The line break has to show up as the visible text \x0a.
    EXPECT_NE(log_.lines()[0].find("\\x0a"), std::string::npos);
    EXPECT_LT(log_.lines()[1].size(), 300u);
    // 22 characters of address and 5000 letters make 5022. The line gives the full length while
    // staying under 300 characters itself.
    EXPECT_NE(log_.lines()[1].find("5022 characters"), std::string::npos);
}

TEST_F(OpenerTest, RecordModeOnlyTracesTheAddress) {
    SetMode(Mode::Record);
    // Returns true although nothing was started; the trace entry's "started" tells the difference.
    EXPECT_TRUE(OpenUrl("https://sudsy.example/privacy"));
    EXPECT_TRUE(launched_.empty());
    ASSERT_EQ(trace_.Of("url").size(), 1u);
    EXPECT_EQ(trace_.Of("url")[0]["url"], "https://sudsy.example/privacy");
    EXPECT_EQ(trace_.Of("url")[0]["started"], false);
}

// A stand-in opener that writes how many arguments it got and the first one.
std::string ArgumentRecorder(const std::string& dir) {
    // The directory is joined to the file name as it stands, so `dir` must end with a slash.
    const std::string script = dir + "record_args.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << dir
                          << "args.txt\"\n";
    // A newly written file is not executable, and the script is started directly as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

std::string Slurp(const std::string& path) {
    std::stringstream s;
    // A file that is missing or empty gives an empty string, which the polling loop below relies
    // on.
    s << std::ifstream(path).rdbuf();
    return s.str();
}

TEST_F(OpenerTest, SpawnPassesTheArgumentAsOneWordWithoutAShell) {
    const std::string dir = testing::TempDir() + "sudsy_spawn_test/";
    // Clears what an earlier run left; an old marker file would fail the test, and an old args.txt
    // could hide a failure.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string marker = dir + "made_by_shell";
    // A shell would split this at the spaces and run `touch` twice, which would create the marker
    // file. Passed as one word, it is just text.
    const std::string argument = "two words; touch " + marker + " $(touch " + marker + ")";

    const std::optional<int> pid = Spawn(ArgumentRecorder(dir), argument);
    ASSERT_TRUE(pid.has_value());
    int status = 0;
    // Waits until the script has ended, so args.txt is complete when it is read.
    ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The 1 is the argument count: spaces and all, the text arrived as a single argument.
    EXPECT_EQ(Slurp(dir + "args.txt"), "1|" + argument);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(OpenerTest, OpenUrlStartsTheConfiguredOpener) {
    const std::string dir = testing::TempDir() + "sudsy_open_test/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Takes out the fixture's recording launcher, so that the opener set on the next line is
    // really started.
    SetLauncher(nullptr);
    SetOpener(ArgumentRecorder(dir));

    ASSERT_TRUE(OpenUrl("https://sudsy.example/?a=1&b=2"));
    // NOTE: OpenUrl does not wait for the opener; poll for its file rather than race it.
    for (int i = 0; i < 500 && Slurp(dir + "args.txt").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Slurp(dir + "args.txt"), "1|https://sudsy.example/?a=1&b=2");
    EXPECT_EQ(trace_.Of("url").back()["started"], true);
}

TEST_F(OpenerTest, AMissingOpenerIsLoggedAndReportedAsNotStarted) {
    SetLauncher(nullptr);
    SetOpener("sudsy-no-such-opener");
    EXPECT_FALSE(OpenUrl("https://sudsy.example/"));
    EXPECT_TRUE(log_.Contains("could not start sudsy-no-such-opener"));
    // The address itself was acceptable, so the attempt is traced even though it failed.
    EXPECT_EQ(trace_.Of("url").back()["started"], false);
}

}  // namespace
}  // namespace sudsy::web
