#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace sudsy {

namespace {
Engine* g_current = nullptr;
// The sequence being resumed, so that its awaitables can tell the scheduler what they wait for.
thread_local void* g_resuming = nullptr;
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

struct Engine::InvokeRecord {
    std::weak_ptr<RefTarget> target;
    Component* component;
    std::string op;
    float delay;
    float repeat;
    double elapsed = 0;
    bool done = false;
};

struct Engine::SequenceRecord {
    SequenceId id;
    std::weak_ptr<RefTarget> owner;
    Component* component;
    Sequence::Handle top;
    std::coroutine_handle<> resumeAt;  // the innermost suspended sequence
    enum class Wait { None, Seconds, Frame } wait = Wait::None;
    float seconds = 0;
    double elapsed = 0;
    long startFrame = 0;
    bool done = false;
};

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

// ---------------------------------------------------------------------------------------------
// The frame. Keep it reading like docs/frame.md.

void Engine::Frame(float frameSeconds) {
    RunPhase(Phase::Input);          // 1
    AdvanceTime(frameSeconds);       // 2
    RunPhysicsSteps();               // 3
    RunPhase(Phase::PointerEvents);  // 4
    StartAndUpdate();                // 5
    RunDueCalls();                   // 6
    RunPhase(Phase::Tweens);         // 7
    RunPhase(Phase::Animation);      // 8
    LateUpdate();                    // 9
    RunPhase(Phase::Constraints);
    RunPhase(Phase::Paint);  // 10
    RunPhase(Phase::Draw);   // 11
    EndOfFrame();            // 12
}

void Engine::AdvanceTime(float frameSeconds) {
    const float dt = std::clamp(frameSeconds, 0.0f, time.maximumDeltaTime);
    time.frameCount += 1;
    time.unscaledDeltaTime = dt;
    time.unscaledTime += dt;
    time.deltaTime = dt * time.timeScale;
    time.time += time.deltaTime;
    time.sceneTime += time.deltaTime;
}

void Engine::RunPhysicsSteps() {
    if (time.timeScale <= 0) return;
    fixedAccumulator_ += time.deltaTime;
    const float frameDelta = time.deltaTime;
    // Guards against float drift: 0.02 * k should give k steps.
    while (fixedAccumulator_ + 1e-6f >= time.fixedDeltaTime) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        StartPending();
        ForEachLiveComponent([&](Component& c) {
            if (c.started_) Guard(c, "FixedUpdate", [&] { c.FixedUpdate(); });
        });
        RunPhase(Phase::PhysicsStep);
        time.inFixedStep = false;
        time.deltaTime = frameDelta;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

// Start runs once, before a component's first physics step or frame handler.
void Engine::StartPending() {
    if (unstarted_ == 0) return;
    ForEachLiveComponent([&](Component& c) {
        if (!c.started_) {
            c.started_ = true;
            --unstarted_;
            Guard(c, "Start", [&] { c.Start(); });
        }
    });
}

void Engine::StartAndUpdate() {
    StartPending();
    ForEachLiveComponent([&](Component& c) {
        if (c.started_) Guard(c, "Update", [&] { c.Update(); });
    });
}

void Engine::LateUpdate() {
    ForEachLiveComponent([&](Component& c) {
        if (c.started_) Guard(c, "LateUpdate", [&] { c.LateUpdate(); });
    });
}

template <class F>
void Engine::ForEachLiveComponent(F&& f) {
    // Objects or components added while iterating wait for the next pass. Raw pointers are safe
    // here: nothing is freed before the end of the frame.
    const size_t n = objects_.size();
    for (size_t i = 0; i < n && i < objects_.size(); ++i) {
        Object* o = objects_[i].get();
        if (!o->alive() || !o->activeInHierarchy()) continue;
        const size_t m = o->components_.size();
        for (size_t k = 0; k < m && k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->alive() && c->enabled_ && c->awoken_ && o->activeInHierarchy()) f(*c);
        }
    }
}

void Engine::RunPhase(Phase phase) {
    // Handlers may add or remove handlers: run a snapshot.
    auto run = phaseSnapshot_.Lend();
    run->clear();
    for (const auto& h : handlers_)
        if (h->phase == phase) run->push_back(h);
    for (const auto& h : *run) h->fn();
    run->clear();  // let removed handlers go now
}

int Engine::AddPhaseHandler(Phase phase, int order, PhaseHandler handler) {
    const int id = nextHandlerId_++;
    auto rec =
        std::make_shared<const HandlerRecord>(HandlerRecord{id, phase, order, std::move(handler)});
    auto at = std::upper_bound(handlers_.begin(), handlers_.end(), rec,
                               [](const auto& a, const auto& b) { return a->order < b->order; });
    handlers_.insert(at, std::move(rec));
    return id;
}

void Engine::RemovePhaseHandler(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [id](const auto& h) { return h->id == id; }),
                    handlers_.end());
}

int Engine::AddSceneUnloadHandler(PhaseHandler handler) {
    unloadHandlers_.push_back(std::move(handler));
    return static_cast<int>(unloadHandlers_.size());
}

// ---------------------------------------------------------------------------------------------
// Delayed calls and sequences (phase 6).

void Engine::RunDueCalls() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeRecord& r = *invokes_[i];
        if (r.done) continue;
        if (r.target.expired() || !r.target.lock()->alive()) {
            r.done = true;
            continue;
        }
        r.elapsed += time.deltaTime;
        if (r.elapsed + kWaitEpsilon < r.delay) continue;
        Component* c = r.component;
        const std::string op = r.op;
        if (r.repeat > 0) {
            r.elapsed -= r.delay;
            r.delay = r.repeat;
        } else {
            r.done = true;
        }
        Call(*c, op);
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& r) { return r->done; }),
        invokes_.end());
    RunSequences();
}

void Engine::RunSequences() {
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord& r = *sequences_[i];
        if (r.done) continue;
        auto owner = r.owner.lock();
        // A sequence ends with its owner, and stops when the owner's object goes inactive.
        if (!owner || !owner->alive() || !r.component->object().activeInHierarchy()) {
            r.done = true;
            continue;
        }
        if (r.startFrame >= time.frameCount)
            continue;  // at most once per frame, never the frame it waited
        if (r.wait == SequenceRecord::Wait::Seconds) {
            r.elapsed += time.deltaTime;
            if (r.elapsed + kWaitEpsilon < r.seconds) continue;
        }
        Resume(r);
    }
    for (auto& r : sequences_)
        if (r->done && r->top) {
            r->top.destroy();
            r->top = {};
        }
    sequences_.erase(
        std::remove_if(sequences_.begin(), sequences_.end(), [](const auto& r) { return r->done; }),
        sequences_.end());
}

void Engine::Resume(SequenceRecord& r) {
    r.wait = SequenceRecord::Wait::None;
    void* previous = g_resuming;
    g_resuming = &r;
    auto h = r.resumeAt;
    Guard(*r.component, "sequence", [&] {
        h.resume();
        if (r.top.done() && r.top.promise().error) std::rethrow_exception(r.top.promise().error);
    });
    g_resuming = previous;
    if (r.top.done() || r.wait == SequenceRecord::Wait::None) r.done = true;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    auto* r = static_cast<Engine::SequenceRecord*>(g_resuming);
    if (r == nullptr) {
        Log("A sequence waited outside the engine's scheduler; it will not resume");
        return;
    }
    r->resumeAt = h;
    r->wait = Engine::SequenceRecord::Wait::Seconds;
    r->seconds = seconds;
    r->elapsed = 0;
    r->startFrame = Engine::Current().time.frameCount;
}

void WaitNextFrame::await_suspend(std::coroutine_handle<> h) const {
    auto* r = static_cast<Engine::SequenceRecord*>(g_resuming);
    if (r == nullptr) {
        Log("A sequence waited outside the engine's scheduler; it will not resume");
        return;
    }
    r->resumeAt = h;
    r->wait = Engine::SequenceRecord::Wait::Frame;
    r->startFrame = Engine::Current().time.frameCount;
}

SequenceId Engine::StartSequence(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return {};
    auto rec = std::make_unique<SequenceRecord>();
    rec->id = SequenceId{nextSequenceId_++};
    rec->owner = owner.weak_from_this();
    rec->component = &owner;
    rec->top = sequence.Release();
    rec->resumeAt = rec->top;
    rec->startFrame = time.frameCount;
    SequenceRecord& r = *rec;
    sequences_.push_back(std::move(rec));
    // A sequence runs at once up to its first wait.
    Resume(r);
    const SequenceId id = r.id;
    if (r.done) {
        r.top.destroy();
        r.top = {};
        sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                        [&](const auto& s) { return s.get() == &r; }),
                         sequences_.end());
    }
    return id;
}

void Engine::StopSequence(SequenceId id) {
    for (auto& r : sequences_)
        if (r->id.value == id.value) r->done = true;
}

void Engine::StopSequences(Component& owner) {
    for (auto& r : sequences_)
        if (r->component == &owner) r->done = true;
}

int Engine::RunningSequences(const Component& owner) const {
    int n = 0;
    for (const auto& r : sequences_)
        if (r->component == &owner && !r->done) ++n;
    return n;
}

bool Engine::Call(Component& target, const std::string& op, const OpArg& arg) {
    const Operation* o = target.type().Op(op);
    if (o == nullptr) {
        Log("Call failed: " + target.type().name + " on '" + target.name() +
            "' has no operation '" + op + "'");
        return false;
    }
    return Guard(target, op.c_str(), [&] { o->call(target, arg); });
}

void Engine::Invoke(Component& target, const std::string& op, float delay, float repeat) {
    if (target.type().Op(op) == nullptr) {
        Log("Invoke failed: " + target.type().name + " on '" + target.name() +
            "' has no operation '" + op + "'");
        return;
    }
    auto r = std::make_unique<InvokeRecord>();
    r->target = target.weak_from_this();
    r->component = &target;
    r->op = op;
    r->delay = delay;
    r->repeat = repeat;
    invokes_.push_back(std::move(r));
}

void Engine::CancelInvoke(Component& target, const std::string& op) {
    for (auto& r : invokes_)
        if (r->component == &target && (op.empty() || r->op == op)) r->done = true;
}

bool Engine::IsInvoking(const Component& target, const std::string& op) const {
    for (const auto& r : invokes_)
        if (!r->done && r->component == &target && (op.empty() || r->op == op)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Objects and lifecycle.

Object& Engine::CreateObject(const std::string& name, Transform* parent) {
    auto o = std::make_shared<Object>(*this, name);
    Object& ref = *o;
    if (parent != nullptr) o->transform().SetParent(parent, false);
    if (building_) {
        staged_.push_back(std::move(o));
    } else {
        o->inScene_ = true;
        objects_.push_back(std::move(o));
    }
    return ref;
}

void Engine::OnComponentAttached(Component& c) {
    if (c.object().activeInHierarchy()) {
        Awaken(c);
        if (c.enabled()) Enable(c);
    }
}

void Engine::OnActiveChanged(Object& o, bool nowActive) {
    if (o.pendingDestroy_ && nowActive) return;
    const size_t m = o.components().size();
    for (size_t k = 0; k < m; ++k) {
        auto c = o.components()[k];
        if (!c->alive()) continue;
        if (nowActive) {
            Awaken(*c);
            if (c->enabled()) Enable(*c);
        } else {
            Disable(*c);
        }
    }
}

void Engine::OnEnabledChanged(Component& c) {
    if (!c.object().inScene_ || !c.object().activeInHierarchy()) return;
    if (c.enabled()) {
        Awaken(c);
        Enable(c);
    } else {
        Disable(c);
    }
}

void Engine::Awaken(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    if (!c.started_) ++unstarted_;
    Guard(c, "Awake", [&] { c.Awake(); });
}

void Engine::Enable(Component& c) {
    if (c.enableNotified_ || !c.alive()) return;
    c.enableNotified_ = true;
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
}

void Engine::Disable(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::Wake(Object& o) {
    o.inScene_ = true;
    if (!o.activeInHierarchy()) return;
    OnActiveChanged(o, true);
}

Object& Engine::Instantiate(const Object& original, Transform* parent) {
    std::map<const Object*, Object*> objectMap;
    std::map<const Component*, Component*> componentMap;
    std::vector<std::shared_ptr<Object>> made;
    std::function<Object*(const Object&, Transform*)> copy = [&](const Object& src, Transform* p) {
        auto o = std::make_shared<Object>(*this, src.name);
        o->tag = src.tag;
        o->layer = src.layer;
        o->activeSelf_ = src.activeSelf_;
        o->RefreshActiveInHierarchy();
        Transform& t = o->transform();
        if (p != nullptr) t.SetParent(p, false);
        t.localPosition_ = src.transform().localPosition_;
        t.localRotation_ = src.transform().localRotation_;
        t.localScale_ = src.transform().localScale_;
        t.MarkChanged();
        t.eulerHint_ = src.transform().eulerHint_;
        t.hasEulerHint_ = src.transform().hasEulerHint_;
        objectMap[&src] = o.get();
        for (const auto& c : src.components()) {
            if (!c->alive()) continue;
            auto clone = c->Clone();
            clone->object_ = o.get();
            clone->awoken_ = clone->started_ = clone->enableNotified_ = false;
            componentMap[c.get()] = clone.get();
            o->components_.push_back(std::move(clone));
        }
        Object* raw = o.get();
        made.push_back(std::move(o));
        for (Transform* child : src.transform().children())
            if (child->object().alive()) copy(child->object(), &raw->transform());
        return raw;
    };
    Object* root = copy(original, nullptr);
    if (parent != nullptr) root->transform().SetParent(parent, false);
    RefRemap remap{[&](Object* o) {
                       auto it = objectMap.find(o);
                       return it == objectMap.end() ? o : it->second;
                   },
                   [&](Component* c) {
                       auto it = componentMap.find(c);
                       return it == componentMap.end() ? c : it->second;
                   }};
    for (auto& o : made)
        for (auto& c : o->components_)
            for (const auto& f : c->type().fields) f.remap(*c, remap);
    if (building_) {
        for (auto& o : made) staged_.push_back(o);
    } else {
        for (auto& o : made) {
            o->inScene_ = true;
            objects_.push_back(o);
        }
        for (auto& o : made) Wake(*o);
    }
    return *root;
}

void Engine::Destroy(Object* object, float delay) {
    if (object == nullptr || !object->alive()) return;
    if (delay > 0) {
        delayedDestroy_.push_back({object->weak_from_this(), delay});
        return;
    }
    object->pendingDestroy_ = true;
    pendingDestroy_.push_back(object->weak_from_this());
}

void Engine::Destroy(Component* component, float delay) {
    if (component == nullptr || !component->alive()) return;
    if (delay > 0) {
        delayedDestroy_.push_back({component->weak_from_this(), delay});
        return;
    }
    pendingDestroy_.push_back(component->weak_from_this());
}

void Engine::DontDestroyOnLoad(Object& object) {
    Transform* root = &object.transform();
    while (root->parent() != nullptr) root = root->parent();
    std::function<void(Transform&)> mark = [&](Transform& t) {
        t.object().persistent_ = true;
        for (Transform* c : t.children()) mark(*c);
    };
    mark(*root);
}

void Engine::DestroyNow(Component& c) {
    if (!c.alive()) return;
    if (c.object().activeInHierarchy()) Disable(c);
    if (c.awoken_) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    if (c.awoken_ && !c.started_) --unstarted_;
    c.alive_ = false;
}

void Engine::DestroyNow(Object& o) {
    if (!o.alive()) return;
    // Children first go down with their parent.
    const auto children = o.transform().children();
    for (Transform* child : children) DestroyNow(child->object());
    for (auto& c : std::vector<std::shared_ptr<Component>>(o.components())) DestroyNow(*c);
    o.alive_ = false;
    o.transform().SetParent(nullptr, false);
}

void Engine::FlushDestroyed() {
    if (!pendingDestroy_.empty()) NoteSceneChange();
    for (auto& d : delayedDestroy_) {
        d.remaining -= time.deltaTime;
        if (d.remaining <= 0) {
            if (auto t = d.target.lock()) pendingDestroy_.push_back(t);
            d.target.reset();
        }
    }
    delayedDestroy_.erase(
        std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                       [](const DelayedDestroy& d) { return d.target.expired(); }),
        delayedDestroy_.end());
    // OnDestroy handlers may destroy more; loop until quiet.
    while (!pendingDestroy_.empty()) {
        auto pending = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& w : pending) {
            auto t = w.lock();
            if (!t) continue;
            if (auto* o = dynamic_cast<Object*>(t.get()))
                DestroyNow(*o);
            else if (auto* c = dynamic_cast<Component*>(t.get()))
                DestroyNow(*c);
        }
    }
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->alive(); }),
        objects_.end());
    for (auto& o : objects_) {
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return !c->alive(); }),
                 cs.end());
    }
}

Object* Engine::Find(const std::string& nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    const std::string head = nameOrPath.substr(0, slash);
    for (const auto& o : objects_) {
        if (!o->alive() || !o->activeInHierarchy() || o->name != head) continue;
        if (slash == std::string::npos) return o.get();
        if (o->transform().parent() != nullptr) continue;  // paths start at a root
        if (Transform* t = o->transform().Find(nameOrPath.substr(slash + 1)))
            if (t->object().activeInHierarchy()) return &t->object();
    }
    return nullptr;
}

Object* Engine::FindWithTag(const std::string& tag) const {
    for (const auto& o : objects_)
        if (o->alive() && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes.

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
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

void Engine::LoadScene(const std::string& name) {
    if (name.empty() || !HasScene(name)) {
        Log(name.empty() ? std::string("Scene load refused: the scene name is empty")
                         : "Scene load refused: no scene named '" + name + "'");
        return;
    }
    pendingLoad_ = name;
    hasPendingLoad_ = true;
}

bool Engine::LoadSceneNow(const std::string& name) {
    if (name.empty() || !HasScene(name)) {
        Log(name.empty() ? std::string("Scene load refused: the scene name is empty")
                         : "Scene load refused: no scene named '" + name + "'");
        return false;
    }
    return PerformLoad(name);
}

bool Engine::PerformLoad(const std::string& name) {
    std::string error;
    building_ = true;
    staged_.clear();
    bool ok = false;
    try {
        ok = scenes_.at(name)(*this, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    building_ = false;
    if (!ok) {
        for (auto& o : staged_) o->alive_ = false;
        staged_.clear();
        Log("Scene '" + name + "' failed to load: " + (error.empty() ? "unknown error" : error));
        return false;
    }
    // Unload: everything not marked to survive goes, with its lifecycle.
    for (auto& o : objects_)
        if (!o->persistent_ && o->transform().parent() == nullptr) DestroyNow(*o);
    for (auto& o : objects_)
        if (!o->persistent_) DestroyNow(*o);
    FlushDestroyed();
    for (auto& r : invokes_)
        if (r->target.expired() || !r->target.lock()->alive()) r->done = true;
    for (auto& fn : unloadHandlers_) fn();
    sceneName_ = name;
    time.sceneTime = 0;
    // Each scene steps physics from the same phase, whatever came before it.
    fixedAccumulator_ = 0;
    auto incoming = std::move(staged_);
    staged_.clear();
    for (auto& o : incoming) {
        o->inScene_ = true;
        objects_.push_back(o);
    }
    trace::Emit("scene", {{"name", name}});
    for (auto& o : incoming)
        if (o->alive()) Wake(*o);
    return true;
}

void Engine::EndOfFrame() {
    RunPhase(Phase::EndOfFrame);
    FlushDestroyed();
    if (hasPendingLoad_) {
        hasPendingLoad_ = false;
        PerformLoad(pendingLoad_);
    }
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
