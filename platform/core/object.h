#pragma once
// Scene objects, their transforms and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace sudsy {

class Object;
class Component;
class Engine;
struct TypeInfo;

// Counts every change to the scene's objects (moves, activation, components enabled, added or
// destroyed); a subsystem that mirrors the scene skips its refresh while it stays the same.
uint64_t SceneChangeCount();
void NoteSceneChange();

class Transform {
public:
    explicit Transform(Object& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        MarkChanged();
    }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    // Read back in [0, 360); the angles last set are kept when they still describe the rotation.
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        MarkChanged();
    }

    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
    // World scale, ignoring any shear from rotated parents.
    Vec3 lossyScale() const;

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 TransformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    Vec3 forward() const { return Forward(rotation()); }
    Vec3 up() const { return Up(rotation()); }
    Vec3 right() const { return Right(rotation()); }
    void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
    void Translate(Vec3 delta, bool worldSpace = false);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = {0, 1, 0});

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const block_pool::KeptVector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    // A child by name, or by a path of names separated by '/'; nullptr if absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    // Set whenever this transform or one of its parents moves, turns or scales; only the game
    // clears it ("has it changed since I last looked").
    bool hasChanged = true;

private:
    friend class Engine;
    void MarkChanged();
    Object* owner_;
    Transform* parent_ = nullptr;
    block_pool::KeptVector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Vec3 eulerHint_{0};
    bool hasEulerHint_ = false;
};

// The base of everything attached to an object: behaviours, colliders, renderers, brushes.
// The engine calls the lifecycle hooks; the default does nothing.
class Component : public RefTarget {
public:
    Component() = default;
    Component(const Component& other) : RefTarget(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Object& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    virtual const TypeInfo& type() const = 0;
    virtual std::shared_ptr<Component> Clone() const = 0;

    // Lifecycle, in the order the engine calls it.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Once its scene has loaded, for a component whose object is not active then: what its
    // first showing would cost a frame (building a layer, say) may be done here instead.
    virtual void PrepareWhileHidden() {}

    // Pointer pressed on this object's collider, each frame of that drag, released.
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}

private:
    friend class Engine;
    friend class Object;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable delivered without a matching OnDisable
};

class Object : public RefTarget {
public:
    Object(Engine& engine, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    // Kept up to date as flags and parents change, so asking costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool persistent() const { return persistent_; }

    // Components in the order they were added.
    const block_pool::KeptVector<std::shared_ptr<Component>>& components() const {
        return components_;
    }
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    void Attach(std::shared_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The first live component of type T that `pred` accepts; allocates nothing (hot paths).
    template <class T, class Pred>
    T* FindComponent(Pred&& pred) const {
        for (const auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && pred(*t)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->object().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.children())
            child->object().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t != nullptr; t = t->parent())
            if (T* c = t->object().GetComponent<T>()) return c;
        return nullptr;
    }
    Component* GetComponentByType(const std::string& typeName, int index = 0) const;

private:
    friend class Engine;
    friend class Transform;
    void PropagateActive(bool wasActive);
    // Recomputes the cached flag of this object and, where it changed, of everything below.
    void RefreshActiveInHierarchy();

    Engine* engine_;
    Transform transform_;
    block_pool::KeptVector<std::shared_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool pendingDestroy_ = false;
    bool inScene_ = false;  // lifecycle runs only once the object is registered with the engine
};

// A component of the game with the usual per-frame handlers; also the marker the engine uses to
// list "behaviours" in logs.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> Clone() const override {
        // From kept blocks: levels copy and destroy templates while they play.
        return std::allocate_shared<Derived>(block_pool::Allocator<Derived>(),
                                             static_cast<const Derived&>(*this));
    }
    const TypeInfo& type() const override { return Derived::Type(); }
};

}  // namespace sudsy
