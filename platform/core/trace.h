#pragma once
// The run's trace: JSON lines, one event each, stamped with frame and times.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sudsy::trace {

struct Stamp {
    long frame = 0;
    double time = 0;        // unscaled seconds since the run began
    double sceneTime = 0;   // scaled seconds since the current scene loaded
};

// The engine supplies the clock; without one, events are stamped with zeros.
void SetClock(std::function<Stamp()> clock);

// Sends every event to this file (JSON lines); an empty path closes it. Returns false if it
// cannot be opened.
bool OpenFile(const std::string& path);
void Close();

// Emits {"frame", "time", "scene_time", "event", ...fields}.
void Emit(const std::string& event, nlohmann::json fields = nlohmann::json::object());

// Listeners see each event as it is emitted (bots and tests read the trace this way).
using Listener = std::function<void(const nlohmann::json&)>;
int AddListener(Listener listener);
void RemoveListener(int id);

// Collects events while alive.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    const std::vector<nlohmann::json>& events() const { return events_; }
    std::vector<nlohmann::json> Of(const std::string& event) const;

private:
    int id_;
    std::vector<nlohmann::json> events_;
};

}  // namespace sudsy::trace
