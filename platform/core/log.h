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

// Told each log line as it is written, while alive, without a copy of it: a bot waiting for a
// line reads them this way rather than through the trace's events.
class LogWatch {
public:
    explicit LogWatch(std::function<void(std::string_view line)> watcher);
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

private:
    friend void Log(std::string_view);
    std::function<void(std::string_view)> watcher_;
    LogWatch* previous_;
};

}  // namespace sudsy
