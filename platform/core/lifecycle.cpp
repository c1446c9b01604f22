// Objects from creation to destruction: waking, enabling, copying, finding and destroying.
#include <algorithm>
#include <functional>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/trace.h"

namespace sudsy {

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

}  // namespace sudsy
