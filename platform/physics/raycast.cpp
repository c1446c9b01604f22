// Ray queries, and the Physics facade over the current engine's world.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/world.h"

namespace sudsy::physics_detail {

namespace {
// Every hit Bullet finds along the segment; filtering happens afterwards, per collider.
struct AllHits : btCollisionWorld::RayResultCallback {
    explicit AllHits(std::vector<World::RayCandidate>& into) : hits(into) { hits.clear(); }
    std::vector<World::RayCandidate>& hits;

    // Our filter groups keep static colliders from pairing; rays see every group.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits.push_back({o, child, r.m_hitFraction, FromBt(n)});
        return m_closestHitFraction;  // keep looking: a nearer hit may be filtered out
    }
};

// The part of [0, length] of the ray inside the box, or false if the ray misses it.
bool ClipToBox(Vec3 origin, Vec3 dir, Vec3 lo, Vec3 hi, float& length) {
    float t0 = 0, t1 = length;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(dir[i]) < 1e-12f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - origin[i]) / dir[i], b = (hi[i] - origin[i]) / dir[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    length = t1;
    return true;
}
}  // namespace

void World::CastRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                    QueryTriggers triggers, bool all, std::vector<RaycastHit>& out) {
    out.clear();
    const float len2 = glm::dot(direction, direction);
    if (!(len2 > 0) || !(maxDistance > 0) || !std::isfinite(len2)) return;
    // Many rays a frame (particles) must not each rebuild the world: sync only when the scene
    // changed since the last sync. NOTE: a collider's size or trigger flag changed by code with
    // nothing else moving is seen at the next step, not by a query before it.
    if (!stepping_ && syncedAt_ != SceneChangeCount()) {
        Sync(false);
        syncedAt_ = SceneChangeCount();
    }
    const Vec3 dir = direction / std::sqrt(len2);
    // An unlimited ray ends where the scene does, which keeps Bullet's hit fractions precise.
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    float length = maxDistance;
    if (!std::isfinite(length)) length = 1e7f;
    if (!ClipToBox(origin, dir, FromBt(lo) - Vec3(1), FromBt(hi) + Vec3(1), length)) return;
    if (length <= 0) return;

    AllHits cb(rayCandidates_);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                 btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);

    const bool hitTriggers = triggers == QueryTriggers::Collide ||
                             (triggers == QueryTriggers::UseGlobal && queriesHitTriggers);
    std::vector<std::pair<uint64_t, RaycastHit>>& found = rayFound_;
    found.clear();
    for (const auto& h : cb.hits) {
        ColliderSlot* c = Resolve(h.object, h.child);
        if (c == nullptr || !c->active) continue;
        if (c->collider->isTrigger && !hitTriggers) continue;
        const int layer = c->collider->object().layer;
        if (layer < 0 || layer > 31 || (layerMask & LayerBit(layer)) == 0) continue;
        // A ray that starts inside a shape does not see it.
        if (h.fraction <= 0) continue;
        RaycastHit hit;
        hit.distance = h.fraction * length;
        if (hit.distance > maxDistance) continue;
        hit.point = origin + dir * hit.distance;
        const float nl = glm::length(h.normal);
        hit.normal = nl > 0 ? h.normal / nl : -dir;
        hit.collider = c->collider;
        hit.object = &c->collider->object();
        hit.rigidbody = BodyOf(*c);
        // One hit per collider: its nearest.
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const auto& f) { return f.first == c->seq; });
        if (same == found.end())
            found.push_back({c->seq, hit});
        else if (hit.distance < same->second.distance)
            same->second = hit;
    }
    // One entry per collider, so distance then sequence is a total order; a plain sort (unlike
    // a stable one) needs no buffer.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return x.second.distance != y.second.distance ? x.second.distance < y.second.distance
                                                      : x.first < y.first;
    });
    for (auto& f : found) {
        out.push_back(f.second);
        if (!all) break;
    }
}

}  // namespace sudsy::physics_detail

namespace sudsy {

using physics_detail::CurrentWorld;

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           uint32_t layerMask, QueryTriggers triggers) {
    physics_detail::World& world = CurrentWorld();
    auto nearest = world.rayNearest.Lend();
    world.CastRay(origin, direction, maxDistance, layerMask, triggers, false, *nearest);
    if (nearest->empty()) return std::nullopt;
    return nearest->front();
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask,
                                           QueryTriggers triggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
    return hits;
}

void Physics::RaycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                         float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    CurrentWorld().CastRay(origin, direction, maxDistance, layerMask, triggers, true, hits);
}

Vec3 Physics::gravity() {
    return CurrentWorld().gravity;
}
void Physics::SetGravity(Vec3 g) {
    CurrentWorld().gravity = g;
}
bool Physics::queriesHitTriggers() {
    return CurrentWorld().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool on) {
    CurrentWorld().queriesHitTriggers = on;
}

}  // namespace sudsy
