/*
 * Simulates files in memory, keeping what programs see apart from what would outlast a power cut.
 * Names map to numbered inodes; each inode holds current and durable bytes, and the name table has
 * a current and a durable version with a list of changes between them. Every file operation first
 * passes through one gate that may crash or pick an error. Random choices come from one seeded
 * generator, so the same seed and calls replay the same outcome.
 */
#include "fault_file_system.h"

#include <cerrno>
#include <set>

namespace sudsy::prefs::testing {

// Must run before an operation touches any state, so that a crash leaves everything as it was.
// Reads are not counted. The counter advances even when it throws: after a crash at 3 it stands at
// 4, so later operations go on without crashing again.
int FaultFileSystem::Enter(Op op, const std::string& path) {
    if (op != Op::kRead && operations_++ == crashAt_) throw SimulatedCrash{};
    return plan_ ? plan_(op, path) : 0;
}

// Records only made-up failures; a missing file is reported as ENOENT without passing through
// here.
FileStatus FaultFileSystem::Injected(int error, std::string_view operation,
                                     const std::string& path) {
    FileStatus s = FileStatus::Fail(error, operation, path);
    injected_.push_back(s.what);
    return s;
}

// Overwrites in place: an existing file keeps its inode, and its durable bytes stay the old ones
// until a sync. A new name is queued as a pending directory change, and stays even if the write
// then fails.
FileStatus FaultFileSystem::WriteFile(const std::string& path, std::string_view data) {
    const int error = Enter(Op::kWrite, path);
    auto it = names_.find(path);
    if (it == names_.end()) {
        const int id = nextInode_++;
        inodes_[id] = Inode{"", "", false};
        it = names_.emplace(path, id).first;
        pending_.push_back({"", path, id});
    }
    Inode& inode = inodes_[it->second];
    inode.data.assign(data);
    inode.synced = false;
    if (error != 0) {
        // The bounds are inclusive, so a failed write may leave nothing, a part, or all of the
        // data.
        inode.data.resize(std::uniform_int_distribution<std::size_t>(0, data.size())(rng_));
        return Injected(error, "write", path);
    }
    return FileStatus::Ok();
}

// Makes the bytes durable but not the name: a new file can still vanish in a power cut until its
// directory is synced. An injected failure leaves the durable bytes untouched.
FileStatus FaultFileSystem::SyncFile(const std::string& path) {
    const int error = Enter(Op::kSync, path);
    const auto it = names_.find(path);
    if (it == names_.end()) return FileStatus::Fail(ENOENT, "fsync", path);
    if (error != 0) return Injected(error, "fsync", path);
    Inode& inode = inodes_[it->second];
    inode.durable = inode.data;
    inode.synced = true;
    return FileStatus::Ok();
}

FileStatus FaultFileSystem::Rename(const std::string& from, const std::string& to) {
    const int error = Enter(Op::kRename, from);
    const auto it = names_.find(from);
    if (it == names_.end()) return FileStatus::Fail(ENOENT, "rename", from + " -> " + to);
    if (error != 0) return Injected(error, "rename", from + " -> " + to);
    const int id = it->second;
    names_.erase(it);
    // Replaces any file already at `to`. Its old inode is kept, because the durable name table may
    // still point to it.
    names_[to] = id;
    pending_.push_back({from, to, id});
    return FileStatus::Ok();
}

FileStatus FaultFileSystem::SyncDirectory(const std::string& dir) {
    const int error = Enter(Op::kSyncDirectory, dir);
    if (error != 0) return Injected(error, "fsync directory", dir);
    // NOTE: one flat directory; the store keeps all its files side by side.
    durableNames_ = names_;
    pending_.clear();
    return FileStatus::Ok();
}

FileStatus FaultFileSystem::ReadFile(const std::string& path, std::size_t max_bytes,
                                     std::string& out) {
    out.clear();
    const int error = Enter(Op::kRead, path);
    const auto it = names_.find(path);
    if (it == names_.end()) return FileStatus::Fail(ENOENT, "open", path);
    if (error != 0) return Injected(error, "read", path);
    // Returns up to one byte more than the limit, so the caller can tell a file that is too long:
    // with a limit of 10, a 20-byte file yields 11 bytes.
    out = inodes_[it->second].data.substr(0, max_bytes + 1);
    return FileStatus::Ok();
}

// Replays a random prefix of the pending changes on the durable names. With a new "tmp" and its
// rename to "store" pending, keeping 0 leaves the old store, 1 adds "tmp" beside it, and 2 puts
// the new file in its place.
void FaultFileSystem::PowerCut() {
    std::map<std::string, int> names = durableNames_;
    const std::size_t kept = std::uniform_int_distribution<std::size_t>(0, pending_.size())(rng_);
    for (std::size_t i = 0; i < kept; ++i) {
        const Change& c = pending_[i];
        if (!c.from.empty()) names.erase(c.from);
        names[c.to] = c.inode;
    }
    std::set<int> live;
    for (const auto& [name, id] : names) live.insert(id);
    for (auto it = inodes_.begin(); it != inodes_.end();) {
        // No surviving name leads to this inode, so its data is gone.
        if (live.count(it->first) == 0) {
            it = inodes_.erase(it);
            continue;
        }
        Inode& inode = it->second;
        if (!inode.synced) {
            switch (std::uniform_int_distribution<int>(0, 2)(rng_)) {
                case 0:
                    inode.durable = inode.data;
                    break;
                // Keeps the last synced bytes, which are empty for a file that was never synced.
                case 1:
                    break;
                default: {
                    // A torn write: some of the new bytes, then noise.
                    std::string torn = inode.data.substr(
                        0, std::uniform_int_distribution<std::size_t>(0, inode.data.size())(rng_));
                    const std::size_t noise =
                        std::uniform_int_distribution<std::size_t>(0, 64)(rng_);
                    for (std::size_t i = 0; i < noise; ++i)
                        torn += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng_));
                    inode.durable = std::move(torn);
                }
            }
        }
        // What survived becomes both the current and the durable state, as after a restart.
        inode.data = inode.durable;
        inode.synced = true;
        ++it;
    }
    names_ = names;
    durableNames_ = std::move(names);
    pending_.clear();
}

// Bypasses the gate, so it is not counted and cannot fail or crash. An existing name gets a fresh
// inode.
void FaultFileSystem::Put(const std::string& path, const std::string& data) {
    const int id = nextInode_++;
    inodes_[id] = Inode{data, data, true};
    names_[path] = id;
    durableNames_[path] = id;
}

// Shows the current bytes, synced or not. A missing file gives `nullopt`, an empty one an empty
// string.
std::optional<std::string> FaultFileSystem::Get(const std::string& path) const {
    const auto it = names_.find(path);
    if (it == names_.end()) return std::nullopt;
    return inodes_.at(it->second).data;
}

std::vector<std::string> FaultFileSystem::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, id] : names_) out.push_back(name);
    return out;
}

}  // namespace sudsy::prefs::testing
