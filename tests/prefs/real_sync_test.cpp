// The real file layer, not a simulated one: a write is flushed to disk before it replaces the
// save, and the folder is flushed after the rename, or a power cut could leave an empty save.
// fsync and rename are watched on their way to the C library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"
#include "test_support.h"

namespace {

bool g_watching = false;
std::vector<std::string> g_calls;

std::string PathOf(int fd) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n < 0 ? "?" : std::string(buf, static_cast<std::size_t>(n));
}

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    if (g_watching) g_calls.push_back("fsync " + PathOf(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    const int r = real(from, to);
    if (g_watching && r == 0) g_calls.push_back("rename " + std::string(from) + " " + to);
    return r;
}

namespace sudsy {
namespace {

using prefs::testing::TempDir;
using prefs::testing::WriteBytes;

// Where `call` comes in the calls seen; fails the test when it never came.
std::size_t Position(const std::string& call) {
    const auto it = std::find(g_calls.begin(), g_calls.end(), call);
    EXPECT_NE(it, g_calls.end()) << call << " never happened";
    return static_cast<std::size_t>(it - g_calls.begin());
}

class RealFileLayer : public ::testing::Test {
protected:
    RealFileLayer() : dir(std::filesystem::canonical(tmp.path()).string()) {}
    ~RealFileLayer() override { g_watching = false; }
    TempDir tmp;
    std::string dir;
};

TEST_F(RealFileLayer, AWriteFlushesTheFileBeforeTheRenameAndTheFolderAfter) {
    for (int write = 0; write < 2; ++write) {
        SCOPED_TRACE(write == 0 ? "the first write" : "a write over an earlier one");
        Prefs p(dir + "/prefs.json");
        p.SetInt("Diamonds", 100 + write);
        g_calls.clear();
        g_watching = true;
        ASSERT_TRUE(p.Flush()) << p.last_error();
        g_watching = false;
        const std::size_t fileSynced = Position("fsync " + dir + "/prefs.json.tmp");
        const std::size_t renamed =
            Position("rename " + dir + "/prefs.json.tmp " + dir + "/prefs.json");
        const std::size_t folderSynced = Position("fsync " + dir);
        EXPECT_LT(fileSynced, renamed);
        EXPECT_LT(renamed, folderSynced);
    }
}

TEST_F(RealFileLayer, ADamagedFileMovedAsideHasItsFolderFlushed) {
    WriteBytes(dir + "/prefs.json", "sudsy-prefs torn");
    g_calls.clear();
    g_watching = true;
    const Prefs p(dir + "/prefs.json");
    g_watching = false;
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].rfind("rename " + dir + "/prefs.json " + dir + "/prefs.json.damaged-", 0),
              0u)
        << g_calls[0];
    EXPECT_EQ(g_calls[1], "fsync " + dir);
}

}  // namespace
}  // namespace sudsy
