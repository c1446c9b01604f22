// Damaged, unreadable and cut-short files: reported once, kept aside, never loaded.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <regex>

#include "fault_file_system.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_format.h"
#include "test_support.h"

namespace sudsy {
namespace {

using prefs::testing::FaultFileSystem;
using prefs::testing::Op;
using prefs::testing::ReadBytes;
using prefs::testing::TempDir;
using prefs::testing::WriteBytes;

// The tests put these values in the `.bak` copy. Diamonds is 300 here and 1200 in `kNewer`, so a
// store that equals `kOlder` can only have read the copy and not the damaged main file.
const prefs::Values kOlder = {
    {"Diamonds", int32_t{300}}, {"FS1", 0.25f}, {"SceneName", std::string("wind screen")}};
// The forged balance case searches the encoded bytes for "1200", so Diamonds has to keep this
// value unless that case changes too.
const prefs::Values kNewer = {{"Begin", int32_t{1}},
                              {"Diamonds", int32_t{1200}},
                              {"FS1", 0.5f},
                              {"LevelCounter", int32_t{4}},
                              {"SceneName", std::string("tyre cleaning")}};

// Replaces the first match only. The text comes in by value, so the caller's good bytes stay whole
// for the next case. A missing `from` records a failure but does not stop the test, so a case that
// no longer fits the format is noticed instead of quietly testing an undamaged file.
std::string ChangeOnce(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << from << " in " << text;
    } else {
        // The two strings may differ in length: "bytes=" to "bytes=0" adds one byte.
        text.replace(at, from.size(), to);
    }
    return text;
}

struct DamageCase {
    const char* name;
    std::string bytes;
    const char* problem;  // part of the log line
};

// Builds two groups of cases. Those edited from `good` break the header, the length or the
// checksum. Those made with `Seal` carry a header that matches their body, so they pass these
// first checks and have to be refused by the JSON and type checks behind them.
std::vector<DamageCase> DamageCases() {
    const std::string good = prefs::Encode(kNewer);
    // The numbers sit just past a limit. 4294967296 is 2^32 and would narrow to 0 as an int32;
    // -2147483649 is one below the smallest int32; 18446744073709551615 is 2^64 - 1, so adding
    // even a small header length in 64 bits wraps round to a small total that looks like it fits.
    // 1e300 is a fine double but far above the largest float, about 3.4e38.
    return {
        {"a damaged mark", ChangeOnce(good, "sudsy-prefs", "sUdsy-pRefs"),
         "not a preferences file"},
        {"empty", "", "empty"},
        {"cut short", good.substr(0, good.size() - 12), "truncated"},
        {"a forged diamond balance", ChangeOnce(good, "1200", "9999"), "checksum mismatch"},
        {"bytes after the values", good + "more", "unexpected bytes"},
        {"header with leading zero", ChangeOnce(good, "bytes=", "bytes=0"), "damaged header"},
        {"newer format", ChangeOnce(good, "sudsy-prefs 1 ", "sudsy-prefs 2 "),
         "unknown format version 2"},
        {"sealed but not JSON", prefs::Seal("{\"int\":{"), "not valid JSON"},
        {"an int that is text",
         prefs::Seal(R"({"float":{},"int":{"Diamonds":"lots"},"string":{}})"),
         "\"Diamonds\" is not a valid int"},
        {"an int beyond 32 bits",
         prefs::Seal(R"({"float":{},"int":{"Diamonds":4294967296},"string":{}})"),
         "\"Diamonds\" is not a valid int"},
        {"an int below 32 bits",
         prefs::Seal(R"({"float":{},"int":{"Diamonds":-2147483649},"string":{}})"),
         "\"Diamonds\" is not a valid int"},
        {"a size that would wrap around",
         "sudsy-prefs 1 crc32=00000000 bytes=18446744073709551615\n{}\n", "truncated"},
        {"values nested too deep", prefs::Seal(std::string(100000, '[') + std::string(100000, ']')),
         "nested more than 128 deep"},
        {"a float beyond float range",
         prefs::Seal(R"({"float":{"FS1":1e300},"int":{},"string":{}})"),
         "\"FS1\" is not a valid float"},
        {"a string that is a number",
         prefs::Seal(R"({"float":{},"int":{},"string":{"SceneName":5}})"),
         "\"SceneName\" is not a valid string"},
        {"one key with two types",
         prefs::Seal(R"({"float":{"Begin":1},"int":{"Begin":1},"string":{}})"), "two types"},
        {"a missing section", prefs::Seal(R"({"float":{},"int":{}})"), "missing section"},
        {"an extra section", prefs::Seal(R"({"bool":{},"float":{},"int":{},"string":{}})"),
         "unexpected section"},
        {"not an object", prefs::Seal("[1,2,3]"), "not a JSON object"},
    };
}

// The entries of `dir` that hold a damaged file, as <name, bytes>.
std::vector<std::pair<std::string, std::string>> Aside(const TempDir& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    // The whole name has to match. "prefs.json.damaged-12" and "prefs.json.bak.damaged-12-1"
    // count, while "prefs.json" and "prefs.json.bak" do not.
    static const std::regex kName(R"(prefs\.json(\.bak)?\.damaged-\d+(-\d+)?)");
    for (const std::string& name : dir.List())
        if (std::regex_match(name, kName)) out.emplace_back(name, ReadBytes(dir / name));
    return out;
}

TEST(PrefsDamage, ADamagedFileIsReportedKeptAsideAndNeverLoaded) {
    for (const bool withBackup : {true, false}) {
        for (const DamageCase& c : DamageCases()) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with a good copy" : ""));
            // A fresh directory for each case keeps files set aside by earlier cases out of the
            // count below.
            TempDir dir;
            const std::string path = dir / "prefs.json";
            WriteBytes(path, c.bytes);
            if (withBackup) WriteBytes(path + ".bak", prefs::Encode(kOlder));

            // The capture has to exist before the store, because loading, and with it the log
            // line, happens in the constructor.
            LogCapture log;
            Prefs p(path);
            EXPECT_EQ(p.values(), withBackup ? kOlder : prefs::Values{});
            EXPECT_EQ(p.source(), withBackup ? Prefs::Source::kBackup : Prefs::Source::kDefaults);
            // An ASSERT, since the next line indexes the first entry and must not run on an empty
            // log.
            ASSERT_EQ(log.lines().size(), 1u);
            const std::string& line = log.lines()[0];
            EXPECT_NE(line.find(path + " is unreadable or damaged"), std::string::npos) << line;
            EXPECT_NE(line.find(c.problem), std::string::npos) << line;
            EXPECT_NE(line.find(withBackup ? "using the last good copy" : "starting from defaults"),
                      std::string::npos)
                << line;
            // The error is kept even when the copy loaded well, so a caller can tell that
            // something went wrong on the way.
            EXPECT_FALSE(p.last_error().empty());

            const auto aside = Aside(dir);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(aside[0].second, c.bytes) << "kept as it was found";
            EXPECT_NE(line.find(aside[0].first), std::string::npos) << "the line says where";

            // Writing again leaves the damaged file alone and keeps the last good copy.
            p.SetInt("LevelCounter", 9);
            ASSERT_TRUE(p.Flush());
            // Compares names and bytes together, so a renamed, rewritten or additional damaged
            // file would show.
            EXPECT_EQ(Aside(dir), aside);
            EXPECT_EQ(Prefs(path).GetInt("LevelCounter"), 9);
            // The damaged main file left its place at the open, so this first flush has no
            // previous file to turn into the copy and `.bak` must still hold `kOlder`. The copy is
            // read by opening it as a main file in its own right.
            if (withBackup) {
                EXPECT_EQ(Prefs(path + ".bak").values(), kOlder);
            }
        }
    }
}

TEST(PrefsDamage, ADamagedLastGoodCopyIsAlsoSetAside) {
    TempDir dir;
    const std::string path = dir / "prefs.json";
    // Both texts begin with the save's own mark, so they count as damaged saves and not as
    // somebody else's files, which would stay in place.
    WriteBytes(path, "sudsy-prefs 1 torn");
    WriteBytes(path + ".bak", "sudsy-prefs 1 also torn");
    LogCapture log;
    const Prefs p(path);
    EXPECT_TRUE(p.values().empty());
    ASSERT_EQ(log.lines().size(), 2u) << "one line per damaged file";
    // The main file is tried first, so the second line is the one about the copy.
    EXPECT_NE(log.lines()[1].find(path + ".bak is unreadable or damaged"), std::string::npos);
    EXPECT_EQ(Aside(dir).size(), 2u);
}

TEST(PrefsDamage, AMissingFileWithAGoodCopyResumesFromTheCopy) {
    // What a writer leaves when it dies between moving the old file aside and renaming the new.
    TempDir dir;
    const std::string path = dir / "prefs.json";
    WriteBytes(path + ".bak", prefs::Encode(kOlder));
    LogCapture log;
    const Prefs p(path);
    EXPECT_EQ(p.values(), kOlder);
    EXPECT_EQ(p.source(), Prefs::Source::kBackup);
    // A main file that is absent is not damage, yet falling back to the copy is still logged once.
    EXPECT_EQ(log.Count("damaged"), 0);
    EXPECT_EQ(log.Count("using the last good copy"), 1);
}

TEST(PrefsDamage, DamagedFilesNeverReplaceEachOther) {
    TempDir dir;
    const std::string path = dir / "prefs.json";
    std::vector<std::string> written;
    // Each pass puts a new damaged file at the same path, which the previous open has just vacated
    // by moving its own file aside.
    for (int i = 0; i < 4; ++i) {
        written.push_back("sudsy-prefs damage number " + std::to_string(i));
        WriteBytes(path, written.back());
        LogCapture log;
        const Prefs p(path);
        EXPECT_EQ(log.Count("moved it aside"), 1);
    }
    std::vector<std::string> kept;
    for (const auto& [name, bytes] : Aside(dir)) kept.push_back(bytes);
    // The directory's order need not be the order of writing. `written` is already sorted because
    // its texts differ only in one last digit; with more than ten passes "10" would sort before
    // "2" and `written` would need sorting too.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, written);
}

TEST(PrefsDamage, AnUnreadableFileIsSetAsideLikeADamagedOne) {
    FaultFileSystem files;
    files.Put("/d/prefs.json", prefs::Encode(kNewer));
    files.Put("/d/prefs.json.bak", prefs::Encode(kOlder));
    // The function returns the errno to inject, or 0 to let the step go ahead. Only reads of the
    // main file fail, so the copy can be read and the rename that sets the main file aside still
    // works.
    files.SetFaults([](Op op, const std::string& path) {
        return op == Op::kRead && path == "/d/prefs.json" ? EIO : 0;
    });
    LogCapture log;
    const Prefs p("/d/prefs.json", files);
    EXPECT_EQ(p.values(), kOlder);
    EXPECT_EQ(log.Count("cannot be read: read /d/prefs.json: Input/output error"), 1);
    EXPECT_FALSE(files.Exists("/d/prefs.json"));
}

TEST(PrefsDamage, ADamagedFileThatCannotBeMovedIsNeverWrittenOver) {
    FaultFileSystem files;
    const std::string path = "/d/prefs.json";
    files.Put(path, "sudsy-prefs 1 torn");
    files.Put(path + ".bak", prefs::Encode(kOlder));
    // Captured by reference below, so the test can lift the fault between the two flushes while
    // the same store lives on.
    bool locked = true;
    files.SetFaults([&](Op op, const std::string& from) {
        return locked && op == Op::kRename && from == path ? EACCES : 0;
    });
    LogCapture log;
    Prefs p(path, files);
    EXPECT_EQ(p.values(), kOlder);
    EXPECT_EQ(log.Count("could not move it aside"), 1);

    p.SetInt("Diamonds", 600);
    // The flush has to give up here: renaming a new file into place would destroy the damaged one,
    // which still stands at the path.
    EXPECT_FALSE(p.Flush());
    EXPECT_NE(p.last_error().find("cannot be moved aside"), std::string::npos) << p.last_error();
    EXPECT_EQ(files.Get(path), "sudsy-prefs 1 torn");
    EXPECT_EQ(files.Get(path + ".bak"), prefs::Encode(kOlder));
    // Staying dirty is what makes the next flush try again, since a clean store's flush writes
    // nothing.
    EXPECT_TRUE(p.dirty());

    locked = false;
    // With the rename allowed, this one call first moves the damaged file aside and then writes
    // the new values.
    ASSERT_TRUE(p.Flush()) << p.last_error();
    EXPECT_EQ(log.Count("moved the damaged file " + path + " aside"), 1);
    EXPECT_EQ(Prefs(path, files).GetInt("Diamonds"), 600);
    // Adds one for each file with the torn bytes. A total of 1 means the damaged file was neither
    // lost nor duplicated.
    int torn = 0;
    for (const std::string& name : files.Names()) torn += files.Get(name) == "sudsy-prefs 1 torn";
    EXPECT_EQ(torn, 1);
}

// Opens a store on a file layer holding `main` and, optionally, an older good copy.
struct Opening {
    // A copy, because the store and its file layer are gone once `OpenOn` returns.
    prefs::Values values;
    int damagedLines;
    // No value means nothing was set aside, which differs from an empty string: a main file cut to
    // 0 bytes is set aside as an empty file.
    std::optional<std::string> aside;
};
Opening OpenOn(const std::string& main, bool withBackup) {
    FaultFileSystem files;
    files.Put("/d/prefs.json", main);
    if (withBackup) files.Put("/d/prefs.json.bak", prefs::Encode(kOlder));
    LogCapture log;
    const Prefs p("/d/prefs.json", files);
    Opening o{p.values(), log.Count("damaged"), std::nullopt};
    // If several files had been set aside, the last name listed would win.
    for (const std::string& name : files.Names())
        if (name.find(".damaged-") != std::string::npos) o.aside = files.Get(name);
    return o;
}

TEST(PrefsDamage, EveryTruncationIsCaught) {
    const std::string good = prefs::Encode(kNewer);
    // Stops one byte short of the full size, which would be a good file. The shortest cuts end
    // inside the mark itself and must still count as a damaged save.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        for (const bool withBackup : {true, false}) {
            const Opening o = OpenOn(good.substr(0, size), withBackup);
            EXPECT_EQ(o.values, withBackup ? kOlder : prefs::Values{});
            EXPECT_EQ(o.damagedLines, 1);
            EXPECT_EQ(o.aside, good.substr(0, size));
        }
    }
}

TEST(PrefsDamage, FlippedBitsAreCaught) {
    const std::string good = prefs::Encode(kNewer);
    // The fixed seed repeats the same sequence of damage on each run, so the trial number in a
    // failure is enough to find it again.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::size_t> byte(0, good.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    std::uniform_int_distribution<int> flips(1, 4);
    for (int trial = 0; trial < 10000; ++trial) {
        std::string bad = good;
        const int n = flips(rng);
        // The shift makes a mask with a single bit, for example 8 for bit 3, and the xor flips
        // just that bit of the chosen byte.
        for (int i = 0; i < n; ++i) bad[byte(rng)] ^= static_cast<char>(1 << bit(rng));
        // Two flips can land on the same bit and cancel out. The file is then good again and would
        // rightly load as `kNewer`.
        if (bad == good) continue;
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Opening o = OpenOn(bad, true);
        // ASSERT ends the test at the first bad trial instead of repeating the same failure
        // thousands of times.
        ASSERT_EQ(o.values, kOlder);
        ASSERT_EQ(o.damagedLines, 1);
        ASSERT_EQ(o.aside, bad);
    }
}

}  // namespace
}  // namespace sudsy
