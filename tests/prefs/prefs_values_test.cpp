// The store's values: defaults, types, round trips through the file, the trace, Current().
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "fault_file_system.h"
#include "platform/core/current.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_format.h"
#include "test_support.h"

namespace sudsy {
namespace {

using prefs::testing::FaultFileSystem;
using prefs::testing::TempDir;

// Equal as stored: floats by bits, except that any NaN matches any NaN.
bool SameStored(const Prefs::Value& a, const Prefs::Value& b) {
    // The types have to match first, because `std::get<float>(b)` below throws if `b` holds
    // another type.
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        // NaN never equals itself and its bits need not survive being saved as text, so any NaN on
        // both sides is enough.
        if (std::isnan(*f)) return std::isnan(g);
        // Comparing bits tells -0.0 from 0.0, which `==` treats as equal, so a sign lost in the
        // file is caught.
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(g);
    }
    return a == b;
}

TEST(PrefsValues, AbsentKeysReadAsZeroAndEmpty) {
    TempDir dir;
    LogCapture log;
    // A store built without a path lives in memory only; it has to answer just like one whose file
    // does not exist yet.
    const Prefs memory;
    const Prefs backed(dir / "prefs.json");
    for (const Prefs* p : {&memory, &backed}) {
        EXPECT_EQ(p->GetInt("LevelCounter"), 0);
        EXPECT_EQ(p->GetFloat("FS1"), 0.0f);
        EXPECT_EQ(p->GetString("SceneName"), "");
        EXPECT_FALSE(p->HasKey("Begin"));
        EXPECT_EQ(p->source(), Prefs::Source::kDefaults);
        EXPECT_EQ(p->last_error(), "");
    }
    // A first launch is not a problem worth a log line.
    EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsValues, EveryKindOfValueSurvivesAReopen) {
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // The odd entries each test one thing: the extremes and special floats have no plain JSON
    // number or need exact digits, the empty key is a legal key, and the quotes, braces and
    // control characters need escaping.
    const std::vector<std::pair<std::string, Prefs::Value>> cases = {
        {"zero", int32_t{0}},
        {"Diamonds", int32_t{900}},
        {"negative", int32_t{-1}},
        {"int max", std::numeric_limits<int32_t>::max()},
        {"int min", std::numeric_limits<int32_t>::min()},
        {"FS1", 0.25f},
        {"tenth", 0.1f},
        {"third", 1.0f / 3.0f},
        {"negative zero", -0.0f},
        {"smallest denormal", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"infinity", kInf},
        {"minus infinity", -kInf},
        {"not a number", kNan},
        {"SceneName", std::string("wind screen")},
        {"empty", std::string()},
        {"escapes", std::string("quote \" backslash \\ newline \n tab \t bell \x07")},
        {"unicode", std::string("\xc3\xbc\xc3\xb1\xc3\xaf \xe2\x9c\x93")},
        {"", std::string("the empty key")},
        {"k\xc3\xa9y \"with\" {json} chars", int32_t{7}},
        {"a key longer than the room a new entry keeps for one", int32_t{8}},
        {"long", std::string("a text longer than the room a new entry keeps for one")},
    };
    TempDir dir;
    {
        // The inner block ends the writer's life before the file is opened again, so what is read
        // below comes from the disk.
        Prefs p(dir / "prefs.json");
        for (const auto& [key, value] : cases) {
            if (const auto* i = std::get_if<int32_t>(&value)) p.SetInt(key, *i);
            if (const auto* f = std::get_if<float>(&value)) p.SetFloat(key, *f);
            if (const auto* s = std::get_if<std::string>(&value)) p.SetString(key, *s);
        }
        ASSERT_TRUE(p.Flush());
    }
    const Prefs reopened(dir / "prefs.json");
    EXPECT_EQ(reopened.source(), Prefs::Source::kFile);
    // An equal size rules out additional keys, and the loop then rules out missing ones.
    ASSERT_EQ(reopened.values().size(), cases.size());
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(reopened.HasKey(key));
        EXPECT_TRUE(SameStored(reopened.values().at(key), value));
    }
}

// Texts are written over in place and new keys take kept entries: neither may leave a trace of
// what was there before, in memory or in the file, nor tie a copy of the store to the original.
TEST(PrefsValues, ATextWrittenOverAnotherKeepsOnlyTheLast) {
    TempDir dir;
    const std::string kLong = "WeightScaeCleaning and a good deal more besides";
    {
        Prefs p(dir / "prefs.json");
        // The order is short, long, short: the text's storage grows and is then reused for "Fan",
        // where a leftover tail of the long text would show.
        for (const std::string& name : {std::string("wind screen"), kLong, std::string("Fan")})
            p.SetString("SceneName", name);
        p.SetInt("Begin", 1);
        p.SetString("Begin", "now a text");
        // Copied after the texts were written, so there is storage that the two stores could
        // wrongly share. Only `p` is flushed, so neither "Knife" nor the copy's own key may reach
        // the file.
        Prefs copy = p;
        copy.SetString("SceneName", "Knife");
        copy.SetInt("only in the copy", 3);
        EXPECT_EQ(p.GetString("SceneName"), "Fan");
        EXPECT_FALSE(p.HasKey("only in the copy"));
        EXPECT_EQ(copy.GetInt("only in the copy"), 3);
        ASSERT_TRUE(p.Flush());
    }
    const Prefs reopened(dir / "prefs.json");
    EXPECT_EQ(reopened.GetString("SceneName"), "Fan");
    EXPECT_EQ(reopened.GetString("Begin"), "now a text");
    EXPECT_EQ(reopened.GetInt("Begin"), 0);
    EXPECT_EQ(reopened.values().size(), 2u);
}

TEST(PrefsValues, AKeyReadAsAnotherTypeGivesThatTypesDefault) {
    Prefs p;
    p.SetInt("Begin", 1);
    p.SetFloat("FS2", 0.75f);
    p.SetString("SceneName", "wind screen");
    struct Case {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // Each row has a value only in the column of its own type. Nothing is converted: the int 1
    // reads as 0.0 and not 1.0 when asked for as a float, though `HasKey` still finds the key.
    const Case cases[] = {
        {"Begin", 1, 0.0f, ""},
        {"FS2", 0, 0.75f, ""},
        {"SceneName", 0, 0.0f, "wind screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(p.GetInt(c.key), c.asInt);
        EXPECT_EQ(p.GetFloat(c.key), c.asFloat);
        EXPECT_EQ(p.GetString(c.key), c.asString);
        EXPECT_TRUE(p.HasKey(c.key));
    }
}

TEST(PrefsValues, SettingAnotherTypeReplacesTheValueInTheFileToo) {
    TempDir dir;
    {
        Prefs p(dir / "prefs.json");
        p.SetInt("AdsNumber", 3);
        // The first flush puts the key among the ints in the file, so the second has to drop it
        // there as well as add it to the strings. A file that lists one key under two types is
        // refused as damaged.
        ASSERT_TRUE(p.Flush());
        p.SetString("AdsNumber", "three");
        ASSERT_TRUE(p.Flush());
    }
    const Prefs reopened(dir / "prefs.json");
    EXPECT_EQ(reopened.GetInt("AdsNumber"), 0);
    EXPECT_EQ(reopened.GetString("AdsNumber"), "three");
}

TEST(PrefsValues, OnlyARealChangeMakesTheNextFlushWrite) {
    FaultFileSystem files;
    Prefs p("/data/prefs.json", files);
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(files.operations(), 0) << "nothing changed, nothing written";
    EXPECT_FALSE(files.Exists("/data/prefs.json"));

    p.SetInt("PathSwapper", 1);
    EXPECT_TRUE(p.dirty());
    ASSERT_TRUE(p.Flush());
    EXPECT_FALSE(p.dirty());
    // The count of operations only grows, so an equal count later proves that a flush did not
    // touch the file layer at all.
    const long written = files.operations();
    EXPECT_GT(written, 0);

    // The same value again changes nothing, so the store becomes dirty only through the new key on
    // the next line.
    p.SetInt("PathSwapper", 1);
    p.SetFloat("missing", 0.0f);  // a new key, even at its default value, is a change
    EXPECT_TRUE(p.dirty());
    ASSERT_TRUE(p.Flush());
    const long again = files.operations();
    EXPECT_GT(again, written);

    // Both values now equal what the store holds, so the flush succeeds without writing.
    p.SetInt("PathSwapper", 1);
    p.SetFloat("missing", 0.0f);
    EXPECT_FALSE(p.dirty());
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(files.operations(), again);
}

TEST(PrefsValues, EverySetIsTracedWithItsTypedValue) {
    // Has to be in place before the first set, or the early writes would go unrecorded.
    trace::Recorder recorder;
    Prefs p;
    p.SetInt("Diamonds", 300);
    p.SetFloat("FS1", 0.1f);
    p.SetString("SceneName", "wind screen");
    p.SetInt("Diamonds", 300);  // unchanged, still a write the game made
    const auto events = recorder.Of("prefs");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["key"], "Diamonds");
    EXPECT_TRUE(events[0]["value"].is_number_integer());
    EXPECT_EQ(events[0]["value"], 300);
    EXPECT_EQ(events[1]["key"], "FS1");
    EXPECT_TRUE(events[1]["value"].is_number_float());
    // Widening 0.1f straight to a double would print as 0.10000000149011612, so this text shows
    // that the value was converted by way of its shortest decimal form.
    EXPECT_EQ(events[1]["value"].dump(), "0.1") << "shown as the float's shortest text";
    EXPECT_EQ(events[2]["value"], "wind screen");
    EXPECT_EQ(events[3]["key"], "Diamonds");
}

TEST(PrefsValues, CurrentIsTheInstalledStoreAndAClearErrorWithoutOne) {
    // Nothing silently stands in: values written there would be lost without a word.
    EXPECT_THROW(Prefs::Current(), MissingService);
    {
        // Declared in its own block so that its destructor runs while the test goes on, with
        // `Current()` still pointing at it until then.
        Prefs installed;
        Prefs::SetCurrent(&installed);
        EXPECT_EQ(&Prefs::Current(), &installed);
        installed.SetInt("AdsCount", 2);
        EXPECT_TRUE(installed.Flush()) << "a store in memory has nothing to write to";
        EXPECT_FALSE(installed.dirty());
    }
    // A store that goes away takes itself out rather than leave Current() dangling.
    EXPECT_THROW(Prefs::Current(), MissingService);
    Prefs other;
    Prefs::SetCurrent(&other);
    // Here the store is still alive, so this covers taking it out by hand, apart from the removal
    // done by a destructor.
    Prefs::SetCurrent(nullptr);
    // Written out instead of using EXPECT_THROW because the message itself is checked: it has to
    // name the call that would install a store.
    try {
        Prefs::Current();
        FAIL() << "no store is installed";
    } catch (const MissingService& e) {
        EXPECT_NE(std::string(e.what()).find("Prefs::SetCurrent"), std::string::npos) << e.what();
    }
}

TEST(PrefsValues, AWriteCreatesTheDirectoryAndKeepsThePreviousFileAsTheLastGoodCopy) {
    TempDir dir;
    // Neither "deep" nor "er" exists yet, so the first flush has to create two levels of
    // directories.
    const std::string path = dir / "deep/er/prefs.json";
    Prefs p(path);
    p.SetInt("LevelCounter", 1);
    ASSERT_TRUE(p.Flush()) << p.last_error();
    p.SetInt("LevelCounter", 2);
    // The first flush had no earlier file to keep. This one turns the file holding 1 into the copy
    // and puts the file holding 2 in its place.
    ASSERT_TRUE(p.Flush());
    // Decoded straight from the bytes, because opening a store could hide a bad copy behind a
    // fallback.
    const auto backup = prefs::Decode(prefs::testing::ReadBytes(path + ".bak"));
    ASSERT_TRUE(backup.ok) << backup.problem;
    EXPECT_EQ(std::get<int32_t>(backup.values.at("LevelCounter")), 1);
    EXPECT_EQ(Prefs(path).GetInt("LevelCounter"), 2);
    // The temporary file must have been renamed into place, not left beside the save.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, because `setenv` may invalidate the
    // pointer that `getenv` returned. No value unsets the variable, while an empty string sets it
    // to empty; the path test needs both.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps after somebody else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char* name_;
    // No value means the variable was not set before, so the destructor removes it instead of
    // leaving it empty.
    std::optional<std::string> old_;
};

TEST(PrefsValues, TheDefaultPathFollowsTheDataDirectoryVariables) {
    TempDir dir;
    const std::string xdg = dir / "xdg";
    const std::string home = dir / "home";
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {"data home set", xdg, home, xdg + "/sudsy/prefs.json"},
        {"only home", std::nullopt, home, home + "/.local/share/sudsy/prefs.json"},
        {"relative data home is ignored", std::string("relative"), home,
         home + "/.local/share/sudsy/prefs.json"},
        {"empty data home is ignored", std::string(""), home,
         home + "/.local/share/sudsy/prefs.json"},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables belong to the whole process, so they are put back at the end of each pass
        // and no case sees the values of the one before.
        const ScopedEnv x("XDG_DATA_HOME", c.xdg);
        const ScopedEnv h("HOME", c.home);
        LogCapture log;
        const std::string path = DefaultPrefsPath();
        EXPECT_EQ(path, c.expected);
        if (path.empty()) {
            // Without either variable there is no place to save to; the empty path is the answer,
            // and one log line has to say so.
            EXPECT_EQ(log.Count("prefs:"), 1);
        } else {
            // The test never creates `xdg` or `home` itself, so the directory can only have come
            // from `DefaultPrefsPath`.
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()));
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

}  // namespace
}  // namespace sudsy
