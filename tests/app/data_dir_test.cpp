/*
 * Checks FindDataDir, which chooses the folder with the game's scenes from several places: one
 * named by option, one named by environment, the installed folder next to the program, and the
 * source tree of a program lying in its build folder. The fixture makes a small real directory
 * tree, and Places describes a program at a given spot in it. The first test checks the chosen
 * folder and the label saying where it came from; the second checks the error text when no place
 * will do.
 */
#include "app/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sudsy {
namespace {

namespace fs = std::filesystem;

// An installed prefix, a build tree beside its source tree, and folders without data.
class DataFolder : public ::testing::Test {
protected:
    // The root carries the name of the running test, so tests running side by side do not share a
    // tree. It is cleared first in case an aborted run left one behind.
    DataFolder()
        : root(fs::temp_directory_path() /
               ("sudsy-data-dir-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        fs::remove_all(root);
        // Only prefix/share/sudsy and src get a scenes folder, which is what makes a folder count
        // as data. The others exist but hold none.
        for (const char* dir : {"prefix/bin", "prefix/share/sudsy/scenes", "src/scenes",
                                "src/build/app", "src/build2/app", "bare/bin", "bare/src"})
            fs::create_directories(root / dir);
        // The path through this link does not begin with src/build as text, so the lookup has to
        // resolve links to see that the program is in its build tree.
        fs::create_directory_symlink(root / "src" / "build", root / "link-to-build");
    }
    ~DataFolder() override { fs::remove_all(root); }

    std::string At(const std::string& relative) const { return (root / relative).string(); }
    // A program lying in `exeDir`, built in src/build from src.
    DataDirPlaces Places(const std::string& exeDir) const {
        DataDirPlaces p;
        // An empty name stays empty to stand for an unknown program folder; At("") would turn it
        // into the root instead.
        p.executableDir = exeDir.empty() ? "" : At(exeDir);
        // Taken from the program's folder: for prefix/bin this leads to prefix/share/sudsy.
        p.installedFromExecutable = "../share/sudsy";
        p.buildDir = At("src/build");
        p.sourceDir = At("src");
        return p;
    }

    fs::path root;
};

TEST_F(DataFolder, FindsTheDataOfAnInstalledProgramOrOfOneInItsBuildTree) {
    struct Case {
        const char* what;
        DataDirPlaces places;
        std::string dir;
        const char* from;
    };
    // The program lies beside installed data that would be found as well, so the answer src shows
    // that the option goes first.
    DataDirPlaces withOption = Places("prefix/bin");
    withOption.option = At("src");
    DataDirPlaces withEnvironment = Places("src/build/app");
    withEnvironment.environment = At("prefix/share/sudsy");
    // Copied after the environment was set, so the option, the environment and the source tree all
    // have data here, and the option must win.
    DataDirPlaces optionOverEnvironment = withEnvironment;
    optionOverEnvironment.option = At("src");
    const Case cases[] = {
        {"installed", Places("prefix/bin"), At("prefix/share/sudsy"), "installed"},
        {"in the build tree", Places("src/build/app"), At("src"), "source tree"},
        {"through a link to the build tree", Places("link-to-build/app"), At("src"), "source tree"},
        {"--data over the installed data", withOption, At("src"), "--data"},
        {"SUDSY_DATA over the source tree", withEnvironment, At("prefix/share/sudsy"),
         "SUDSY_DATA"},
        {"--data over SUDSY_DATA", optionOverEnvironment, At("src"), "--data"},
    };
    for (const Case& c : cases) {
        const DataDirLookup found = FindDataDir(c.places);
        EXPECT_EQ(found.dir, c.dir) << c.what << ": " << found.error;
        EXPECT_EQ(found.from, c.from) << c.what;
    }
}

TEST_F(DataFolder, WithoutDataNamesEveryPlaceLookedIn) {
    // Each text in says must occur in the error and none in saysNot may, so a row also checks that
    // places not considered are not mentioned.
    struct Case {
        const char* what;
        DataDirPlaces places;
        std::vector<std::string> says;
        std::vector<std::string> saysNot;
    };
    // Installed data is within reach of this program, so the lookup would succeed if it fell
    // through from the named folder; it must fail instead.
    DataDirPlaces emptyOption = Places("prefix/bin");
    emptyOption.option = At("bare");
    DataDirPlaces emptyEnvironment = Places("src/build/app");
    emptyEnvironment.environment = At("bare");
    // With bare as the build folder, a program in bare/bin counts as lying in its build tree. Both
    // the installed place and the source tree are then tried, and the error has to name both.
    DataDirPlaces sourceWithoutData = Places("bare/bin");
    sourceWithoutData.buildDir = At("bare");
    sourceWithoutData.sourceDir = At("bare/src");
    const Case cases[] = {
        // A folder named on purpose is not passed over for another.
        {"--data without scenes/",
         emptyOption,
         {"--data names '" + At("bare") + "', which has no scenes/ folder"},
         {"installed"}},
        {"SUDSY_DATA without scenes/",
         emptyEnvironment,
         {"SUDSY_DATA names '" + At("bare") + "'"},
         {"source tree"}},
        {"neither installed nor built here",
         Places("bare/bin"),
         {"no data folder found: looked in '" + At("bare/share/sudsy") +
          "' (installed beside the program); name one with --data DIR or SUDSY_DATA"},
         {"source tree"}},
        // "src/build2" only starts like the build folder's name.
        {"beside the build tree",
         Places("src/build2/app"),
         {"'" + At("src/build2/share/sudsy") + "'"},
         {"source tree"}},
        {"built here, source tree gone",
         sourceWithoutData,
         {"'" + At("bare/share/sudsy") + "' (installed beside the program) and in '" +
          At("bare/src") + "' (the source tree the program was built from)"},
         {}},
        {"own folder unknown",
         Places(""),
         {"the program's own folder is unknown", "--data DIR"},
         {}},
    };
    for (const Case& c : cases) {
        const DataDirLookup found = FindDataDir(c.places);
        // The lookup result converts to bool and is false when no folder was found; dir is printed
        // in case one was.
        EXPECT_FALSE(found) << c.what << " found " << found.dir;
        for (const std::string& text : c.says)
            EXPECT_NE(found.error.find(text), std::string::npos) << c.what << ": " << found.error;
        for (const std::string& text : c.saysNot)
            EXPECT_EQ(found.error.find(text), std::string::npos) << c.what << ": " << found.error;
    }
}

}  // namespace
}  // namespace sudsy
