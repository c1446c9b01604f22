/*
 * Builds the failure results of file operations, pairing an error code for callers to test with a
 * readable line that names the operation and the path.
 */
#include "platform/prefs/file_system.h"

#include <cstring>

namespace sudsy::prefs {

FileStatus FileStatus::Fail(int error, std::string_view operation, std::string_view path) {
    FileStatus s;
    s.error = error;
    s.what = std::string(operation) + " " + std::string(path) + ": " + std::strerror(error);
    return s;
}

FileStatus FileStatus::NotRegular(std::string_view path) {
    FileStatus s;
    s.error = kNotRegularFile;
    s.what = "open " + std::string(path) + ": not a regular file (a folder, device or pipe)";
    return s;
}

}  // namespace sudsy::prefs
