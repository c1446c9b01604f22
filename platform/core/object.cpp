/*
 * Implements the transform tree, component attachment and the activity state of scene objects.
 * Transforms store local values only; world values are worked out by walking the parents on
 * request, and world setters convert back to local ones. Changes feed a global counter that
 * observers can compare. Activity is cached per object instead, so a change of flag or parent
 * first refreshes the cached subtree and then notifies the engine.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/type.h"

namespace sudsy {

// --- Transform

namespace {
uint64_t g_sceneChanges = 0;
}

uint64_t SceneChangeCount() {
    return g_sceneChanges;
}
void NoteSceneChange() {
    ++g_sceneChanges;
}

// Descendants are marked too because their world pose depends on this one. Each visited transform
// adds one to the counter, so the count shows that something changed, not how many edits were
// made.
void Transform::MarkChanged() {
    ++g_sceneChanges;
    hasChanged = true;
    for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    // The stored angles no longer describe this rotation, so reads must derive them from the
    // quaternion.
    hasEulerHint_ = false;
    MarkChanged();
}

Vec3 Transform::localEulerAngles() const {
    // The hint preserves the angles as set: a pitch of 100 reads back as 100, whereas the
    // quaternion alone would give pitch 80 with yaw and roll 180.
    if (hasEulerHint_)
        return {WrapAngle(eulerHint_.x), WrapAngle(eulerHint_.y), WrapAngle(eulerHint_.z)};
    return QuatToEuler(localRotation_);
}

void Transform::SetLocalEulerAngles(Vec3 degrees) {
    localRotation_ = EulerToQuat(degrees);
    eulerHint_ = degrees;
    hasEulerHint_ = true;
    MarkChanged();
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorld() const {
    Mat4 m = localMatrix();
    // Each ancestor multiplies on the left, so a point goes through the local matrix first and the
    // root's last.
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    if (parent_ == nullptr) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ == nullptr ? p : parent_->InverseTransformPoint(p));
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) q = p->localRotation_ * q;
    return glm::normalize(q);
}

void Transform::SetRotation(Quat q) {
    // World rotation is parent * local, so the parent's inverse goes on the left to recover the
    // local part.
    SetLocalRotation(parent_ == nullptr ? q : glm::inverse(parent_->rotation()) * q);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::Rotate(Vec3 eulerDegrees, bool worldSpace) {
    const Quat r = EulerToQuat(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(r * rotation());
    else
        SetLocalRotation(localRotation_ * r);
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 f = target - position();
    // A target at the current position gives no direction, so the rotation is left alone rather
    // than normalising a zero vector.
    if (glm::dot(f, f) < 1e-12f) return;
    const Vec3 z = glm::normalize(f);
    Vec3 x = glm::cross(worldUp, z);
    // Looking straight along worldUp makes the cross product vanish; with the default up, the x
    // axis supplies a usable sideways vector instead.
    if (glm::dot(x, x) < 1e-12f) x = glm::cross(Vec3(1, 0, 0), z);
    x = glm::normalize(x);
    const Vec3 y = glm::cross(z, x);
    SetRotation(glm::quat_cast(glm::mat3(x, y, z)));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose must be captured before parent_ changes, since these getters walk the current
    // parent chain.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_ != nullptr) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    const bool wasActive = owner_->activeInHierarchy();
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const Vec3 ps = parent_ != nullptr ? parent_->lossyScale() : Vec3(1);
        // Divides out the new parent's scale per axis: world scale 2 under a parent of 4 becomes
        // 0.5 locally. A zero parent axis can't be divided out, so the world value is stored as it
        // is. The write bypasses SetLocalScale; MarkChanged below covers it.
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    owner_->RefreshActiveInHierarchy();
    MarkChanged();
    // Notification comes after the links, pose and cached flags are settled, so engine callbacks
    // see the final state.
    if (wasActive != owner_->activeInHierarchy()) owner_->PropagateActive(wasActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) return 0;
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Transform* Transform::Find(std::string_view path) const {
    // Without a slash, substr takes the whole path as the head. For "arm/hand", an "arm" lacking a
    // "hand" doesn't end the search; later siblings of the same name are tried too.
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (!c->owner_->alive() || c->owner_->name != head) continue;
        if (slash == std::string::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// --- Component

Transform& Component::transform() const {
    return object_->transform();
}
Engine& Component::engine() const {
    return object_->engine();
}
const std::string& Component::name() const {
    return object_->name;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    NoteSceneChange();
    // A component not yet attached has no engine to tell; only its flag is stored.
    if (object_ != nullptr) object_->engine().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && alive() && object_ != nullptr && object_->activeInHierarchy();
}

// --- Object

Object::Object(Engine& engine, std::string objectName)
    : name(std::move(objectName)), engine_(&engine), transform_(*this) {}

Object::~Object() = default;

void Object::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    const bool now = activeSelf_ && (parent == nullptr || parent->object().activeInHierarchy_);
    // Descendants depend on this object only through the cached flag, so if it is unchanged the
    // subtree needs no visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (Transform* c : transform_.children()) c->object().RefreshActiveInHierarchy();
}

void Object::SetActive(bool on) {
    if (activeSelf_ == on) return;
    NoteSceneChange();
    const bool was = activeInHierarchy();
    activeSelf_ = on;
    RefreshActiveInHierarchy();
    // Under an inactive parent the effective state stays false, so only the object's own flag
    // changes and the engine isn't told.
    if (was != activeInHierarchy()) PropagateActive(was);
}

void Object::PropagateActive(bool wasActive) {
    // Children whose own flag is off stay inactive either way.
    if (!inScene_) return;
    // wasActive is the state before the change, so its negation is the new one. The parent is
    // reported before its children.
    engine_->OnActiveChanged(*this, !wasActive);
    for (Transform* c : transform_.children())
        if (c->object().activeSelf_) c->object().PropagateActive(wasActive);
}

void Object::Attach(std::shared_ptr<Component> component) {
    NoteSceneChange();
    // The owner is set before the engine is told, so the component can already reach its object
    // during that call.
    component->object_ = this;
    components_.push_back(component);
    if (inScene_) engine_->OnComponentAttached(*component);
}

Component* Object::GetComponentByType(const std::string& typeName, int index) const {
    for (const auto& c : components_)
        if (c->alive() && c->type().name == typeName && index-- == 0) return c.get();
    return nullptr;
}

}  // namespace sudsy
