/*
 * Finds the folder that holds the game's data and says what chose it, or why none was found.
 * DataDirPlacesFor gathers the candidates and FindDataDir tries them in order. An option or
 * environment value settles the search either way, while the installed and source-tree places are
 * tried in turn and named in the error.
 */
#include "app/data_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/options.h"
#include "platform/backend/backend.h"

namespace sudsy {

namespace {

namespace fs = std::filesystem;

bool HoldsData(const fs::path& dir) {
    // With an error code, a missing or unreadable path counts as holding no data instead of
    // throwing.
    std::error_code ec;
    return fs::is_directory(dir / "scenes", ec);
}

// Symbolic links and "..", resolved as far as the path exists, so that two spellings of one
// folder compare equal.
fs::path Resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::path(path).lexically_normal() : p;
}

bool IsInside(const fs::path& inner, const fs::path& outer) {
    // Whole path elements are compared, not characters: /a/build contains /a/build/bin but not
    // /a/build2. A folder also counts as inside itself.
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // A trailing separator leaves an empty last element on the outer path.
    return o == outer.end() || (std::next(o) == outer.end() && o->empty());
}

}  // namespace

DataDirLookup FindDataDir(const DataDirPlaces& places) {
    for (const auto& [given, from] :
         {std::pair{places.option, "--data"}, std::pair{places.environment, "SUDSY_DATA"}}) {
        if (given.empty()) continue;
        // A folder named on purpose is the only one tried: falling back would hide the mistake.
        if (HoldsData(given)) return {given, from, ""};
        return {"", "", std::string(from) + " names '" + given + "', which has no scenes/ folder"};
    }
    std::vector<std::string> looked;
    if (!places.executableDir.empty() && !places.installedFromExecutable.empty()) {
        const fs::path installed =
            (fs::path(places.executableDir) / places.installedFromExecutable).lexically_normal();
        if (HoldsData(installed)) return {installed.string(), "installed", ""};
        looked.push_back("'" + installed.string() + "' (installed beside the program)");
    }
    // The source tree is considered only for a program running from its build folder; a copy moved
    // elsewhere does not pick it up.
    if (!places.executableDir.empty() && !places.buildDir.empty() &&
        IsInside(Resolved(places.executableDir), Resolved(places.buildDir))) {
        if (HoldsData(places.sourceDir)) return {places.sourceDir, "source tree", ""};
        looked.push_back("'" + places.sourceDir + "' (the source tree the program was built from)");
    }
    std::string error = "no data folder found";
    for (size_t i = 0; i < looked.size(); ++i)
        error += (i == 0 ? ": looked in " : " and in ") + looked[i];
    if (places.executableDir.empty()) error += " (the program's own folder is unknown)";
    return {"", "", error + "; name one with --data DIR or SUDSY_DATA"};
}

DataDirPlaces DataDirPlacesFor(const Options& options) {
    DataDirPlaces places;
    places.option = options.dataDir;
    // An unset variable gives null, from which no std::string may be made. The field then stays
    // empty and the place is skipped.
    if (const char* env = std::getenv("SUDSY_DATA"); env != nullptr) places.environment = env;
    places.executableDir = ExecutableDirectory();
    places.installedFromExecutable = SUDSY_INSTALLED_DATA_FROM_BIN;
    places.buildDir = SUDSY_BUILD_DIR;
    places.sourceDir = SUDSY_SOURCE_TREE;
    return places;
}

DataDirLookup FindDataDir(const Options& options) {
    return FindDataDir(DataDirPlacesFor(options));
}

}  // namespace sudsy
