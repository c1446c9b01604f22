// Objects from creation to destruction: waking, enabling, copying, finding and destroying.
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/core/block_pool.h"
#include "platform/core/engine.h"
#include "platform/core/trace.h"

namespace sudsy {

// The engine owns the object and the caller gets a plain reference. While building, objects go to
// staged_ and don't count as being in the scene yet.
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

// Tells the components that their object was switched on or off. Waking is refused once the object
// is marked for destruction, but switching off still goes through.
void Engine::OnActiveChanged(Object& o, bool nowActive) {
    if (o.pendingDestroy_ && nowActive) return;
    // The count is fixed here because handlers may attach components, and those are woken by
    // OnComponentAttached instead.
    const size_t m = o.components().size();
    for (size_t k = 0; k < m; ++k) {
        // Holds its own pointer, so a handler that makes the component list grow can't pull this
        // one away.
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

// Runs Awake once in a component's life and counts it as waiting for Start. The flag is set first,
// so a call from inside Awake returns at once.
void Engine::Awaken(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    if (!c.started_) ++unstarted_;
    Guard(c, "Awake", [&] { c.Awake(); });
}

// enableNotified_ pairs the calls: OnEnable can't run twice without an OnDisable between, and
// OnDisable runs only after an OnEnable.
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

// Puts an object in the scene and wakes its components if it is active; in an inactive one they
// stay asleep.
void Engine::Wake(Object& o) {
    o.inScene_ = true;
    if (!o.activeInHierarchy()) return;
    OnActiveChanged(o, true);
}

// Copies src and its living descendants into scratch.made, parents before children, and notes each
// original with its copy. Nothing is registered or woken here, and references still point at the
// originals until Instantiate remaps them.
Object* Engine::CopyTree(const Object& src, Transform* parent, CopyScratch& scratch) {
    auto o = std::allocate_shared<Object>(block_pool::Allocator<Object>(), *this, src.name);
    o->tag = src.tag;
    o->layer = src.layer;
    o->activeSelf_ = src.activeSelf_;
    o->RefreshActiveInHierarchy();
    Transform& t = o->transform();
    if (parent != nullptr) t.SetParent(parent, false);
    t.localPosition_ = src.transform().localPosition_;
    t.localRotation_ = src.transform().localRotation_;
    t.localScale_ = src.transform().localScale_;
    t.MarkChanged();
    t.eulerHint_ = src.transform().eulerHint_;
    t.hasEulerHint_ = src.transform().hasEulerHint_;
    scratch.objects.emplace_back(&src, o.get());
    for (const auto& c : src.components()) {
        if (!c->alive()) continue;
        auto clone = c->Clone();
        clone->object_ = o.get();
        // The clone carries the original's flags. Left set, they would make Awaken and Enable
        // return at once, and the copy would never get its Awake or Start.
        clone->awoken_ = clone->started_ = clone->enableNotified_ = false;
        scratch.components.emplace_back(c.get(), clone.get());
        // Added to the list directly, without OnComponentAttached, so no handler runs before the
        // references are remapped.
        o->components_.push_back(std::move(clone));
    }
    Object* raw = o.get();
    scratch.made.push_back(std::move(o));
    for (Transform* child : src.transform().children())
        if (child->object().alive()) CopyTree(child->object(), &raw->transform(), scratch);
    return raw;
}

namespace {
// The copy of `original` if the copied tree holds it, else `original` (a reference outside).
template <class T>
T* CopyOf(const std::vector<std::pair<const T*, T*>>& sorted, T* original) {
    // A binary search, so the pairs must be sorted by original; Instantiate sorts both lists
    // before the first lookup.
    const auto it =
        std::lower_bound(sorted.begin(), sorted.end(), original,
                         [](const auto& pair, const T* key) { return pair.first < key; });
    return it != sorted.end() && it->first == original ? it->second : original;
}
}  // namespace

// Works in stages: copy the tree, redirect its references, register the objects, then wake them. A
// reference to something inside the original ends up at its copy, and one to something outside
// stays.
Object& Engine::Instantiate(const Object& original, Transform* parent) {
    auto loan = copyScratch_.Lend();
    CopyScratch& scratch = *loan;
    scratch.objects.clear();
    scratch.components.clear();
    scratch.made.clear();
    // The copy is made without a parent and attached afterwards, so placing an object under itself
    // can't make the walk over its children meet the new copy.
    Object* root = CopyTree(original, nullptr, scratch);
    if (parent != nullptr) root->transform().SetParent(parent, false);
    std::sort(scratch.objects.begin(), scratch.objects.end());
    std::sort(scratch.components.begin(), scratch.components.end());
    RefRemap remap{[&](Object* o) { return CopyOf(scratch.objects, o); },
                   [&](Component* c) { return CopyOf(scratch.components, c); }};
    for (auto& o : scratch.made)
        for (auto& c : o->components_)
            for (const auto& f : c->type().fields) f.remap(*c, remap);
    if (building_) {
        for (auto& o : scratch.made) staged_.push_back(o);
    } else {
        // All copies are registered before any is woken, so an Awake can already find the other
        // objects of its tree.
        for (auto& o : scratch.made) {
            o->inScene_ = true;
            objects_.push_back(o);
        }
        for (auto& o : scratch.made) Wake(*o);
    }
    // The copies belong to the scene now; the scratch keeps only its room.
    scratch.made.clear();
    return *root;
}

// Makes `count` copies that exist at the same time and then drops them, so the pool gets back
// enough blocks for that many at once. One copy made and dropped over and over would reuse the
// same blocks.
void Engine::KeepRoomForCopies(const Object& original, int count) {
    auto loan = copyScratch_.Lend();
    CopyScratch& scratch = *loan;
    scratch.made.clear();
    for (int i = 0; i < count; ++i) CopyTree(original, nullptr, scratch);
    // Never registered nor woken, they go straight back to the pool, children first.
    while (!scratch.made.empty()) scratch.made.pop_back();
    scratch.objects.clear();
    scratch.components.clear();
}

// Only queues the object, which lives on until FlushDestroyed at the end of the frame. Null or a
// dead object is ignored. Queuing twice does no harm, because DestroyNow returns for one that is
// already dead.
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
    // Marks the whole tree from its root, whichever object of it was passed, but only the objects
    // it has now.
    std::function<void(Transform&)> mark = [&](Transform& t) {
        t.object().persistent_ = true;
        for (Transform* c : t.children()) mark(*c);
    };
    mark(*root);
}

void Engine::DestroyNow(Component& c) {
    if (!c.alive()) return;
    // On an active object OnDisable comes before OnDestroy. A component that never awoke gets no
    // OnDestroy.
    if (c.object().activeInHierarchy()) Disable(c);
    if (c.awoken_) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    // It was counted in Awaken and will never start, so it must leave the count, or StartPending
    // would keep walking the scene for it.
    if (c.awoken_ && !c.started_) --unstarted_;
    c.alive_ = false;
}

void Engine::DestroyNow(Object& o) {
    if (!o.alive()) return;
    // Children first go down with their parent: those it has now, listed past the part of the
    // list its own parent is working through.
    const size_t from = dyingChildren_.size();
    const auto& children = o.transform().children();
    // Copied because each dying child detaches itself and so changes the parent's list. The nested
    // calls share one vector as a stack: with children A and B at 0 and 1, a child of A goes to 2
    // and is cut off again before B's turn.
    dyingChildren_.insert(dyingChildren_.end(), children.begin(), children.end());
    const size_t to = dyingChildren_.size();
    // Goes by index, since a nested call may grow the vector and move its storage.
    for (size_t k = from; k < to; ++k) DestroyNow(dyingChildren_[k]->object());
    dyingChildren_.resize(from);
    // The components it has now; one added by an OnDestroy stays.
    const size_t components = o.components().size();
    for (size_t k = 0; k < components; ++k) {
        const std::shared_ptr<Component> c = o.components()[k];
        DestroyNow(*c);
    }
    o.alive_ = false;
    // Detaches it from a parent that may live on, which would otherwise keep a child that is about
    // to be freed.
    o.transform().SetParent(nullptr, false);
}

// Carries out the queued destructions, then frees the dead. Handlers run first and memory is
// released last, so what they reach during the flush still exists.
void Engine::FlushDestroyed() {
    if (!pendingDestroy_.empty()) NoteSceneChange();
    for (auto& d : delayedDestroy_) {
        // Counts scaled time, so delays stand still while timeScale is 0. The frame of the call
        // counts too: a delay of 0.05 at 0.02 per frame leaves 0.03, then 0.01, and ends at the
        // third flush.
        d.remaining -= time.deltaTime;
        if (d.remaining <= 0) {
            if (auto t = d.target.lock()) pendingDestroy_.push_back(t);
            // An emptied target counts as expired, so the erase below drops it along with entries
            // whose target is already gone.
            d.target.reset();
        }
    }
    delayedDestroy_.erase(
        std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                       [](const DelayedDestroy& d) { return d.target.expired(); }),
        delayedDestroy_.end());
    // OnDestroy handlers may destroy more; loop until quiet.
    while (!pendingDestroy_.empty()) {
        // New requests from handlers land in the other vector, so the one being walked doesn't
        // change.
        flushing_.swap(pendingDestroy_);
        for (auto& w : flushing_) {
            auto t = w.lock();
            if (!t) continue;
            if (auto* o = dynamic_cast<Object*>(t.get()))
                DestroyNow(*o);
            else if (auto* c = dynamic_cast<Component*>(t.get()))
                DestroyNow(*c);
        }
        flushing_.clear();
    }
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->alive(); }),
        objects_.end());
    // Components destroyed on their own are removed from the objects that survive; those of dead
    // objects went with them.
    for (auto& o : objects_) {
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return !c->alive(); }),
                 cs.end());
    }
}

// A bare name matches an active object at any depth, and the first in the list wins. With a slash,
// "a/b/c" looks for a root named "a" and then "b/c" below it. If that root lacks the path or the
// object there is inactive, the search goes on to the next root of the same name.
Object* Engine::Find(const std::string& nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    // A view, not a copy: bots look objects up by name every frame.
    const std::string_view head = std::string_view(nameOrPath).substr(0, slash);
    for (const auto& o : objects_) {
        if (!o->alive() || !o->activeInHierarchy() || o->name != head) continue;
        if (slash == std::string::npos) return o.get();
        if (o->transform().parent() != nullptr) continue;  // paths start at a root
        if (Transform* t = o->transform().Find(std::string_view(nameOrPath).substr(slash + 1)))
            if (t->object().activeInHierarchy()) return &t->object();
    }
    return nullptr;
}

// Returns the first active match in list order, or null.
Object* Engine::FindWithTag(const std::string& tag) const {
    for (const auto& o : objects_)
        if (o->alive() && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

}  // namespace sudsy
