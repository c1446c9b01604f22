#pragma once
// One copy of the game per save: the copy that opens a save holds a lock on the folder it lives
// in until it exits, so that a second copy on the same save does not write over the first's.
#include <optional>
#include <string>

namespace sudsy {

class DataFolderLock {
public:
    // Takes the lock on the folder of `saveFile`, making the folder if needed. nullopt when
    // another copy holds it. A folder that cannot be opened is not locked (`held` false): the
    // store reports its own trouble writing there.
    static std::optional<DataFolderLock> Take(const std::string& saveFile);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    bool held() const { return fd_ >= 0; }
    const std::string& folder() const { return folder_; }

private:
    DataFolderLock(int fd, std::string folder) : fd_(fd), folder_(std::move(folder)) {}
    int fd_ = -1;
    std::string folder_;
};

}  // namespace sudsy
