#pragma once
// The game's log: every line also reaches the trace as a "log" event.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sudsy {

// Writes one log line (to stderr unless muted, to the trace, and to any capture).
void Log(std::string_view text);

// Keeps stderr quiet (headless runs with a trace, tests).
void SetLogToStderr(bool on);

// Collects log lines while alive; tests read them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view needle) const;
    int Count(std::string_view needle) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log(std::string_view);
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace sudsy
