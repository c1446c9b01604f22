#pragma once
// The run's trace: JSON lines, one event each, stamped with frame and times.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sudsy::trace {

struct Stamp {
    long frame = 0;
    double time = 0;       // unscaled seconds since the run began
    double sceneTime = 0;  // scaled seconds since the current scene loaded
};

// The engine supplies the clock; without one, events are stamped with zeros.
void SetClock(std::function<Stamp()> clock);

// Sends every event to this file (JSON lines); an empty path closes it. Returns false if it
// cannot be opened.
bool OpenFile(const std::string& path);
void Close();
// Why the trace file lost lines ("" while every line was written): the first failed write or
// close since OpenFile. The file is then closed and the run should fail.
const std::string& WriteError();

// Emits {"frame", "time", "scene_time", "event", ...fields} to the file and the listeners that
// want it, and tells the notices of this event.
void Emit(const std::string& event, nlohmann::json fields = nlohmann::json::object());
// As above, with the fields built only when the file or a listener reads them: an event that only
// notices follow costs no allocation.
template <class BuildFields,
          class = std::enable_if_t<std::is_invocable_r_v<nlohmann::json, BuildFields&>>>
void Emit(const std::string& event, BuildFields&& fields);

// Listeners see each event they want as it is emitted (bots and tests read the trace this way).
using Listener = std::function<void(const nlohmann::json&)>;
using Interest = std::function<bool(std::string_view event)>;  // none: every event
int AddListener(Listener listener, Interest wants = {});
// A notice is told that an event of its name happened, without its fields.
using Notice = std::function<void()>;
int AddNotice(std::string event, Notice notice);
// Removes a listener or a notice.
void RemoveListener(int id);

// Whether an event of this name reaches the file, a listener or a notice. Code that emits every
// frame asks first, so that building the fields costs nothing when nobody hears the event.
bool Wanted(std::string_view event);
// Whether the file or a listener reads the fields of such an event (notices do not).
bool FieldsRead(std::string_view event);

void Notify(std::string_view event);
void Send(const std::string& event, nlohmann::json fields);

template <class BuildFields, class>
void Emit(const std::string& event, BuildFields&& fields) {
    Notify(event);
    if (FieldsRead(event)) Send(event, fields());
}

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
