#pragma once
// An in-memory file layer for the store that fails and crashes on command. It models what a
// power cut keeps: a file's data survives only once synced, directory changes (new names,
// renames) only once the directory is synced, and a cut keeps some order-preserving prefix of
// the directory changes made since.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/prefs/file_system.h"

namespace sudsy::prefs::testing {

// Thrown instead of running the operation chosen by CrashAt: the writer dies right there.
struct SimulatedCrash {};

enum class Op { kWrite, kSync, kRename, kSyncDirectory, kRead };

class FaultFileSystem final : public FileSystem {
public:
    explicit FaultFileSystem(uint32_t seed = 1) : rng_(seed) {}

    // Picks an errno for each operation (0 lets it through). A failed write leaves part of its
    // data behind, as a full disk does.
    using FaultPlan = std::function<int(Op op, const std::string& path)>;
    void SetFaults(FaultPlan plan) { plan_ = std::move(plan); }
    // The operation with this index (counted from 0 over writes, syncs, renames and directory
    // syncs) throws SimulatedCrash before it runs; -1 never.
    void CrashAt(long operation) { crashAt_ = operation; }
    // Power cut: each file's unsynced data is kept, dropped or turned to garbage, and the
    // directory keeps a random prefix of its unsynced changes.
    void PowerCut();

    // Puts a file in place as if written and synced long ago.
    void Put(const std::string& path, const std::string& data);
    std::optional<std::string> Get(const std::string& path) const;
    std::vector<std::string> Names() const;
    // The FileStatus::what of every failure this layer made up, in order.
    const std::vector<std::string>& injected() const { return injected_; }
    long operations() const { return operations_; }

    FileStatus WriteFile(const std::string& path, std::string_view data) override;
    FileStatus SyncFile(const std::string& path) override;
    FileStatus Rename(const std::string& from, const std::string& to) override;
    FileStatus SyncDirectory(const std::string& dir) override;
    FileStatus ReadFile(const std::string& path, std::size_t max_bytes, std::string& out) override;
    bool Exists(const std::string& path) override { return names_.count(path) != 0; }
    FileStatus MakeDirectories(const std::string&) override { return FileStatus::Ok(); }

private:
    struct Inode {
        std::string data;
        std::string durable;
        bool synced = true;
    };
    // A new name (from empty) or a rename, waiting for a directory sync.
    struct Change {
        std::string from;
        std::string to;
        int inode;
    };

    // Counts the operation, crashes if planned, and returns an injected errno or 0.
    int Enter(Op op, const std::string& path);
    FileStatus Injected(int error, std::string_view operation, const std::string& path);

    std::mt19937 rng_;
    FaultPlan plan_;
    long crashAt_ = -1;
    long operations_ = 0;
    std::vector<std::string> injected_;
    std::map<int, Inode> inodes_;
    int nextInode_ = 1;
    std::map<std::string, int> names_;
    std::map<std::string, int> durableNames_;
    std::vector<Change> pending_;
};

}  // namespace sudsy::prefs::testing
