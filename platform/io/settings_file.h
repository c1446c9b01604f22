#pragma once
// Settings files of the game (JSON with comments). A missing or broken file is logged once and
// the built-in defaults are used, so the game always starts.
#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/core/json_file.h"
#include "platform/core/log.h"

namespace sudsy {

// `parse` turns the JSON into a T and throws std::runtime_error naming the bad field.
// On return `error` holds "<path>: <what is wrong>" (empty when fine) and `fromFile` whether the
// file's values are used.
template <class T, class ParseFn>
T LoadSettingsFile(const std::string& path, const std::string& module,
                   const std::string& defaultsName, T defaults, ParseFn parse, std::string& error,
                   bool& fromFile) {
    error.clear();
    fromFile = false;
    const FileRead file = ReadRegularFile(path);
    if (file.error == ENOENT) {
        Log(module + ": no settings file " + path + "; using " + defaultsName);
        return defaults;
    }
    const JsonParse parsed =
        file.ok() ? ParseJsonText(file.bytes, /*comments=*/true) : JsonParse{nullptr, ""};
    if (!file.ok())
        error = path + ": cannot be read: " + file.problem;
    else if (!parsed.ok())
        error = path + ": " + parsed.problem;
    if (!error.empty()) {
        Log(module + ": " + error + "; using " + defaultsName);
        return defaults;
    }
    try {
        T value = parse(parsed.value);
        fromFile = true;
        return value;
    } catch (const nlohmann::json::exception& e) {
        // A wrong type the parse function did not check.
        error = path + ": " + e.what();
    } catch (const std::runtime_error& e) {
        error = path + ": " + e.what();
    }
    Log(module + ": " + error + "; using " + defaultsName);
    return defaults;
}

}  // namespace sudsy
