#pragma once
// Files of one run that must not be the same file: the trace is opened for writing first, so it
// would empty the save or the script before they are read.
#include <optional>
#include <string>

namespace sudsy {

// A message naming the clash, or nullopt. `prefs` is the save the run will use.
std::optional<std::string> CheckRunFiles(const std::string& trace, const std::string& prefs,
                                         const std::string& script);

}  // namespace sudsy
