#include "app/path_checks.h"

#include <filesystem>

namespace sudsy {

namespace {

// The same file by name (through ".." and links) or, where both exist, by identity.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

}  // namespace

std::optional<std::string> CheckRunFiles(const std::string& trace, const std::string& prefs,
                                         const std::string& script) {
    if (trace.empty()) return std::nullopt;
    if (!prefs.empty()) {
        // The store also writes its last good copy and a temporary file beside the save.
        for (const std::string& saved : {prefs, prefs + ".bak", prefs + ".tmp"})
            if (SameFile(trace, saved))
                return "--trace '" + trace + "' is the saved-preferences file '" + saved +
                       "'; writing the trace would destroy it";
    }
    if (!script.empty() && SameFile(trace, script))
        return "--trace '" + trace +
               "' is the --script file; writing the trace would empty it "
               "before it is read";
    return std::nullopt;
}

}  // namespace sudsy
