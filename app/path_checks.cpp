/*
 * Refuses a run whose trace or recording would overwrite its save, its script or each other,
 * before anything is opened for writing here.
 */
#include "app/path_checks.h"

#include <filesystem>

namespace sudsy {

namespace {

// The same file by name (through ".." and links) or, where both exist, by identity.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    // Identity comes first because it also sees through hard links, which have different paths. It
    // cannot match files that do not exist yet, so an error here is not an answer: the resolved
    // paths are compared next, which makes "/d/a" and "/d/./a" equal.
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

}  // namespace

// An empty path means the run does not use that file, and it drops out of the comparisons. The
// first clash found is the one reported.
std::optional<std::string> CheckRunFiles(const RunFiles& files) {
    const std::pair<const char*, const std::string*> written[] = {{"--trace", &files.trace},
                                                                  {"--record", &files.record}};
    for (const auto& [option, path] : written) {
        if (path->empty()) continue;
        const std::string& out = *path;
        if (!files.prefs.empty()) {
            // The store also writes its last good copy and a temporary file beside the save.
            for (const std::string& saved :
                 {files.prefs, files.prefs + ".bak", files.prefs + ".tmp"})
                if (SameFile(out, saved))
                    return std::string(option) + " '" + out + "' is the saved-preferences file '" +
                           saved + "'; writing it would destroy the save";
        }
        if (!files.script.empty() && SameFile(out, files.script))
            return std::string(option) + " '" + out +
                   "' is the --script file; writing it would empty the script before it is read";
    }
    if (!files.trace.empty() && !files.record.empty() && SameFile(files.trace, files.record))
        return "--trace and --record name the same file '" + files.trace + "'";
    return std::nullopt;
}

}  // namespace sudsy
