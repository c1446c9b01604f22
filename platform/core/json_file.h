#pragma once
// Reading the game's own files (scenes, prefabs, settings, scripts, saves). They come from a
// player's disk or a command line, so one size cap and one nesting limit hold for all of them,
// checked before anything reads the document recursively.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sudsy {

// Far beyond any real file of the game; a bigger one is garbage and is not read whole.
inline constexpr std::size_t kMaxGameFileBytes = 16u << 20;
// Lists and objects inside each other; the real files nest fewer than 20 deep.
inline constexpr int kMaxJsonNesting = 128;

struct FileRead {
    std::string bytes;
    int error = 0;        // errno of a failed open or read; 0 for the file's own problems
    std::string problem;  // "" when the bytes were read
    bool ok() const { return problem.empty(); }
};

// Reads a whole regular file of at most `maxBytes`. Folders, devices and pipes are refused
// without blocking on them.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes = kMaxGameFileBytes);

struct JsonParse {
    nlohmann::json value;
    std::string problem;  // "not valid JSON: ..." or the nesting limit; "" when parsed
    bool ok() const { return problem.empty(); }
};

// Parses JSON (with comments when asked) and refuses nesting deeper than kMaxJsonNesting.
JsonParse ParseJsonText(std::string_view text, bool comments);

// The "N bytes" of a size in messages: "16 MB" for the cap.
std::string ByteSizeText(std::size_t bytes);

}  // namespace sudsy
