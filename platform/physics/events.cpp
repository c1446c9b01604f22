// Trigger and contact events: the touching pairs of a step, compared with the step before.
#include <functional>

#include "platform/physics/world.h"

namespace sudsy::physics_detail {

namespace {
// Solid contacts count from a hair's breadth apart, so that resting bodies do not flicker in
// and out; triggers count only on overlap (their points are fresh every step).
constexpr float kTouching = 0.01f;

enum EventPhase { kEnter, kStay, kExit };

bool Dynamic(const ColliderSlot& c) {
    return c.owner != nullptr && c.owner->motion == Motion::Dynamic;
}

Vec3 VelocityOf(Rigidbody* body) {
    return body != nullptr ? body->velocity() : Vec3(0);
}
}  // namespace

std::map<PairKey, PairRecord> World::CollectPairs() const {
    std::map<PairKey, PairRecord> out;
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > kTouching) continue;
            ColliderSlot* c0 = Resolve(m->getBody0(), p.m_index0);
            ColliderSlot* c1 = Resolve(m->getBody1(), p.m_index1);
            if (c0 == nullptr || c1 == nullptr || c0 == c1 || !c0->active || !c1->active) continue;
            if (c0->owner != nullptr && c0->owner == c1->owner) continue;  // one body's parts
            const bool trigger = c0->collider->isTrigger || c1->collider->isTrigger;
            if (trigger && p.getDistance() > 0) continue;
            if (trigger ? (c0->owner == nullptr && c1->owner == nullptr)
                        : (!Dynamic(*c0) && !Dynamic(*c1)))
                continue;
            RawContact rc{FromBt(p.getPositionWorldOnA()), FromBt(p.getPositionWorldOnB()),
                          FromBt(p.m_normalWorldOnB), p.getDistance()};
            if (c0->seq > c1->seq) {
                std::swap(rc.onA, rc.onB);
                rc.normalOnB = -rc.normalOnB;
                std::swap(c0, c1);
            }
            PairRecord& r = out[PairKey{c0->seq, c1->seq}];
            r.trigger = trigger;
            r.contacts.push_back(rc);
        }
    }
    return out;
}

void World::DeliverEvents(const std::map<PairKey, PairRecord>& now) {
    const std::map<PairKey, PairRecord> before = std::move(pairs_);
    pairs_ = now;
    // Walk both in key order, so that every step reports its pairs in creation order.
    auto n = now.begin();
    auto b = before.begin();
    while (n != now.end() || b != before.end()) {
        if (b == before.end() || (n != now.end() && n->first < b->first)) {
            DeliverPair(n->first, n->second, kEnter);
            ++n;
        } else if (n == now.end() || b->first < n->first) {
            DeliverPair(b->first, b->second, kExit);
            ++b;
        } else {
            if (n->second.trigger == b->second.trigger) {
                DeliverPair(n->first, n->second, kStay);
            } else {
                DeliverPair(b->first, b->second, kExit);
                DeliverPair(n->first, n->second, kEnter);
            }
            ++n;
            ++b;
        }
    }
}

void World::DeliverPair(const PairKey& key, const PairRecord& record, int phase) {
    auto ia = bySeq_.find(key.a), ib = bySeq_.find(key.b);
    if (ia == bySeq_.end() || ib == bySeq_.end()) return;  // destroyed: no exit
    ColliderSlot& a = *ia->second;
    ColliderSlot& b = *ib->second;
    if (phase == kExit && (!a.active || !b.active)) return;  // switched off: no exit

    // Each side's listeners: on the collider's object, and on its body's object.
    auto notify = [&](ColliderSlot& self, const char* handler,
                      const std::function<void(PhysicsListener&)>& call) {
        Object* targets[2] = {&self.collider->object(), nullptr};
        if (Rigidbody* body = BodyOf(self); body != nullptr && &body->object() != targets[0])
            targets[1] = &body->object();
        for (Object* target : targets) {
            if (target == nullptr) continue;
            const auto components = target->components();
            for (const auto& c : components) {
                auto* listener = dynamic_cast<PhysicsListener*>(c.get());
                if (listener == nullptr || !c->isActiveAndEnabled()) continue;
                engine_.Guard(*c, handler, [&] { call(*listener); });
            }
        }
    };

    if (record.trigger) {
        static const char* const kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
        auto send = [&](ColliderSlot& self, ColliderSlot& other) {
            notify(self, kNames[phase], [&](PhysicsListener& l) {
                if (phase == kEnter) l.OnTriggerEnter(*other.collider);
                if (phase == kStay) l.OnTriggerStay(*other.collider);
                if (phase == kExit) l.OnTriggerExit(*other.collider);
            });
        };
        send(a, b);
        send(b, a);
        return;
    }

    static const char* const kNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    auto make = [&](ColliderSlot& self, ColliderSlot& other, bool selfIsA) {
        Collision c;
        c.collider = other.collider;
        c.object = &other.collider->object();
        c.rigidbody = BodyOf(other);
        c.relativeVelocity = VelocityOf(c.rigidbody) - VelocityOf(BodyOf(self));
        if (phase == kExit) return c;
        for (const RawContact& rc : record.contacts) {
            ContactPoint p;
            p.point = (rc.onA + rc.onB) * 0.5f;
            p.normal = selfIsA ? rc.normalOnB : -rc.normalOnB;
            p.separation = rc.distance;
            p.thisCollider = self.collider;
            p.otherCollider = other.collider;
            c.contacts.push_back(p);
        }
        return c;
    };
    const Collision forA = make(a, b, true);
    const Collision forB = make(b, a, false);
    auto send = [&](ColliderSlot& self, const Collision& c) {
        notify(self, kNames[phase], [&](PhysicsListener& l) {
            if (phase == kEnter) l.OnCollisionEnter(c);
            if (phase == kStay) l.OnCollisionStay(c);
            if (phase == kExit) l.OnCollisionExit(c);
        });
    };
    send(a, forA);
    send(b, forB);
}

}  // namespace sudsy::physics_detail
