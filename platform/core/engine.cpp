#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine_schedule.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace sudsy {

namespace {
Engine* g_current = nullptr;
}  // namespace

Engine::Engine() : previous_(g_current) {
    g_current = this;
    trace::SetClock([this] {
        return trace::Stamp{time.frameCount, time.unscaledTime, time.sceneTime};
    });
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
    if (g_current == this) {
        g_current = previous_;
        if (g_current != nullptr) {
            Engine* e = g_current;
            trace::SetClock([e] {
                return trace::Stamp{e->time.frameCount, e->time.unscaledTime, e->time.sceneTime};
            });
        } else {
            trace::SetClock(nullptr);
        }
    }
}

Engine& Engine::Current() {
    assert(g_current != nullptr && "no engine");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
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
