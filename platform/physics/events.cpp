// Trigger and contact events: the touching pairs of a step, compared with the step before.
#include <algorithm>

#include "platform/physics/world.h"

namespace sudsy::physics_detail {

namespace {
// Solid contacts count from a hair's breadth apart, so that resting bodies do not flicker in
// and out; triggers count only on overlap (their points are fresh every step).
constexpr float kTouching = 0.01f;

// The values index the handler names in DeliverPair, so their order must match the order of those
// strings.
enum EventPhase { kEnter, kStay, kExit };

// A collider without an owner counts as not dynamic.
bool Dynamic(const ColliderSlot& c) {
    return c.owner != nullptr && c.owner->motion == Motion::Dynamic;
}

Vec3 VelocityOf(Rigidbody* body) {
    return body != nullptr ? body->velocity() : Vec3(0);
}
}  // namespace

// Gathers the touching points into touches_, sorts them by pair, and folds them into one record
// per pair whose contacts lie in one run. Points for pairs (3,5), (1,2), (3,5) become a record for
// (1,2) with first contact 0 and count 1, and one for (3,5) with first contact 1 and count 2.
void World::CollectPairs(PairList& out) {
    out.clear();
    touches_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > kTouching) continue;
            // Resolved per point and not per manifold, because the point's index takes part in
            // choosing the collider; one manifold can therefore feed several pairs.
            ColliderSlot* c0 = Resolve(m->getBody0(), p.m_index0);
            ColliderSlot* c1 = Resolve(m->getBody1(), p.m_index1);
            if (c0 == nullptr || c1 == nullptr || c0 == c1 || !c0->active || !c1->active) continue;
            if (c0->owner != nullptr && c0->owner == c1->owner) continue;  // one body's parts
            const bool trigger = c0->collider->isTrigger || c1->collider->isTrigger;
            if (trigger && p.getDistance() > 0) continue;
            // A trigger pair needs an owner on at least one side, while a solid pair needs a
            // dynamic one. Two owners that are both not dynamic thus report triggers but no
            // collisions.
            if (trigger ? (c0->owner == nullptr && c1->owner == nullptr)
                        : (!Dynamic(*c0) && !Dynamic(*c1)))
                continue;
            RawContact rc{FromBt(p.getPositionWorldOnA()), FromBt(p.getPositionWorldOnB()),
                          FromBt(p.m_normalWorldOnB), p.getDistance()};
            // The lower seq goes first, so a pair has the same key whichever way round Bullet
            // lists it. Seqs 7 and 4 become key (4,7), with the points exchanged and the normal
            // turned to match.
            if (c0->seq > c1->seq) {
                std::swap(rc.onA, rc.onB);
                rc.normalOnB = -rc.normalOnB;
                std::swap(c0, c1);
            }
            touches_.push_back(
                {PairKey{c0->seq, c1->seq}, static_cast<uint32_t>(touches_.size()), trigger, rc});
        }
    }
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        // std::sort is not stable, so the order of arrival breaks ties and keeps a pair's contacts
        // in the order they were found.
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    for (const Touch& t : touches_) {
        // The size is taken before the contact is added, which makes it the index of the pair's
        // first contact.
        if (out.pairs.empty() || out.pairs.back().key != t.key)
            out.pairs.push_back({t.key, t.trigger, static_cast<uint32_t>(out.contacts.size()), 0});
        PairRecord& r = out.pairs.back();
        r.trigger = t.trigger;
        ++r.contactCount;
        out.contacts.push_back(t.contact);
    }
}

void World::DeliverEvents() {
    // Must come before collecting, which clears its target. The swap saves the last step's pairs
    // and lets the older list's storage be used again.
    std::swap(previous_, pairs_);
    CollectPairs(pairs_);
    const PairList& now = pairs_;
    const PairList& before = previous_;
    // Walk both in key order, so that every step reports its pairs in creation order.
    auto n = now.pairs.begin();
    auto b = before.pairs.begin();
    while (n != now.pairs.end() || b != before.pairs.end()) {
        // With (1,2) and (5,6) before and (1,2) and (3,4) now, the walk sends stay for (1,2),
        // enter for (3,4), then exit for (5,6).
        if (b == before.pairs.end() || (n != now.pairs.end() && n->key < b->key)) {
            DeliverPair(*n, now, kEnter);
            ++n;
        } else if (n == now.pairs.end() || b->key < n->key) {
            DeliverPair(*b, before, kExit);
            ++b;
        } else {
            if (n->trigger == b->trigger) {
                DeliverPair(*n, now, kStay);
            } else {
                // The pair changed between trigger and solid. It ends as the old kind and begins
                // as the new one, so each kind of handler sees its own enter and exit.
                DeliverPair(*b, before, kExit);
                DeliverPair(*n, now, kEnter);
            }
            ++n;
            ++b;
        }
    }
}

// Each side's listeners: on the collider's object, and on its body's object.
template <class Call>
void World::Notify(ColliderSlot& self, const char* handler, const Call& call) {
    Object* targets[2] = {&self.collider->object(), nullptr};
    // A body on the collider's own object is left out, or its listeners would be called twice.
    if (Rigidbody* body = BodyOf(self); body != nullptr && &body->object() != targets[0])
        targets[1] = &body->object();
    for (Object* target : targets) {
        if (target == nullptr) continue;
        // A handler may add or remove components: walk the ones present now.
        auto components = listeners_.Lend();
        components->assign(target->components().begin(), target->components().end());
        for (const auto& c : *components) {
            auto* listener = dynamic_cast<PhysicsListener*>(c.get());
            // Tested just before each call, so a component that an earlier handler switched off is
            // passed over.
            if (listener == nullptr || !c->isActiveAndEnabled()) continue;
            engine_.Guard(*c, handler, [&] { call(*listener); });
        }
        components->clear();
    }
}

void World::DeliverPair(const PairRecord& record, const PairList& list, int phase) {
    // Looked up by seq because a collider in the previous list, or one removed by a handler
    // earlier in this delivery, may no longer exist.
    auto ia = bySeq_.find(record.key.a), ib = bySeq_.find(record.key.b);
    if (ia == bySeq_.end() || ib == bySeq_.end()) return;  // destroyed: no exit
    ColliderSlot& a = *ia->second;
    ColliderSlot& b = *ib->second;
    if (phase == kExit && (!a.active || !b.active)) return;  // switched off: no exit

    if (record.trigger) {
        static const char* const kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
        auto send = [&](ColliderSlot& self, ColliderSlot& other) {
            Notify(self, kNames[phase], [&](PhysicsListener& l) {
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
    auto make = [&](Collision& c, ColliderSlot& self, ColliderSlot& other, bool selfIsA) {
        c.collider = other.collider;
        c.object = &other.collider->object();
        c.rigidbody = BodyOf(other);
        // The other side's velocity as seen from self: if self moves at (0, 0, -5) towards
        // something still, this is (0, 0, 5).
        c.relativeVelocity = VelocityOf(c.rigidbody) - VelocityOf(BodyOf(self));
        c.contacts.clear();
        // An exit carries no contacts, since the stored points belong to the step before.
        if (phase == kExit) return;
        for (uint32_t i = 0; i < record.contactCount; ++i) {
            const RawContact& rc = list.contacts[record.firstContact + i];
            ContactPoint p;
            p.point = (rc.onA + rc.onB) * 0.5f;
            // Bullet's normal on B points towards A, so after this choice the normal points from
            // the other collider towards self on both sides.
            p.normal = selfIsA ? rc.normalOnB : -rc.normalOnB;
            p.separation = rc.distance;
            p.thisCollider = self.collider;
            p.otherCollider = other.collider;
            c.contacts.push_back(p);
        }
    };
    auto forA = collisionA_.Lend();
    auto forB = collisionB_.Lend();
    // Both reports are filled before either is sent, so a handler on the first side that changes a
    // velocity does not alter what the second side is told.
    make(*forA, a, b, true);
    make(*forB, b, a, false);
    auto send = [&](ColliderSlot& self, const Collision& c) {
        Notify(self, kNames[phase], [&](PhysicsListener& l) {
            if (phase == kEnter) l.OnCollisionEnter(c);
            if (phase == kStay) l.OnCollisionStay(c);
            if (phase == kExit) l.OnCollisionExit(c);
        });
    };
    send(a, *forA);
    send(b, *forB);
}

}  // namespace sudsy::physics_detail
