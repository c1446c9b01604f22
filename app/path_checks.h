#pragma once
// Files of one run that must not be the same file: the trace and the recording are written, so
// either would empty the save or the script before they are read, or each other.
#include <optional>
#include <string>

namespace sudsy {

struct RunFiles {
    std::string trace, record;  // written; empty when not
    std::string prefs;          // the save the run will use
    std::string script;
};

// A message naming the clash, or nullopt.
std::optional<std::string> CheckRunFiles(const RunFiles& files);

}  // namespace sudsy
