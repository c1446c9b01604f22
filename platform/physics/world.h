#pragma once
// Internal: the Bullet world behind the physics module. Bullet types stay inside this folder.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/pointer_events.h"
#include "platform/physics/shapes.h"

namespace sudsy::physics_detail {

// How a collision object moves; also its collision filter group.
enum class Motion { Static, Kinematic, Dynamic };

struct Pose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

struct BodySlot;

struct ColliderSlot {
    Collider* collider = nullptr;
    uint64_t seq = 0;  // creation order: the order events are reported in

    // What the last sync found.
    bool active = false;
    BodySlot* owner = nullptr;

    // The built shape and what it was built from.
    BuiltShape built;
    ColliderShape builtFrom;
    Vec3 builtScale{0};
    bool builtConvex = false;
    bool everBuilt = false;
    bool shapeChanged = false;  // rebuilt by this sync

    // Its own collision object: static colliders, and triggers (which never join a compound).
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    Motion objectMotion = Motion::Static;
    bool objectTrigger = false;
    Pose objectPose;

    // Colliders that wake while a level plays (objects shown late) register then: kept storage.
    static void* operator new(size_t bytes) { return block_pool::Take(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { block_pool::Give(p, bytes); }
};

struct BodySlot {
    Rigidbody* body = nullptr;
    bool active = false;
    Motion motion = Motion::Dynamic;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btDefaultMotionState> motionState;
    std::unique_ptr<btRigidBody> rb;
    bool inWorld = false;
    float builtMass = -1;
    std::vector<ColliderSlot*> members;  // compound children, in order
    std::vector<ColliderSlot*> wanted;   // what this sync found should be its children
    std::vector<Pose> memberPoses;       // relative to the body
    bool rebuild = true;

    std::optional<Pose> written;  // the pose last written to the transform (dynamic bodies)
};

// A touching pair of colliders, seen from the one created first (a).
struct PairKey {
    uint64_t a = 0, b = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct RawContact {
    Vec3 onA{0}, onB{0};
    Vec3 normalOnB{0};  // from b toward a
    float distance = 0;
};

struct PairRecord {
    PairKey key;
    bool trigger = false;
    uint32_t firstContact = 0, contactCount = 0;  // in the list's contacts
};

// The touching pairs of one step in key order, their contacts side by side; kept from step to
// step so that reporting allocates nothing once the lists have grown.
struct PairList {
    std::vector<PairRecord> pairs;
    std::vector<RawContact> contacts;
    void clear() {
        pairs.clear();
        contacts.clear();
    }
};

class World {
public:
    explicit World(Engine& engine);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    // Room to tell every component of this object of a contact.
    void KeepListenerRoom(const Object& object);
    void Unregister(Rigidbody& body);

    // Brings the Bullet world up to date with the scene. A sync for a step also applies the
    // bodies' requests (moves, forces).
    void Sync(bool forStep);
    void Step(float dt);

    // Fills `out` with the hits nearest first (only the nearest unless `all`); reuses its own
    // scratch, so a query allocates nothing once the buffers have grown.
    void CastRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                 QueryTriggers triggers, bool all, std::vector<RaycastHit>& out);

    // The nearest-hit queries' list, kept between calls.
    Reusable<std::vector<RaycastHit>> rayNearest;

    // What Bullet reports along a ray before filtering.
    struct RayCandidate {
        const btCollisionObject* object;
        int child;
        float fraction;
        Vec3 normal;
    };

    Rigidbody* BodyOf(const ColliderSlot& slot) const;
    btRigidBody* SimulatedBody(const Rigidbody& body) const;
    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;

private:
    static constexpr size_t kRayHitsKept = 32;
    static constexpr size_t kBodyCollidersKept = 32;
    // Room for a scene's colliders and bodies, so that ones waking late grow no list.
    static constexpr size_t kSlotsKept = 256;
    static constexpr size_t kPairsKept = 512;
    static constexpr size_t kContactsPerPair = 4;
    std::vector<RayCandidate> rayCandidates_;
    std::vector<std::pair<uint64_t, RaycastHit>> rayFound_;  // by collider sequence number
    void SyncBody(BodySlot& b, bool forStep);
    void SyncCollider(ColliderSlot& c, std::vector<BuiltShape>& retired);
    void SyncOwnObject(ColliderSlot& c);
    void RebuildCompound(BodySlot& b);
    void UpdateMembers(BodySlot& b);
    void AddBodyToWorld(BodySlot& b);
    void RemoveBodyFromWorld(BodySlot& b);
    void RemoveOwnObject(ColliderSlot& c);
    void ApplyRequests(BodySlot& b);
    void WriteBack();
    BodySlot* FindOwner(const Collider& collider) const;
    ColliderSlot* Resolve(const btCollisionObject* object, int childIndex) const;

    // Events (events.cpp).
    void CollectPairs(PairList& out);
    void DeliverEvents();
    void DeliverPair(const PairRecord& record, const PairList& list, int phase);
    template <class Call>
    void Notify(ColliderSlot& self, const char* handler, const Call& call);

    Engine& engine_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<ColliderSlot>> colliders_;  // creation order
    std::vector<std::unique_ptr<BodySlot>> bodies_;
    std::map<uint64_t, ColliderSlot*, std::less<>,
             block_pool::Allocator<std::pair<const uint64_t, ColliderSlot*>>>
        bySeq_;
    uint64_t nextSeq_ = 1;
    PairList pairs_;     // touching after the last step
    PairList previous_;  // the step before, while its pairs are compared
    struct Touch {
        PairKey key;
        uint32_t order;  // keeps a pair's contacts in the order Bullet gave them
        bool trigger;
        RawContact contact;
    };
    std::vector<Touch> touches_;
    Reusable<std::vector<std::shared_ptr<Component>>> listeners_;
    Reusable<Collision> collisionA_, collisionB_;
    std::vector<BuiltShape> retiredShapes_;  // Sync's, kept between syncs
    std::vector<Pose> poses_;                // SyncBody's
    bool stepping_ = false;
    uint64_t syncedAt_ = ~uint64_t{0};  // scene change count at the last query sync

    PointerEvents pointer_;
    int stepHandler_ = 0;
    int pointerHandler_ = 0;
};

// The current engine's world (made on first use).
World& CurrentWorld();

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
inline Pose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

}  // namespace sudsy::physics_detail
