#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/current.h"
#include "platform/core/engine_schedule.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace sudsy {

namespace {
// Live engines, oldest first: the newest is current, and one going out of turn leaves the rest.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> live;
    return live;
}

void StampTraceWith(Engine* e) {
    if (e == nullptr) {
        trace::SetClock(nullptr);
        return;
    }
    trace::SetClock([e] {
        return trace::Stamp{e->time.frameCount, e->time.unscaledTime, e->time.sceneTime};
    });
}
}  // namespace

Engine::Engine() {
    // Lists a level grows while it plays start with room, so its first delayed calls,
    // sequences and destroys grow nothing.
    invokes_.reserve(kScheduleRoom);
    sequences_.reserve(kScheduleRoom);
    pendingDestroy_.reserve(kScheduleRoom);
    flushing_.reserve(kScheduleRoom);
    delayedDestroy_.reserve(kScheduleRoom);
    LiveEngines().push_back(this);
    StampTraceWith(this);
}

Engine::~Engine() {
    for (auto& r : sequences_)
        if (r->top) r->top.destroy();
    sequences_.clear();
    // Tear down without lifecycle calls: the run is over.
    for (auto& o : objects_) o->alive_ = false;
    objects_.clear();
    staged_.clear();
    // Services go last, newest first, as they may refer to older ones.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
    auto& live = LiveEngines();
    const bool wasCurrent = !live.empty() && live.back() == this;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (wasCurrent) StampTraceWith(live.empty() ? nullptr : live.back());
}

Engine& Engine::Current() {
    if (!HasCurrent()) throw MissingService("engine", "make an Engine; it is current while alive");
    return *LiveEngines().back();
}

bool Engine::HasCurrent() {
    return !LiveEngines().empty();
}

void Engine::ReportMissing(Component& c, const char* handler, const std::string& field) {
    const std::string line = "MissingReference: " + c.type().name + "." + field + " on '" +
                             c.name() + "' is not set or was destroyed (" + handler + " stopped)";
    if (reported_.insert(line).second) Log(line);
}

void Engine::ReportError(Component& c, const char* handler, const std::string& what) {
    const std::string line =
        "Error in " + c.type().name + "." + handler + " on '" + c.name() + "': " + what;
    if (reported_.insert(line).second) Log(line);
}

}  // namespace sudsy
