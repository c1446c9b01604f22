/*
 * Delivers named events by two routes: notices hear only that an event happened, while the file
 * and the listeners get a JSON object stamped from the clock. Emit tells the notices first, then
 * sends the object if the file or a listener would read it. Both kinds of subscriber draw ids from
 * one counter, so one removal call serves both. The state is shared by the whole process without a
 * lock, so use it from one thread at a time.
 */
#include "platform/core/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace sudsy::trace {

namespace {
std::function<Stamp()> g_clock;
std::FILE* g_file = nullptr;
std::string g_path;
std::string g_writeError;
struct Entry {
    Listener listener;
    Interest wants;
};
std::map<int, Entry> g_listeners;
struct NoticeEntry {
    std::string event;
    Notice notice;
};
std::map<int, NoticeEntry> g_notices;
// The ids of the notices being told: a notice may add or remove notices. Given room as they are
// added, so telling them allocates nothing.
std::vector<int> g_telling;
int g_nextId = 1;

// The first failure is kept; the file is dropped so that the rest of the run does not try again.
void Fail(int error) {
    if (g_writeError.empty())
        g_writeError =
            "the trace file '" + g_path + "' could not be written: " + std::strerror(error);
}

}  // namespace

void SetClock(std::function<Stamp()> clock) {
    g_clock = std::move(clock);
}

bool OpenFile(const std::string& path) {
    // Closing comes first, while g_path still names the old file for a failure message; the error
    // is then cleared so that the new file starts with none.
    Close();
    g_writeError.clear();
    g_path = path;
    if (path.empty()) return true;
    g_file = std::fopen(path.c_str(), "w");
    return g_file != nullptr;
}

void Close() {
    if (g_file != nullptr && std::fclose(g_file) != 0) Fail(errno);
    g_file = nullptr;
}

const std::string& WriteError() {
    return g_writeError;
}

bool FieldsRead(std::string_view event) {
    if (g_file != nullptr) return true;
    for (const auto& [id, entry] : g_listeners)
        if (!entry.wants || entry.wants(event)) return true;
    return false;
}

bool Wanted(std::string_view event) {
    if (FieldsRead(event)) return true;
    for (const auto& [id, entry] : g_notices)
        if (entry.event == event) return true;
    return false;
}

void Notify(std::string_view event) {
    if (g_notices.empty()) return;
    g_telling.clear();
    for (const auto& [id, entry] : g_notices)
        if (entry.event == event) g_telling.push_back(id);
    for (size_t n = 0; n < g_telling.size(); ++n) {
        // Looked up again by id, because a notice told earlier in this loop may have removed this
        // one.
        const auto it = g_notices.find(g_telling[n]);
        if (it != g_notices.end()) it->second.notice();
    }
}

void Emit(const std::string& event, nlohmann::json fields) {
    Notify(event);
    if (FieldsRead(event)) Send(event, std::move(fields));
}

void Send(const std::string& event, nlohmann::json fields) {
    const Stamp s = g_clock ? g_clock() : Stamp{};
    nlohmann::json e = {
        {"frame", s.frame}, {"time", s.time}, {"scene_time", s.sceneTime}, {"event", event}};
    // Fields go in after the stamp, so one named "time" or "frame" replaces the stamped value.
    for (auto& [k, v] : fields.items()) e[k] = std::move(v);
    if (g_file != nullptr) {
        // Invalid UTF-8 is replaced where dump would otherwise throw, and an indent of -1 keeps
        // the event on one line.
        const std::string line = e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Flushed at each event, so that the file is complete up to the last one if the run dies.
        if (std::fprintf(g_file, "%s\n", line.c_str()) < 0 || std::fflush(g_file) != 0) {
            // errno is read before fclose, which may change it.
            Fail(errno);
            std::fclose(g_file);
            g_file = nullptr;
        }
    }
    // A listener may add or remove listeners; iterate over a snapshot.
    const auto snapshot = g_listeners;
    // Because of the snapshot, a listener removed during this loop still gets the event and one
    // added during it does not.
    for (const auto& [id, entry] : snapshot)
        if (!entry.wants || entry.wants(event)) entry.listener(e);
}

int AddListener(Listener listener, Interest wants) {
    const int id = g_nextId++;
    g_listeners[id] = {std::move(listener), std::move(wants)};
    return id;
}

int AddNotice(std::string event, Notice notice) {
    const int id = g_nextId++;
    g_notices[id] = {std::move(event), std::move(notice)};
    g_telling.reserve(g_notices.size());
    return id;
}

void RemoveListener(int id) {
    // An id lives in one of the two maps; erasing it from the other does nothing.
    g_listeners.erase(id);
    g_notices.erase(id);
}

Recorder::Recorder()
    : id_(AddListener([this](const nlohmann::json& e) { events_.push_back(e); })) {}
Recorder::~Recorder() {
    RemoveListener(id_);
}

std::vector<nlohmann::json> Recorder::Of(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events_)
        if (e["event"] == event) out.push_back(e);
    return out;
}

}  // namespace sudsy::trace
