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

Prefs* g_current = nullptr;

template <typename T>
T Read(const std::map<std::string, Prefs::Value>& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end()) return T{};
    const T* value = std::get_if<T>(&it->second);
    return value != nullptr ? *value : T{};
}

// Floats compare by bits, so that NaN equals itself and 0.0 differs from -0.0.
bool Same(const Prefs::Value& a, const Prefs::Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

nlohmann::json TraceValue(const Prefs::Value& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) return *i;
    if (const auto* f = std::get_if<float>(&value)) return prefs::FloatForJson(*f);
    return std::get<std::string>(value);
}

}  // namespace

Prefs::Prefs(std::string path) : Prefs(std::move(path), prefs::PosixFileSystem()) {}

Prefs::Prefs(std::string path, prefs::FileSystem& files) : path_(std::move(path)), files_(&files) {
    NameFiles();
    if (!path_.empty()) Load();
}

Prefs::Prefs(std::string path, ReadOnly readOnly)
    : path_(std::move(path)),
      files_(&prefs::PosixFileSystem()),
      readOnlyReason_(readOnly.reason.empty() ? "read only" : std::move(readOnly.reason)) {
    NameFiles();
    if (!path_.empty()) Load();
}

Prefs::~Prefs() {
    if (g_current == this) g_current = nullptr;
}

int32_t Prefs::GetInt(const std::string& key) const {
    return Read<int32_t>(values_, key);
}
float Prefs::GetFloat(const std::string& key) const {
    return Read<float>(values_, key);
}
std::string Prefs::GetString(const std::string& key) const {
    return Read<std::string>(values_, key);
}
bool Prefs::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
    Set(key, value);
}
void Prefs::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

void Prefs::Set(const std::string& key, Value value) {
    // Levels set their counters every frame; the trace's copy is made only for a reader.
    const bool wanted = trace::Wanted("prefs");
    nlohmann::json traced = wanted ? TraceValue(value) : nlohmann::json();
    const auto it = values_.find(key);
    // Writing what is already there changes nothing on disk.
    if (it == values_.end() || !Same(it->second, value)) {
        values_.insert_or_assign(key, std::move(value));
        dirty_ = true;
    }
    if (wanted) trace::Emit("prefs", {{"key", key}, {"value", std::move(traced)}});
}

void Prefs::StartFrom(const std::map<std::string, Value>& values) {
    for (const auto& [key, value] : values) values_.insert_or_assign(key, value);
    dirty_ = dirty_ || !values.empty();
}

bool Prefs::Flush() {
    if (!dirty_) return true;
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!readOnlyReason_.empty()) {
        // Nothing to retry: the values live as long as this copy runs.
        lastError_ = path_ + " not saved: " + readOnlyReason_;
        if (lastError_ != loggedFailure_) Log("prefs: " + lastError_);
        loggedFailure_ = lastError_;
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
    g_current = prefs;
}

}  // namespace sudsy
