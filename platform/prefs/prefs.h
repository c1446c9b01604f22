#pragma once
// Saved preferences: 32-bit ints, 32-bit floats and strings by key, kept in memory and written
// to one file atomically. Absent keys read 0, 0.0 and "".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace sudsy {

class Prefs {
public:
    using Value = std::variant<int32_t, float, std::string>;

    Prefs() = default;
    // Backed by this file: loads it now (a damaged file is logged, moved aside and the store
    // starts empty) and writes it on Flush.
    explicit Prefs(std::string path);

    int32_t GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    bool HasKey(const std::string& key) const;

    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Writes the file if anything changed since the last write (temporary file, flush to disk,
    // rename). Returns false, and logs why, if the write failed; the memory state is kept and
    // the next Flush tries again.
    bool Flush();
    bool dirty() const { return dirty_; }
    const std::string& path() const { return path_; }
    const std::map<std::string, Value>& values() const { return values_; }

    // The store the game uses; set up by the app (tests may install their own).
    static Prefs& Current();
    static void SetCurrent(Prefs* prefs);

private:
    void Set(const std::string& key, Value value);

    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

}  // namespace sudsy
