/*
 * Keeps typed values in a map in memory and marks the store dirty when a set changes one. The
 * setters meet in Set, which fills a prebuilt map node for a new key or overwrites the held value
 * in place, while the getters read the map directly. Flush acts on the dirty flag, leaves the
 * writing to Save and clears the flag once that succeeds. One store at a time can be installed as
 * the current one, and that must happen before Current is called.
 */
#include "platform/prefs/prefs.h"

#include <bit>
#include <nlohmann/json.hpp>

#include "platform/core/current.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/prefs/file_system.h"
#include "platform/prefs/prefs_format.h"

namespace sudsy {

namespace {

// Not owned: whoever installs a store keeps it alive, and its destructor clears this pointer.
Prefs* g_current = nullptr;

// Enough for every key and text the game writes; a longer one simply allocates.
constexpr size_t kKeptChars = 32;
// More than the keys a level writes for the first time (a first launch writes the most).
constexpr size_t kSpareKeys = 16;

template <typename T>
const T* Find(const Prefs::Values& values, std::string_view key) {
    const auto it = values.find(key);
    // get_if gives null for another type, so a key of the wrong type looks the same as an absent
    // one.
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

template <typename T>
T Read(const Prefs::Values& values, std::string_view key) {
    const T* value = Find<T>(values, key);
    return value != nullptr ? *value : T{};
}

// Floats compare by bits, so that NaN equals itself and 0.0 differs from -0.0.
template <typename T>
bool Same(const Prefs::Value& held, const T& value) {
    // A held value of another type is never the same: setting 1.0 over the int 1 replaces it and
    // marks the store dirty.
    if constexpr (std::is_same_v<T, float>) {
        const float* f = std::get_if<float>(&held);
        return f != nullptr && std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(value);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        const int32_t* i = std::get_if<int32_t>(&held);
        return i != nullptr && *i == value;
    } else {
        const std::string* text = std::get_if<std::string>(&held);
        return text != nullptr && *text == value;
    }
}

// Writes in place, so that a text takes the room the entry already has.
template <typename T>
void Store(Prefs::Value& held, const T& value) {
    if constexpr (std::is_same_v<T, std::string_view>) {
        // A string_view does not convert to std::string implicitly, so a plain assignment to the
        // variant would not compile.
        if (auto* text = std::get_if<std::string>(&held))
            text->assign(value);
        else
            held.emplace<std::string>(value);
    } else {
        held = value;
    }
}

template <typename T>
nlohmann::json TraceValue(const T& value) {
    // A finite float is traced as the same number the save file would hold.
    if constexpr (std::is_same_v<T, float>)
        return prefs::FloatForJson(value);
    else
        return value;
}

}  // namespace

Prefs::Prefs() {
    KeepSpareKeys();
}

Prefs::Prefs(std::string path) : Prefs(std::move(path), prefs::PosixFileSystem()) {}

Prefs::Prefs(std::string path, prefs::FileSystem& files) : path_(std::move(path)), files_(&files) {
    // Load needs the backup's name, so the names come first. Texts get their room after loading,
    // since loading replaces the whole map.
    NameFiles();
    if (!path_.empty()) Load();
    RoomForTexts();
    KeepSpareKeys();
}

Prefs::Prefs(std::string path, ReadOnly readOnly)
    : path_(std::move(path)),
      files_(&prefs::PosixFileSystem()),
      readOnlyReason_(readOnly.reason.empty() ? "read only" : std::move(readOnly.reason)) {
    NameFiles();
    if (!path_.empty()) Load();
    RoomForTexts();
    KeepSpareKeys();
}

Prefs::~Prefs() {
    if (g_current == this) g_current = nullptr;
}

int32_t Prefs::GetInt(std::string_view key) const {
    return Read<int32_t>(values_, key);
}
float Prefs::GetFloat(std::string_view key) const {
    return Read<float>(values_, key);
}
const std::string& Prefs::GetString(std::string_view key) const {
    // The returned reference needs something that outlives the call when the key is absent or
    // holds no string.
    static const std::string kNone;
    const std::string* text = Find<std::string>(values_, key);
    return text != nullptr ? *text : kNone;
}
bool Prefs::HasKey(std::string_view key) const {
    // True whatever the type held, so it tells a stored 0 from an absent key.
    return values_.find(key) != values_.end();
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Set(key, value);
}

template <typename T>
void Prefs::Set(std::string_view key, const T& value) {
    auto it = values_.find(key);
    // Writing what is already there changes nothing on disk.
    if (it == values_.end()) {
        // The node is filled before it goes in, so the insert itself allocates nothing and no
        // half-set entry is ever in the map.
        Values::node_type entry = NewEntry(key);
        Store(entry.mapped(), value);
        values_.insert(std::move(entry));
        dirty_ = true;
    } else if (!Same(it->second, value)) {
        Store(it->second, value);
        dirty_ = true;
    }
    // Levels set their counters every frame; the trace's copy is made only for a reader.
    if (trace::Wanted("prefs")) trace::Emit("prefs", {{"key", key}, {"value", TraceValue(value)}});
}

Prefs::Values::node_type Prefs::NewEntry(std::string_view key) {
    Values::node_type entry;
    if (spare_.nodes.empty()) {
        Values scratch;
        scratch.emplace(key, Value());
        entry = scratch.extract(scratch.begin());
    } else {
        entry = std::move(spare_.nodes.back());
        spare_.nodes.pop_back();
        // Assigning keeps the spare key's capacity. The value still holds an empty string, which
        // the caller must overwrite.
        entry.key().assign(key);
    }
    return entry;
}

void Prefs::KeepSpareKeys() {
    Values scratch;
    spare_.nodes.reserve(kSpareKeys);
    // Adds just what is missing: with 10 spares left, 6 are made. Clearing a filled string leaves
    // its capacity, and scratch is empty again after each extract, so begin() is the new node.
    while (spare_.nodes.size() < kSpareKeys) {
        std::string key(kKeptChars, ' ');
        key.clear();
        std::string text(kKeptChars, ' ');
        text.clear();
        scratch.emplace(std::move(key), std::move(text));
        spare_.nodes.push_back(scratch.extract(scratch.begin()));
    }
}

void Prefs::RoomForTexts() {
    for (auto& [key, value] : values_)
        if (auto* text = std::get_if<std::string>(&value)) text->reserve(kKeptChars);
}

void Prefs::StartFrom(const Values& values) {
    // Merges: keys not named in the given values stay as they are.
    for (const auto& [key, value] : values) values_.insert_or_assign(key, value);
    RoomForTexts();
    dirty_ = dirty_ || !values.empty();
}

bool Prefs::Flush() {
    if (!dirty_) return true;
    if (path_.empty()) {
        // The flag still has to drop, or an in-memory store would stay dirty for good.
        dirty_ = false;
        return true;
    }
    if (!readOnlyReason_.empty()) {
        // Nothing to retry: the values live as long as this copy runs.
        lastError_ = path_ + " not saved: " + readOnlyReason_;
        if (lastError_ != loggedFailure_) Log("prefs: " + lastError_);
        loggedFailure_ = lastError_;
        // The store stays dirty, so later calls fail too, but the unchanged message is not logged
        // again.
        return false;
    }
    const std::string problem = Save();
    if (!problem.empty()) {
        lastError_ = "could not write " + path_ + " (" + problem + ")";
        // The frame loop retries every frame; a full disk should not fill the log.
        if (lastError_ != loggedFailure_) {
            Log("prefs: " + lastError_ +
                "; the values are kept in memory and the next write tries again");
            loggedFailure_ = lastError_;
        }
        ++failures_;
        return false;
    }
    // After three failed calls and one that works, this reports 3 and the count starts over.
    if (failures_ > 0)
        Log("prefs: wrote " + path_ + " after " + std::to_string(failures_) + " failed attempts");
    failures_ = 0;
    loggedFailure_.clear();
    dirty_ = false;
    lastError_.clear();
    return true;
}

Prefs& Prefs::Current() {
    if (g_current == nullptr)
        throw MissingService("preferences store", "install one with Prefs::SetCurrent");
    return *g_current;
}

void Prefs::SetCurrent(Prefs* prefs) {
    // Null uninstalls the store, after which Current throws.
    g_current = prefs;
}

}  // namespace sudsy
