// Scenes by name: staged builds, the unload of what does not survive, and the swap.
#include "platform/core/block_pool.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace sudsy {

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    scenes_[name] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) const {
    return scenes_.count(name) > 0;
}

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> out;
    for (const auto& [n, b] : scenes_) out.push_back(n);
    return out;
}

int Engine::AddSceneUnloadHandler(PhaseHandler handler) {
    unloadHandlers_.push_back(std::move(handler));
    // The result is the handler's position counted from one: the first handler added gets 1.
    return static_cast<int>(unloadHandlers_.size());
}

bool Engine::Loadable(const std::string& name) const {
    if (name.empty()) {
        Log("Scene load refused: the scene name is empty");
        return false;
    }
    if (!HasScene(name)) {
        Log("Scene load refused: no scene named '" + name + "'");
        return false;
    }
    return true;
}

void Engine::LoadScene(const std::string& name) {
    if (!Loadable(name)) return;
    // Only the request is noted here, so the running scene is untouched; a second request made
    // before the load replaces the first.
    pendingLoad_ = name;
    hasPendingLoad_ = true;
}

bool Engine::LoadSceneNow(const std::string& name) {
    return Loadable(name) && PerformLoad(name);
}

bool Engine::PerformLoad(const std::string& name) {
    std::string error;
    building_ = true;
    staged_.clear();
    bool ok = false;
    try {
        // The current scene is still whole at this point, so a builder that returns false or
        // throws costs only the staged objects.
        ok = scenes_.at(name)(*this, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    building_ = false;
    if (!ok) {
        // Marked dead before release, so that a Ref to a staged object reads as null even if
        // something still shares ownership of it.
        for (auto& o : staged_) o->alive_ = false;
        staged_.clear();
        Log("Scene '" + name + "' failed to load: " + (error.empty() ? "unknown error" : error));
        return false;
    }
    // Unload: everything not marked to survive goes, with its lifecycle.
    for (auto& o : objects_)
        if (!o->persistent_ && o->transform().parent() == nullptr) DestroyNow(*o);
    // The first pass took only objects without a parent. This one takes those left that are not
    // persistent themselves, such as a child hanging under a persistent parent.
    for (auto& o : objects_)
        if (!o->persistent_) DestroyNow(*o);
    FlushDestroyed();
    DropCallsOfDestroyed();
    // Handlers run once the old objects are gone but before sceneName_ changes, so they still see
    // the name of the scene being left.
    for (auto& fn : unloadHandlers_) fn();
    sceneName_ = name;
    time.sceneTime = 0;
    // Each scene steps physics from the same phase, whatever came before it.
    fixedAccumulator_ = 0;
    // The whole batch joins objects_ before any of it wakes, so code run by the first Wake already
    // finds the last object in the scene. Each later step checks alive() again, because waking one
    // object may destroy another.
    auto incoming = std::move(staged_);
    staged_.clear();
    for (auto& o : incoming) {
        o->inScene_ = true;
        objects_.push_back(o);
    }
    trace::Emit("scene", {{"name", name}});
    for (auto& o : incoming)
        if (o->alive()) Wake(*o);
    for (auto& o : incoming)
        if (o->alive() && !o->activeInHierarchy())
            for (size_t k = 0; k < o->components().size(); ++k) {
                // The index and the shared pointer guard against the call itself: it may add
                // components, which would upset an iterator, or drop this one while it is running.
                const std::shared_ptr<Component> c = o->components()[k];
                if (c->alive()) Guard(*c, "PrepareWhileHidden", [&] { c->PrepareWhileHidden(); });
            }
    block_pool::KeepSpare();
    return true;
}

}  // namespace sudsy
