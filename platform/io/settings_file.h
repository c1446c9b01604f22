#pragma once
// Settings files of the game (JSON with comments). A missing or broken file is logged once and
// the built-in defaults are used, so the game always starts.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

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
    std::ifstream in(path);
    if (!in) {
        Log(module + ": no settings file " + path + "; using " + defaultsName);
        return defaults;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        T value = parse(nlohmann::json::parse(text.str(), nullptr, true, true));
        fromFile = true;
        return value;
    } catch (const nlohmann::json::parse_error& e) {
        error = path + ": not valid JSON: " + e.what();
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double, or a wrong type the parse function did not check.
        error = path + ": " + e.what();
    } catch (const std::runtime_error& e) {
        error = path + ": " + e.what();
    }
    Log(module + ": " + error + "; using " + defaultsName);
    return defaults;
}

}  // namespace sudsy
