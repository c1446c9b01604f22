#pragma once
// Where the game's data (scenes/, settings/, fonts/) lives, for an installed program and for one
// in its build tree alike.
#include <string>
#include <vector>

namespace sudsy {

struct Options;

// The places that may hold the data, in the order they are tried; empty ones are skipped.
struct DataDirPlaces {
    std::string option;       // --data: when given, the only place
    std::string environment;  // $SUDSY_DATA: likewise, when there is no --data
    std::string executableDir;
    std::string installedFromExecutable;  // installed: this path from the executable's folder
    std::string buildDir;                 // a program inside this folder was built from ...
    std::string sourceDir;                // ... this source tree, which holds its data
};

struct DataDirLookup {
    std::string dir;    // empty when no place holds the data
    std::string from;   // what chose it: "--data", "SUDSY_DATA", "installed", "source tree"
    std::string error;  // when none does: the places looked in
    explicit operator bool() const { return !dir.empty(); }
};

// The first place that holds a scenes/ folder.
DataDirLookup FindDataDir(const DataDirPlaces& places);
// The places of this program: --data, $SUDSY_DATA, the program's own folder and its build.
DataDirPlaces DataDirPlacesFor(const Options& options);
DataDirLookup FindDataDir(const Options& options);

}  // namespace sudsy
