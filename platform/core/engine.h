#pragma once
// The engine: owns the objects, runs the frame, loads scenes by name, and schedules delayed
// calls and timed sequences. One engine is current at a time (the game's singletons and the
// subsystems reach it through Engine::Current()).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/phases.h"
#include "platform/core/random.h"
#include "platform/core/reusable.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"
#include "platform/core/type.h"

namespace sudsy {

// Builds a scene: stage objects with Engine::CreateObject and return true, or fill `error` and
// return false (nothing staged is kept and the current scene keeps running).
using SceneBuilder = std::function<bool(Engine&, std::string& error)>;

struct SequenceId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game talks to (the most recently made one that is still alive).
    static Engine& Current();
    static bool HasCurrent();

    // One frame of `frameSeconds` unscaled time (capped at time.maximumDeltaTime).
    void Frame(float frameSeconds);

    Time time;
    Random random;

    // --- objects
    // A new active root object (or child of `parent`). During a scene build it is staged;
    // otherwise its components wake as they are added.
    Object& CreateObject(const std::string& name, Transform* parent = nullptr);
    // A copy of `original` and its children, with references inside the copy remapped onto it.
    Object& Instantiate(const Object& original, Transform* parent = nullptr);
    // Makes `count` copies of `original` and drops them unseen, so that the storage of as many
    // copies made while playing is already kept (call it while a level loads).
    void KeepRoomForCopies(const Object& original, int count);
    // Destroys at the end of this frame, or `delay` seconds of scaled time later.
    void Destroy(Object* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    // Marks a root object (and its children) to survive scene loads.
    void DontDestroyOnLoad(Object& object);

    // The first active object with this name (or path "a/b/c"), or nullptr.
    Object* Find(const std::string& nameOrPath) const;
    Object* FindWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& o : objects_)
            if (o->alive() && o->activeInHierarchy())
                for (const auto& c : o->components())
                    if (c->alive() && c->enabled())
                        if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (o->alive() && o->activeInHierarchy())
                for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    // Every live object, in creation order.
    const std::vector<std::shared_ptr<Object>>& objects() const { return objects_; }

    // --- scenes
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    std::vector<std::string> SceneNames() const;
    // Loads at the end of the frame. An unknown or empty name logs an error and changes nothing.
    void LoadScene(const std::string& name);
    // Loads now (outside a frame: at start-up and in tests). Returns false on failure.
    bool LoadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool building() const { return building_; }

    // --- calls by name and sequences
    // Calls an operation of the component's type table now. Logs and returns false if unknown.
    bool Call(Component& target, const std::string& op, const OpArg& arg = {});
    // A call by name after `delay` seconds of scaled time (and every `repeat` seconds after, if
    // repeat > 0).
    void Invoke(Component& target, const std::string& op, float delay, float repeat = 0);
    void CancelInvoke(Component& target, const std::string& op = "");
    bool IsInvoking(const Component& target, const std::string& op = "") const;
    // Starts a sequence owned by `owner`: it runs now to its first wait and ends with its owner.
    SequenceId StartSequence(Component& owner, Sequence sequence);
    void StopSequence(SequenceId id);
    void StopSequences(Component& owner);
    int RunningSequences(const Component& owner) const;

    // --- subsystems
    // One instance of a subsystem per engine, made on first use as T(Engine&) and destroyed with
    // the engine (after the objects). Physics worlds, tween runners and the like live here.
    template <class T>
    T& Service() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end()) return *static_cast<T*>(it->second.get());
        auto owned =
            std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
        T& ref = *static_cast<T*>(owned.get());
        services_.emplace(std::type_index(typeid(T)), std::move(owned));
        serviceOrder_.push_back(std::type_index(typeid(T)));
        return ref;
    }
    template <class T>
    T* FindService() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    using PhaseHandler = std::function<void()>;
    // Handlers of one phase run by ascending `order` (ties: the one added first).
    int AddPhaseHandler(Phase phase, int order, PhaseHandler handler);
    void RemovePhaseHandler(int id);
    // Called after a scene has been unloaded and before the next one is built.
    int AddSceneUnloadHandler(PhaseHandler handler);

    // Runs a component handler, turning a missing reference into one log line naming behaviour,
    // field and object; returns false if the handler stopped.
    template <class F>
    bool Guard(Component& c, const char* handler, F&& f) {
        try {
            f();
            return true;
        } catch (const MissingReference& e) {
            ReportMissing(c, handler, e.field());
        } catch (const std::exception& e) {
            ReportError(c, handler, e.what());
        }
        return false;
    }

    // Lifecycle hooks for Object and Component.
    void OnComponentAttached(Component& c);
    void OnActiveChanged(Object& o, bool nowActive);
    void OnEnabledChanged(Component& c);

private:
    struct InvokeRecord;
    struct SequenceRecord;
    struct HandlerRecord {
        int id;
        Phase phase;
        int order;
        PhaseHandler fn;
    };

    void RunPhase(Phase phase);
    void AdvanceTime(float frameSeconds);
    void RunPhysicsSteps();
    void StartPending();
    void StartAndUpdate();
    void RunDueCalls();
    void RunSequences();
    void LateUpdate();
    void EndOfFrame();

    // What one Instantiate copies, kept from call to call; a copy's Awake that instantiates
    // borrows its own.
    struct CopyScratch {
        std::vector<std::pair<const Object*, Object*>> objects;
        std::vector<std::pair<const Component*, Component*>> components;
        std::vector<std::shared_ptr<Object>> made;
    };
    Object* CopyTree(const Object& src, Transform* parent, CopyScratch& scratch);
    void Wake(Object& o);
    void Awaken(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void DestroyNow(Object& o);
    void DestroyNow(Component& c);
    void FlushDestroyed();
    bool Loadable(const std::string& name) const;
    bool PerformLoad(const std::string& name);
    void DropCallsOfDestroyed();
    void Resume(SequenceRecord& r);
    void ReportMissing(Component& c, const char* handler, const std::string& field);
    void ReportError(Component& c, const char* handler, const std::string& what);
    template <class F>
    void ForEachLiveComponent(F&& f);

    std::vector<std::shared_ptr<Object>> objects_;
    std::vector<std::shared_ptr<Object>> staged_;
    std::vector<std::weak_ptr<RefTarget>> pendingDestroy_;
    // Kept from flush to flush, so that destroying while playing allocates nothing.
    std::vector<std::weak_ptr<RefTarget>> flushing_;
    std::vector<Transform*> dyingChildren_;
    Reusable<CopyScratch> copyScratch_;
    struct DelayedDestroy {
        std::weak_ptr<RefTarget> target;
        float remaining;
    };
    std::vector<DelayedDestroy> delayedDestroy_;
    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingLoad_;
    bool hasPendingLoad_ = false;
    bool building_ = false;
    static constexpr size_t kScheduleRoom = 64;
    std::vector<std::unique_ptr<InvokeRecord>> invokes_;
    std::vector<std::unique_ptr<SequenceRecord>> sequences_;
    uint64_t nextSequenceId_ = 1;
    // Shared so a phase's snapshot keeps a handler alive that removes itself while it runs.
    std::vector<std::shared_ptr<const HandlerRecord>> handlers_;
    Reusable<std::vector<std::shared_ptr<const HandlerRecord>>> phaseSnapshot_;
    std::vector<PhaseHandler> unloadHandlers_;
    int nextHandlerId_ = 1;
    std::set<std::string> reported_;
    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::type_index> serviceOrder_;
    float fixedAccumulator_ = 0;
    // Awoken components that have not started: lets the start pass be skipped when zero.
    long unstarted_ = 0;

    friend struct WaitSeconds;
    friend struct WaitNextFrame;
};

// Shorthands for the game's code.
inline Engine& engine() {
    return Engine::Current();
}
inline Time& GameTime() {
    return Engine::Current().time;
}

}  // namespace sudsy
