#pragma once
// Physics: colliders, rigid bodies, raycasts, trigger and contact events, and the pointer's
// events on colliders.
//
// - Colliders take their pose from their object's transform and their size from its world scale
//   (non-uniform scale stretches boxes and meshes; spheres take the largest axis, capsules the
//   largest of the two axes across them). A collider that is disabled, on an inactive object or
//   without a shape takes part in nothing.
// - A collider belongs to the rigid body on its object or on the nearest parent that has one,
//   and moves with it; otherwise it is static. Static and kinematic colliders follow their
//   transforms: every transform is synced into the world before each physics step and before
//   each query. Dynamic bodies write their pose back to their transform after each step; a
//   transform moved by code teleports its body. Mesh colliders are triangle meshes when static,
//   and convex hulls when they move with a body (or when `convex` is set).
// - Events: trigger pairs (either collider a trigger) need a rigid body, kinematic or dynamic, on
//   at least one side; collision pairs need a dynamic body on at least one side. Each pair is
//   reported once per step, in the order the colliders woke (scene order), to every enabled
//   PhysicsListener on both colliders' objects (and on the body's object, if a collider is a
//   child of it). A pair whose collider is disabled or destroyed ends without an exit event.
//   NOTE: a static mesh trigger notices what crosses its surface, not what sits wholly inside.
// - Layers: an object's layer is its colliders' layer; layer 2 is ignored by default queries.
//
// The world is a service of the engine (made on first use); its step runs in Phase::PhysicsStep
// and the pointer's collider events in Phase::PointerEvents, so there is nothing to wire.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/type.h"
#include "platform/render/camera.h"

namespace sudsy {

struct Mesh;
class Collider;
class Rigidbody;

namespace physics_detail {
class World;
struct ColliderSlot;
struct BodySlot;
}  // namespace physics_detail

inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
// Every layer but "Ignore Raycast".
inline constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline constexpr uint32_t LayerBit(int layer) {
    return 1u << layer;
}

// Whether a query sees trigger colliders; UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};  // unit, facing the ray's origin
    float distance = 0;
    Collider* collider = nullptr;
    Object* object = nullptr;        // the collider's own object
    Rigidbody* rigidbody = nullptr;  // the body the collider moves with, if any
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};        // unit, pointing from the other collider toward this one
    float separation = 0;  // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact as one side sees it; the fields name the other side.
struct Collision {
    Collider* collider = nullptr;
    Object* object = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 relativeVelocity{0};            // the other's velocity minus this one's
    std::vector<ContactPoint> contacts;  // empty on exit
};

// Behaviours that want physics events inherit this beside their ComponentOf base.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

// A collider's shape in its object's space, before scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0};
    Vec3 size{1};
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const Mesh> mesh;
    bool convex = false;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    bool isTrigger = false;

    // The body this collider moves with (on its object or the nearest parent), or nullptr.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape shape() const = 0;

    void Awake() override;
    // Its contacts are told to its object's components: their list takes its room at load.
    void PrepareWhileHidden() override;
    void OnDestroy() override;

private:
    friend class physics_detail::World;
    void Unregister();
    physics_detail::World* world_ = nullptr;
    physics_detail::ColliderSlot* slot_ = nullptr;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
    SUDSY_COMPONENT(BoxCollider)
public:
    Vec3 center{0};
    Vec3 size{1};
    ColliderShape shape() const override;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
    SUDSY_COMPONENT(SphereCollider)
public:
    Vec3 center{0};
    float radius = 0.5f;
    ColliderShape shape() const override;
};

class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
    SUDSY_COMPONENT(CapsuleCollider)
public:
    Vec3 center{0};
    float radius = 0.5f;
    float height = 2;   // full height, ends included
    int direction = 1;  // 0 x, 1 y, 2 z
    ColliderShape shape() const override;
};

class MeshCollider : public ComponentOf<MeshCollider, Collider> {
    SUDSY_COMPONENT(MeshCollider)
public:
    // Null: the object's own mesh, as the default mesh source gives it.
    std::shared_ptr<const Mesh> sharedMesh;
    bool convex = false;
    ColliderShape shape() const override;

    // Where a MeshCollider without a mesh of its own finds one (the renderer module sets this).
    using MeshSource = std::function<std::shared_ptr<const Mesh>(const Object&)>;
    static void SetDefaultMeshSource(MeshSource source);
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Rigidbody::constraints bits.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

class Rigidbody : public ComponentOf<Rigidbody> {
    SUDSY_COMPONENT(Rigidbody)
public:
    Rigidbody() = default;
    // Copies the settings, not the motion.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0;  // linear damping per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform or MovePosition; pushes dynamic bodies
    int constraints = kFreezeNone;

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vec3 w);
    Vec3 position() const;
    Quat rotation() const;

    // Moves the body there in the next physics step; its transform follows after that step.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    // Forces act in the next step; kinematic bodies ignore them.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    void Awake() override;
    // Its contacts are told to its object's components: their list takes its room at load.
    void PrepareWhileHidden() override;
    void OnDestroy() override;

private:
    friend class physics_detail::World;
    void Unregister();
    physics_detail::World* world_ = nullptr;
    physics_detail::BodySlot* slot_ = nullptr;

    // Requests kept for the next step, and the motion while no simulated body exists.
    std::optional<Vec3> movePosition_;
    std::optional<Quat> moveRotation_;
    Vec3 force_{0}, torque_{0};
    Vec3 deltaVelocity_{0}, deltaAngularVelocity_{0}, torqueImpulse_{0};
    Vec3 velocity_{0}, angularVelocity_{0};
    bool velocitySet_ = false, angularVelocitySet_ = false;
};

// Queries and settings of the current engine's physics world.
class Physics {
public:
    // The nearest hit along the ray within maxDistance, on the layers in layerMask.
    static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction,
                                             float maxDistance = kInfinity,
                                             uint32_t layerMask = kDefaultRaycastLayers,
                                             QueryTriggers triggers = QueryTriggers::UseGlobal);
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                             uint32_t layerMask = kDefaultRaycastLayers,
                                             QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every hit along the ray, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction,
                                              float maxDistance = kInfinity,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The same into `hits` (emptied first): a caller that keeps the list queries every frame
    // without allocating.
    static void RaycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                           float maxDistance = kInfinity,
                           uint32_t layerMask = kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);

    static Vec3 gravity();
    static void SetGravity(Vec3 g);
    // Whether queries see triggers by default (true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
};

void RegisterPhysicsTypes(TypeRegistry& registry);

// Lets this engine's particle systems collide with the physics world's colliders (the render
// module that simulates particles cannot see physics).
void UsePhysicsForParticles(Engine& engine);

}  // namespace sudsy
