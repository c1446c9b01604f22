/*
 * Ties collider components to the physics world and describes them to it. A collider registers
 * when it wakes and unregisters when it is destroyed, with world_ telling whether it is
 * registered. shape() builds a fresh description from the current fields, and its kind tells which
 * of the other values were filled in. The type tables at the end name the fields a scene can set.
 */
#include <utility>

#include "platform/physics/world.h"

namespace sudsy {

namespace {
// One source shared by all mesh colliders. Keeping it in a function means it is constructed on
// first use, whatever the order in which other statics are set up.
MeshCollider::MeshSource& DefaultMeshSource() {
    static MeshCollider::MeshSource source;
    return source;
}
}  // namespace

// A copy is a new collider: it registers when its own object wakes.
Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}

Collider::~Collider() {
    Unregister();
}

void Collider::Awake() {
    // The test on world_ keeps a collider that is already registered from registering again.
    if (world_ == nullptr) engine().Service<physics_detail::World>().Register(*this);
}

void Collider::PrepareWhileHidden() {
    // Unlike Awake, this copes with there being no world: the lookup may give null, and then
    // nothing is prepared.
    if (auto* world = engine().FindService<physics_detail::World>())
        world->KeepListenerRoom(object());
}

void Collider::OnDestroy() {
    Unregister();
}

void Collider::Unregister() {
    // Both OnDestroy and the destructor come through here, and a collider that never woke has no
    // world to leave.
    if (world_ != nullptr) world_->Unregister(*this);
}

// Starts at the collider's own object and climbs, so the nearest usable body wins. A disabled body
// does not end the search: with one on the parent and an active one on the grandparent, the
// grandparent's is returned.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t != nullptr; t = t->parent())
        if (Rigidbody* r = t->object().GetComponent<Rigidbody>();
            r != nullptr && r->isActiveAndEnabled())
            return r;
    return nullptr;
}

// The values are the component's own fields; the object's transform is not applied here.
ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = sharedMesh;
    // An assigned mesh wins. Otherwise the source, if one is set, is asked anew on each call, and
    // the mesh can still be null when neither provides one.
    if (!s.mesh && DefaultMeshSource()) s.mesh = DefaultMeshSource()(object());
    s.convex = convex;
    return s;
}

void MeshCollider::SetDefaultMeshSource(MeshSource source) {
    DefaultMeshSource() = std::move(source);
    NoteSceneChange();  // colliders built from the old source must be rebuilt
}

// Inherited fields need their type spelled out for the table.
const TypeInfo& BoxCollider::Type() {
    // isTrigger is declared in Collider, so &BoxCollider::isTrigger is a pointer to a member of
    // Collider, which does not match the builder's own class when the type is deduced.
    static const TypeInfo t = TypeBuilder<BoxCollider>("BoxCollider")
                                  .Field<bool>("isTrigger", &BoxCollider::isTrigger)
                                  .Field("center", &BoxCollider::center)
                                  .Field("size", &BoxCollider::size)
                                  .Build();
    return t;
}

const TypeInfo& SphereCollider::Type() {
    static const TypeInfo t = TypeBuilder<SphereCollider>("SphereCollider")
                                  .Field<bool>("isTrigger", &SphereCollider::isTrigger)
                                  .Field("center", &SphereCollider::center)
                                  .Field("radius", &SphereCollider::radius)
                                  .Build();
    return t;
}

const TypeInfo& CapsuleCollider::Type() {
    static const TypeInfo t = TypeBuilder<CapsuleCollider>("CapsuleCollider")
                                  .Field<bool>("isTrigger", &CapsuleCollider::isTrigger)
                                  .Field("center", &CapsuleCollider::center)
                                  .Field("radius", &CapsuleCollider::radius)
                                  .Field("height", &CapsuleCollider::height)
                                  .Field("direction", &CapsuleCollider::direction)
                                  .Build();
    return t;
}

const TypeInfo& MeshCollider::Type() {
    // sharedMesh has no entry, so a collider set up from these fields alone takes its mesh from
    // the default source.
    static const TypeInfo t = TypeBuilder<MeshCollider>("MeshCollider")
                                  .Field<bool>("isTrigger", &MeshCollider::isTrigger)
                                  .Field("convex", &MeshCollider::convex)
                                  .Build();
    return t;
}

const TypeInfo& Rigidbody::Type() {
    static const TypeInfo t = TypeBuilder<Rigidbody>("Rigidbody")
                                  .Field("mass", &Rigidbody::mass)
                                  .Field("drag", &Rigidbody::drag)
                                  .Field("angularDrag", &Rigidbody::angularDrag)
                                  .Field("useGravity", &Rigidbody::useGravity)
                                  .Field("isKinematic", &Rigidbody::isKinematic)
                                  .Field("constraints", &Rigidbody::constraints)
                                  .Build();
    return t;
}

void RegisterPhysicsTypes(TypeRegistry& registry) {
    // Type() builds its table on the first call and returns the same one afterwards, so the
    // reference passed here stays valid.
    registry.Add(BoxCollider::Type());
    registry.Add(SphereCollider::Type());
    registry.Add(CapsuleCollider::Type());
    registry.Add(MeshCollider::Type());
    registry.Add(Rigidbody::Type());
}

}  // namespace sudsy
