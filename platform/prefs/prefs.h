#pragma once
// Saved preferences: 32-bit ints, 32-bit floats and strings by key, kept in memory and written
// to one file atomically. Absent keys read 0, 0.0 and "".
//
// A key holds one type at a time: setting it with another type replaces the value, and reading
// it as a type it does not hold gives that type's default (an int key read as a float is 0.0).
//
// The file keeps a last good copy beside it (<file>.bak). A damaged or unreadable file is
// reported in one log line, renamed to <file>.damaged-<unix time> (never over an earlier one),
// and the store starts from the last good copy, or from defaults when there is none.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sudsy {

namespace prefs {
class FileSystem;
class Encoder;
}  // namespace prefs

// $XDG_DATA_HOME/sudsy/prefs.json, else $HOME/.local/share/sudsy/prefs.json; makes the
// directory. Empty (and logged) when neither variable names a directory: the store then lives
// in memory only.
std::string DefaultPrefsPath();

class Prefs {
public:
    using Value = std::variant<int32_t, float, std::string>;
    // Ordered by key as the file is; looked up by any text without making a string of it.
    using Values = std::map<std::string, Value, std::less<>>;

    // Where the values of a file-backed store came from when it was opened.
    enum class Source { kDefaults, kFile, kBackup };

    // In memory only: Flush has nothing to write and succeeds.
    Prefs();
    // Backed by this file: loads it now (a damaged file is logged, moved aside and the store
    // starts from the last good copy or empty) and writes it on Flush.
    explicit Prefs(std::string path);
    // The same through another file layer (tests inject failures); `files` must outlive this.
    Prefs(std::string path, prefs::FileSystem& files);
    // Reads the file but never writes, moves or sets anything aside: another copy of the game
    // holds it. Flush fails with "not saved: <reason>", logged once.
    struct ReadOnly {
        std::string reason;
    };
    Prefs(std::string path, ReadOnly readOnly);
    ~Prefs();
    Prefs(const Prefs&) = default;
    Prefs(Prefs&&) = default;
    Prefs& operator=(const Prefs&) = default;
    Prefs& operator=(Prefs&&) = default;

    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    // Valid until the key is next set.
    const std::string& GetString(std::string_view key) const;
    bool HasKey(std::string_view key) const;

    // Each emits a "prefs" trace event with the key and the typed value.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Tops up the entries kept for keys not yet set, so that a level's first write of one
    // allocates nothing; the app calls it whenever a scene loads.
    void KeepSpareKeys();

    // Writes the file if anything changed since the last write (temporary file, flush to disk,
    // rename). Returns false, and logs why, if the write failed; the memory state is kept and
    // the next Flush tries again. The same failure again is not logged again; the first write
    // that works after failures logs how many there were. The frame loop calls it at the end
    // of every frame and at exit.
    bool Flush();
    // Takes these values in as if they had been read from the file (a recorded play's starting
    // save): nothing is traced, and a file-backed store writes them at its next flush.
    void StartFrom(const Values& values);
    bool dirty() const { return dirty_; }
    const std::string& path() const { return path_; }
    const Values& values() const { return values_; }
    Source source() const { return source_; }
    // The file found at the save's path (or its last good copy's) that is not a save at all: a
    // folder, device, pipe or some other file. It is never moved or written; "" if none.
    const std::string& foreign_file() const { return foreign_; }
    // The problem of the last failed Flush, or of the open when the file was damaged; "" if none.
    const std::string& last_error() const { return lastError_; }

    // The store the game uses; set up by the app (tests install their own). Throws
    // MissingService if none is installed.
    static Prefs& Current();
    static void SetCurrent(Prefs* prefs);

private:
    template <typename T>
    void Set(std::string_view key, const T& value);
    // An entry for a new key, from the spares when there are any.
    Values::node_type NewEntry(std::string_view key);
    // Gives every string value room for a long one, so that writing a longer text in its place
    // allocates nothing.
    void RoomForTexts();
    void Load();
    // Moves a damaged file aside and logs one line saying so and what the store does instead.
    void ReportDamage(const std::string& file, const std::string& problem,
                      const std::string& outcome);
    // Renames a damaged file to an unused name; returns that name (and in `error` any trouble
    // making the move durable), or nullopt with the error (the file is then kept in stuck_).
    std::optional<std::string> MoveAside(const std::string& file, std::string& error);
    // Writes the file; returns the problem, or "" on success.
    std::string Save();

    // The file's companions, named once so that a write while playing allocates nothing.
    void NameFiles();

    std::string path_;
    std::string directory_, temporary_, backup_;
    std::shared_ptr<prefs::Encoder> encoder_;
    prefs::FileSystem* files_ = nullptr;
    Values values_;
    // Not copied: each store keeps its own.
    struct SpareEntries {
        SpareEntries() = default;
        SpareEntries(const SpareEntries&) {}
        SpareEntries(SpareEntries&&) = default;
        SpareEntries& operator=(const SpareEntries&) { return *this; }
        SpareEntries& operator=(SpareEntries&&) = default;
        std::vector<Values::node_type> nodes;
    };
    SpareEntries spare_;
    bool dirty_ = false;
    bool directoryMade_ = false;
    Source source_ = Source::kDefaults;
    std::string lastError_;
    // Damaged files that could not be moved aside: writing waits until they are, so that they
    // are never overwritten.
    std::vector<std::string> stuck_;
    std::string loggedFailure_;
    int failures_ = 0;
    std::string foreign_;
    std::string readOnlyReason_;
};

}  // namespace sudsy
