/*
 * Does the preferences' file work with POSIX calls and turns failures into a FileStatus. File data
 * and directory entries become durable separately, so replacing a file without risking the old one
 * takes a fixed order: WriteFile under another name, SyncFile on it, Rename over the target, then
 * SyncDirectory on the folder. Nothing is kept between calls, as each one opens and closes its own
 * descriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/retry.h"
#include "platform/prefs/file_system.h"

namespace sudsy::prefs {

namespace {

FileStatus SyncPath(const std::string& path, int flags, std::string_view operation) {
    const int fd = RetryOnSignal([&] { return ::open(path.c_str(), flags | O_CLOEXEC); });
    if (fd < 0) return FileStatus::Fail(errno, operation, path);
    FileStatus status;
    // Fail reads errno here, before close can overwrite it.
    if (::fsync(fd) != 0) status = FileStatus::Fail(errno, operation, path);
    ::close(fd);
    return status;
}

class Posix final : public FileSystem {
public:
    FileStatus WriteFile(const std::string& path, std::string_view data) override {
        const int fd = RetryOnSignal(
            [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); });
        if (fd < 0) return FileStatus::Fail(errno, "open", path);
        std::size_t done = 0;
        // One write may take only part of the data: if 6 of 10 bytes go out, done is 6 and the
        // next round sends the other 4. Empty data skips the loop and leaves an empty file.
        while (done < data.size()) {
            const ssize_t n =
                RetryOnSignal([&] { return ::write(fd, data.data() + done, data.size() - done); });
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                return FileStatus::Fail(error, "write", path);
            }
            done += static_cast<std::size_t>(n);
        }
        // Some file systems report a failed write only on close.
        if (::close(fd) != 0 && errno != EINTR) return FileStatus::Fail(errno, "close", path);
        return FileStatus::Ok();
    }

    // NOTE: syncs through a fresh descriptor; Linux reports a writeback error to any descriptor
    // of the file that has not seen it yet, so nothing is missed.
    FileStatus SyncFile(const std::string& path) override {
        return SyncPath(path, O_RDONLY, "fsync");
    }

    FileStatus Rename(const std::string& from, const std::string& to) override {
        // The target is replaced in one step, so a reader finds either the old file or the new
        // one. Both paths must be on the same file system, or the call fails.
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return FileStatus::Fail(errno, "rename", from + " -> " + to);
        return FileStatus::Ok();
    }

    FileStatus SyncDirectory(const std::string& dir) override {
        const FileStatus synced = SyncPath(dir, O_RDONLY | O_DIRECTORY, "fsync directory");
#ifdef __EMSCRIPTEN__
        // In a page the files live in memory until the browser's storage has them too.
        if (synced.ok())
            EM_ASM({
                if (Module['sudsyPersistSaves']) Module['sudsyPersistSaves']();
            });
#endif
        return synced;
    }

    FileStatus ReadFile(const std::string& path, std::size_t max_bytes, std::string& out) override {
        out.clear();
        // Non-blocking, so that a pipe cannot hold the open forever.
        const int fd = RetryOnSignal(
            [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
        if (fd < 0) return FileStatus::Fail(errno, "open", path);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int error = errno;
            ::close(fd);
            return S_ISREG(st.st_mode) ? FileStatus::Fail(error, "stat", path)
                                       : FileStatus::NotRegular(path);
        }
        char buf[16384];
        // Stops once out holds more than max_bytes. With a limit of 100 and a file of 5000 bytes,
        // the first read takes all 5000 and the resize below cuts them to 101, enough to show that
        // the file is too large.
        while (out.size() <= max_bytes) {
            const ssize_t n = RetryOnSignal([&] { return ::read(fd, buf, sizeof buf); });
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                return FileStatus::Fail(error, "read", path);
            }
            if (n == 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        if (out.size() > max_bytes + 1) out.resize(max_bytes + 1);
        return FileStatus::Ok();
    }

    bool Exists(const std::string& path) override {
        struct stat st;
        // lstat does not follow links, so a symbolic link counts as existing even if its target is
        // gone. Any failure gives false, not just absence.
        return ::lstat(path.c_str(), &st) == 0;
    }

    FileStatus MakeDirectories(const std::string& dir) override {
        std::error_code ec;
        // Makes missing parents too; a folder that is already there is no error.
        std::filesystem::create_directories(dir, ec);
        if (ec) return FileStatus::Fail(ec.value(), "create directory", dir);
        return FileStatus::Ok();
    }
};

}  // namespace

FileSystem& PosixFileSystem() {
    static Posix posix;
    return posix;
}

}  // namespace sudsy::prefs
