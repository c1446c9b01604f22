/*
 * Reads a path definition from JSON, checking fields by name and stopping at the first bad or
 * unknown one. The fields gather in a local PathDef, which is moved to the caller only once the
 * whole object has passed.
 */
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/path/path.h"

namespace sudsy {
namespace {

bool ReadPoint(const nlohmann::json& value, size_t index, Vec3& out, std::string& error) {
    // The order matters: the elements are tested only on a three-item array, and the float reads
    // below rely on all three being numbers.
    const bool ok = value.is_array() && value.size() == 3 &&
                    std::all_of(value.begin(), value.end(),
                                [](const nlohmann::json& v) { return v.is_number(); });
    if (!ok) {
        error = "path field \"points\"[" + std::to_string(index) +
                "]: expected [x, y, z] numbers, got " + value.dump();
        return false;
    }
    out = Vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
    return true;
}

bool ReadBool(const std::string& key, const nlohmann::json& value, bool& out, std::string& error) {
    if (!value.is_boolean()) {
        error = "path field \"" + key + "\": expected true or false, got " + value.dump();
        return false;
    }
    out = value.get<bool>();
    return true;
}

}  // namespace

bool ParsePathDef(const nlohmann::json& value, PathDef& out, std::string& error) {
    if (!value.is_object()) {
        error = "a path must be a JSON object, got " + value.dump();
        return false;
    }
    // Starts from the defaults, so a key that is absent gets its default and not whatever `out`
    // held before.
    PathDef def;
    for (const auto& [key, field] : value.items()) {
        if (key == "points") {
            if (!field.is_array()) {
                error = "path field \"points\": expected a list of [x, y, z], got " + field.dump();
                return false;
            }
            def.points.resize(field.size());
            for (size_t i = 0; i < field.size(); ++i) {
                if (!ReadPoint(field[i], i, def.points[i], error)) return false;
            }
        } else if (key == "closed") {
            if (!ReadBool(key, field, def.closed, error)) return false;
        } else if (key == "smooth") {
            if (!ReadBool(key, field, def.smooth, error)) return false;
        } else if (key == "samplesPerSegment") {
            // A value written as 16.0 is a floating-point number in JSON and is refused. The range
            // is checked as long long because narrowing first could bring a huge number into
            // range: 4294967297 would typically turn into 1 as an int.
            if (!field.is_number_integer() || field.get<long long>() < 1 ||
                field.get<long long>() > 256) {
                error =
                    "path field \"samplesPerSegment\": expected a whole number from 1 to "
                    "256, got " +
                    field.dump();
                return false;
            }
            def.samplesPerSegment = field.get<int>();
        } else if (key != "type") {  // "type" is the scene's tag for what the entry is
            error = "unknown path field \"" + key + "\"";
            return false;
        }
    }
    out = std::move(def);
    return true;
}

}  // namespace sudsy
