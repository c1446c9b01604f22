#pragma once
// The few file operations the preferences store needs, behind an interface so that tests can
// stand in a file layer that fails or loses writes on purpose.
#include <cstddef>
#include <string>
#include <string_view>

namespace sudsy::prefs {

// The outcome of one file operation: 0 or an errno value, and a line naming the call and file.
struct FileStatus {
    int error = 0;
    std::string what;

    bool ok() const { return error == 0; }
    static FileStatus Ok() { return {}; }
    // "rename a -> b: No space left on device"
    static FileStatus Fail(int error, std::string_view operation, std::string_view path);
    // A folder, device or pipe where a file was expected.
    static FileStatus NotRegular(std::string_view path);
};

// The error of FileStatus::NotRegular (no errno says it).
inline constexpr int kNotRegularFile = -1;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates or truncates the file and writes all of data. Not durable until SyncFile.
    virtual FileStatus WriteFile(const std::string& path, std::string_view data) = 0;
    // Makes the file's data durable.
    virtual FileStatus SyncFile(const std::string& path) = 0;
    // Atomically replaces `to` (if present) with `from`. Durable after SyncDirectory.
    virtual FileStatus Rename(const std::string& from, const std::string& to) = 0;
    // Makes the directory's entries (new and renamed files) durable.
    virtual FileStatus SyncDirectory(const std::string& dir) = 0;
    // Reads at most max_bytes + 1 bytes, so that a caller can tell an oversized file. An absent
    // file fails with ENOENT; anything but a regular file with kNotRegularFile, unread.
    virtual FileStatus ReadFile(const std::string& path, std::size_t max_bytes,
                                std::string& out) = 0;
    virtual bool Exists(const std::string& path) = 0;
    virtual FileStatus MakeDirectories(const std::string& dir) = 0;
};

// The real file system (POSIX calls); one per process.
FileSystem& PosixFileSystem();

}  // namespace sudsy::prefs
