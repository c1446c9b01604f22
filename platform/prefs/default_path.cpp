/*
 * Picks where the preferences live, prefs.json in a sudsy folder under XDG_DATA_HOME or else under
 * .local/share in HOME, and makes that folder on the way.
 */
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace sudsy {

std::string DefaultPrefsPath() {
    // The base directory rules say a relative XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        Log("prefs: neither XDG_DATA_HOME nor HOME names a directory; progress is kept in "
            "memory only");
        return "";
    }
    const std::filesystem::path dir = base / "sudsy";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A failure is logged but does not throw, and the path is returned all the same, leaving later
    // file operations to report the error.
    if (ec) Log("prefs: cannot create " + dir.string() + ": " + ec.message());
    return (dir / "prefs.json").string();
}

}  // namespace sudsy
