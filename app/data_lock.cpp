#include "app/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/core/retry.h"

namespace sudsy {

std::optional<DataFolderLock> DataFolderLock::Take(const std::string& saveFile) {
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(saveFile).parent_path();
    const std::string folder = parent.empty() ? fs::path(".").string() : parent.string();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder itself carries the lock: nothing is written beside the save for it, and the
    // kernel drops it when the process ends, however it ends.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DataFolderLock(-1, folder);
    if (RetryOnSignal([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        if (taken) return std::nullopt;
        return DataFolderLock(-1, folder);
    }
    return DataFolderLock(fd, folder);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(other.fd_), folder_(std::move(other.folder_)) {
    other.fd_ = -1;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        folder_ = std::move(other.folder_);
        other.fd_ = -1;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace sudsy
