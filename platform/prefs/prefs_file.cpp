// Opening and writing the store's file: the main file, its last good copy and damaged files.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/prefs/file_system.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/prefs_format.h"

namespace sudsy {

namespace {

// Far beyond any real store; a bigger file is garbage and is not read whole.
constexpr std::size_t kMaxFileBytes = 16u << 20;
// Enough distinct names for damaged files within one second.
constexpr int kMaxAsideNames = 1000;

std::string DirectoryOf(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

struct Opened {
    // kForeign: something that is not a save stands at its path; it is never moved or written.
    enum class Kind { kMissing, kGood, kDamaged, kForeign } kind;
    prefs::Values values;
    std::string problem;
};

Opened Open(prefs::FileSystem& files, const std::string& file) {
    using Kind = Opened::Kind;
    std::string bytes;
    const prefs::FileStatus read = files.ReadFile(file, kMaxFileBytes, bytes);
    if (!read.ok()) {
        // A missing directory on the way is a missing file too; writing will say why it fails.
        if (read.error == ENOENT || read.error == ENOTDIR) return {Kind::kMissing, {}, ""};
        if (read.error == prefs::kNotRegularFile) return {Kind::kForeign, {}, read.what};
        return {Kind::kDamaged, {}, "cannot be read: " + read.what};
    }
    if (!prefs::LooksLikeSave(bytes))
        return {Kind::kForeign, {}, "its content is not a saved-preferences file"};
    if (bytes.size() > kMaxFileBytes) return {Kind::kDamaged, {}, "larger than any saved file"};
    prefs::Decoded decoded = prefs::Decode(bytes);
    if (!decoded.ok) return {Kind::kDamaged, {}, decoded.problem};
    return {Kind::kGood, std::move(decoded.values), ""};
}

}  // namespace

void Prefs::NameFiles() {
    if (path_.empty()) return;
    directory_ = DirectoryOf(path_);
    temporary_ = path_ + ".tmp";
    backup_ = path_ + ".bak";
    encoder_ = std::make_shared<prefs::Encoder>();
}

void Prefs::Load() {
    using Kind = Opened::Kind;
    const std::string& backup = backup_;
    Opened main = Open(*files_, path_);
    // A write renames the file over its last good copy, so a stranger at either name stops
    // every write.
    Opened copy =
        main.kind == Kind::kForeign ? Opened{Kind::kMissing, {}, ""} : Open(*files_, backup);
    for (const auto& [file, opened] : {std::pair{path_, &main}, std::pair{backup, &copy}}) {
        if (opened->kind != Kind::kForeign) continue;
        foreign_ = file;
        lastError_ = file + " is not a saved-preferences file (" + opened->problem +
                     "); it is left untouched and nothing is saved";
        Log("prefs: " + lastError_);
        return;
    }
    if (main.kind == Kind::kGood) {
        values_ = std::move(main.values);
        source_ = Source::kFile;
        return;
    }
    if (copy.kind == Kind::kGood) {
        values_ = std::move(copy.values);
        source_ = Source::kBackup;
    }
    const std::string outcome = copy.kind == Kind::kGood ? "using the last good copy " + backup
                                                         : std::string("starting from defaults");
    if (main.kind == Kind::kDamaged) {
        ReportDamage(path_, main.problem, outcome);
    } else if (copy.kind == Kind::kGood) {
        // A write was cut off between its two renames.
        Log("prefs: " + path_ + " is missing; " + outcome);
    }
    if (copy.kind == Kind::kDamaged) ReportDamage(backup, copy.problem, "starting from defaults");
}

void Prefs::ReportDamage(const std::string& file, const std::string& problem,
                         const std::string& outcome) {
    if (!readOnlyReason_.empty()) {
        // The copy of the game that holds the save deals with it.
        lastError_ = file + " is unreadable or damaged (" + problem + "); " + outcome;
        Log("prefs: " + lastError_);
        return;
    }
    std::string error;
    const std::optional<std::string> aside = MoveAside(file, error);
    lastError_ =
        file + " is unreadable or damaged (" + problem + "); " +
        (aside ? "moved it aside to " + *aside + error
               : "could not move it aside (" + error + "), so it stays and is not written over") +
        "; " + outcome;
    Log("prefs: " + lastError_);
}

std::optional<std::string> Prefs::MoveAside(const std::string& file, std::string& error) {
    const std::string base = file + ".damaged-" + std::to_string(std::time(nullptr));
    std::string aside = base;
    for (int n = 2; files_->Exists(aside); ++n) {
        if (n > kMaxAsideNames) {
            error = "no unused name like " + base;
            aside.clear();
            break;
        }
        aside = base + "-" + std::to_string(n);
    }
    if (!aside.empty()) {
        const prefs::FileStatus moved = files_->Rename(file, aside);
        if (moved.ok()) {
            std::erase(stuck_, file);
            // Were the move lost, the file would only be found damaged again; still say so.
            const prefs::FileStatus synced = files_->SyncDirectory(DirectoryOf(file));
            error = synced.ok() ? "" : " (the move may not last: " + synced.what + ")";
            return aside;
        }
        error = moved.what;
    }
    if (std::find(stuck_.begin(), stuck_.end(), file) == stuck_.end()) stuck_.push_back(file);
    return std::nullopt;
}

std::string Prefs::Save() {
    if (!foreign_.empty())
        return foreign_ + " is not a saved-preferences file and is left untouched";
    for (const std::string& file : std::vector<std::string>(stuck_)) {
        std::string error;
        const std::optional<std::string> aside = MoveAside(file, error);
        if (!aside) return "the damaged file " + file + " cannot be moved aside: " + error;
        Log("prefs: moved the damaged file " + file + " aside to " + *aside + error);
    }
    if (!directoryMade_) {
        const prefs::FileStatus made = files_->MakeDirectories(directory_);
        if (!made.ok()) return made.what;
        directoryMade_ = true;
    }
    prefs::FileStatus s = files_->WriteFile(temporary_, encoder_->Encode(values_));
    if (s.ok()) s = files_->SyncFile(temporary_);
    if (!s.ok()) return s.what;
    // The current file becomes the last good copy; absent on the first write.
    s = files_->Rename(path_, backup_);
    if (!s.ok() && s.error != ENOENT) return s.what;
    s = files_->Rename(temporary_, path_);
    if (s.ok()) s = files_->SyncDirectory(directory_);
    return s.what;
}

}  // namespace sudsy
