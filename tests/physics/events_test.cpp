/*
 * Steps a physics world and checks which trigger and collision events listeners hear, in what
 * order and how often. EventLog components record the events as text with the other object's name,
 * so a test can compare a whole history or count one kind. Trigger tests move kinematic boxes into
 * place by hand, then step, since overlaps are reported per step. Landing tests let a dynamic
 * crate fall and look at the contacts it reports. Several tests check silence: pairs without a
 * rigid body, disabled listeners, and colliders switched off during an overlap.
 */
#include <gtest/gtest.h>

#include "tests/physics/physics_fixture.h"

namespace sudsy::test {
namespace {

using Events = std::vector<std::string>;

// Switches off the collider of whatever enters its trigger, as the level collectors do.
class Collector : public ComponentOf<Collector>, public PhysicsListener {
    SUDSY_COMPONENT(Collector)
public:
    Events collected;
    void OnTriggerEnter(Collider& other) override {
        collected.push_back(other.name());
        // Changes the set of active colliders while the step's events are still being delivered,
        // which the delivery has to withstand.
        other.SetEnabled(false);
    }
};
const TypeInfo& Collector::Type() {
    static const TypeInfo t = TypeBuilder<Collector>("Collector").Build();
    return t;
}

// A kinematic trigger sweeping along x through a static box at the origin, one step per
// position, 0.25 apart; the boxes overlap while |x| < 1.
class TriggerSweep : public PhysicsTest {
protected:
    TriggerSweep()
        : mover(KinematicBox("mover", {-2.9f, 0, 0}, true)),
          wall(Box("wall", {0, 0, 0})),
          moverLog(mover.AddComponent<EventLog>()),
          wallLog(wall.AddComponent<EventLog>()) {}
    void Sweep(float from, float to) {
        // Rounding keeps a quotient just under a whole number from losing a step: -2.9 to 2.6
        // gives 22, so 23 positions with both ends. A span that isn't a multiple of 0.25 ends near
        // its target: -2.9 to 0 gives 12 and stops at 0.1.
        const int n = static_cast<int>(std::round(std::abs(to - from) / 0.25f));
        for (int i = 0; i <= n; ++i) {
            mover.transform().SetPosition({from + (to > from ? 0.25f : -0.25f) * i, 0, 0});
            Steps(1);
        }
    }
    // The two objects come before the logs because the logs' initialisers add components to them.
    Object& mover;
    Object& wall;
    EventLog& moverLog;
    EventLog& wallLog;
};

TEST_F(TriggerSweep, EntersOnceStaysWhileInsideAndExitsOnLeaving) {
    Sweep(-2.9f, 2.6f);  // inside at x = -0.9 ... 0.85: eight steps
    // The first of the eight inside steps gives the enter and the other seven give stays. The exit
    // comes on the next step, at x = 1.1.
    const Events expected = {"TriggerEnter wall", "TriggerStay wall", "TriggerStay wall",
                             "TriggerStay wall",  "TriggerStay wall", "TriggerStay wall",
                             "TriggerStay wall",  "TriggerStay wall", "TriggerExit wall"};
    EXPECT_EQ(moverLog.events, expected);
    EXPECT_EQ(wallLog.Count("TriggerEnter mover"), 1);
    EXPECT_EQ(wallLog.Count("TriggerStay mover"), 7);
    EXPECT_EQ(wallLog.Count("TriggerExit mover"), 1);
    Sweep(2.6f, -2.9f);
    // The logs keep the events of the first sweep, so the way back brings each count to two.
    EXPECT_EQ(moverLog.Count("TriggerEnter wall"), 2);
    EXPECT_EQ(moverLog.Count("TriggerExit wall"), 2);
}

TEST_F(TriggerSweep, ASwitchedOffOrDestroyedColliderEndsThePairWithoutAnExit) {
    Sweep(-2.9f, 0);
    // The mover has stopped at x = 0.1, so the pair is overlapping when the wall's collider goes
    // off.
    wall.GetComponent<Collider>()->SetEnabled(false);
    Sweep(0, 2.6f);
    EXPECT_EQ(moverLog.Count("TriggerEnter wall"), 1);
    EXPECT_EQ(moverLog.Count("TriggerExit wall"), 0);
    // Switched on again while overlapping: a new overlap begins.
    mover.transform().SetPosition({0, 0, 0});
    // Steps once with the wall still off, so the enter that follows comes from switching it on and
    // not from the move.
    Steps(1);
    wall.GetComponent<Collider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(moverLog.Count("TriggerEnter wall"), 2);
    engine.Destroy(&wall);
    Frames(3);
    EXPECT_EQ(moverLog.Count("TriggerExit wall"), 0);
}

TEST_F(PhysicsTest, TriggersWithoutARigidBodyOnEitherSideReportNothing) {
    Object& trigger = Box("trigger", {0, 0, 0});
    trigger.GetComponent<BoxCollider>()->isTrigger = true;
    auto& heard = trigger.AddComponent<EventLog>();
    // The boxes overlap by half a unit, so the silence comes from the missing rigid body and not
    // from a gap.
    Box("static", {0.5f, 0, 0});
    Steps(3);
    EXPECT_TRUE(heard.events.empty());
    // A rigid body on the other side makes it a pair.
    Object& body = KinematicBox("body", {-0.5f, 0, 0}, false);
    Steps(1);
    // Exactly one event: the static box still overlaps the trigger and still goes unreported.
    EXPECT_EQ(heard.events, Events{"TriggerEnter body"});
    (void)body;
}

TEST_F(PhysicsTest, EventsReachTheBodysObjectForAChildCollider) {
    Object& vacuum = engine.CreateObject("vacuum");
    vacuum.transform().SetPosition({0, 0, 0});
    // The only rigid body of the pair's vacuum side is on the parent, while the collider is on the
    // child. The event has to reach both objects.
    vacuum.AddComponent<Rigidbody>().isKinematic = true;
    auto& vacuumLog = vacuum.AddComponent<EventLog>();
    Object& nozzle = engine.CreateObject("nozzle", &vacuum.transform());
    nozzle.transform().SetLocalPosition({0, 0, 2});
    nozzle.AddComponent<SphereCollider>().isTrigger = true;
    auto& nozzleLog = nozzle.AddComponent<EventLog>();
    // Lies 0.2 from the nozzle's centre but more than 2 from the vacuum's, so the overlap belongs
    // to the child's collider.
    Ball("bead", {0, 0, 2.2f}, 0.1f);
    Steps(1);
    EXPECT_EQ(nozzleLog.events, Events{"TriggerEnter bead"});
    EXPECT_EQ(vacuumLog.events, Events{"TriggerEnter bead"});
}

TEST_F(PhysicsTest, OnlyEnabledListenersHearEvents) {
    Object& trigger = KinematicBox("trigger", {0, 0, 0}, true);
    auto& on = trigger.AddComponent<EventLog>();
    // Same type and same object as the other log, so the enabled flag is the only difference
    // between them.
    auto& off = trigger.AddComponent<EventLog>();
    off.SetEnabled(false);
    Box("thing", {0, 0, 0});
    Steps(1);
    EXPECT_EQ(on.events, Events{"TriggerEnter thing"});
    EXPECT_TRUE(off.events.empty());
}

TEST_F(PhysicsTest, PairsOfOneStepAreReportedInCreationOrderOncePerStep) {
    // Spikes laid out right to left, so creation order differs from position order.
    for (int i = 0; i < 6; ++i) Ball("spike" + std::to_string(i), {2.5f - i, 0, 0}, 0.2f);
    Object& collector = KinematicBox("collector", {0, 0, 10}, true);
    // Stretches the box to span x from -4 to 4, enough to cover the spikes from -2.5 to 2.5.
    collector.transform().SetLocalScale({8, 1, 1});
    auto& c = collector.AddComponent<Collector>();
    auto& heard = collector.AddComponent<EventLog>();
    Steps(1);
    EXPECT_TRUE(c.collected.empty());
    collector.transform().SetPosition({0, 0, 0});  // over every spike at once
    Steps(1);
    const Events spikes = {"spike0", "spike1", "spike2", "spike3", "spike4", "spike5"};
    // spike0 is the rightmost, at x = 2.5, so a report sorted by rising position would come out
    // reversed.
    EXPECT_EQ(c.collected, spikes);
    // The log on the same object still hears all six enters, although Collector switches each
    // spike off while the events are delivered.
    ASSERT_EQ(heard.events.size(), 6u);
    for (size_t i = 0; i < spikes.size(); ++i)
        EXPECT_EQ(heard.events[i], "TriggerEnter " + spikes[i]);
    // Their colliders are off now: no stays, no exits, nothing collected twice.
    Steps(5);
    EXPECT_EQ(c.collected.size(), 6u);
    EXPECT_EQ(heard.events.size(), 6u);
}

// A dynamic box dropped onto a static floor whose top is at y = 0.
class Landing : public PhysicsTest {
protected:
    Landing()
        : floor(Box("floor", {0, -0.5f, 0}, {10, 1, 10})),
          crate(Box("crate", {0, 1, 0})),
          floorLog(floor.AddComponent<EventLog>()),
          crateLog(crate.AddComponent<EventLog>()) {
        // Makes the crate dynamic. Its underside starts at y = 0.5, which leaves half a unit to
        // fall.
        crate.AddComponent<Rigidbody>();
    }
    Object& floor;
    Object& crate;
    EventLog& floorLog;
    EventLog& crateLog;
};

TEST_F(Landing, CollisionsEnterOnceThenStayWithContactPointsOnTheSurface) {
    // Enough steps for the crate to fall and come to rest. The counts below also require that it
    // doesn't part from the floor after touching it.
    Steps(50);
    ASSERT_FALSE(crateLog.events.empty());
    EXPECT_EQ(crateLog.events.front(), "CollisionEnter floor");
    EXPECT_EQ(crateLog.Count("CollisionEnter floor"), 1);
    EXPECT_EQ(crateLog.Count("CollisionExit floor"), 0);
    EXPECT_EQ(floorLog.Count("CollisionEnter crate"), 1);
    // Resting: one stay per step from the landing on.
    const int stays = crateLog.Count("CollisionStay floor");
    Steps(10);
    EXPECT_EQ(crateLog.Count("CollisionStay floor"), stays + 10);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);

    const Collision& seenByCrate = crateLog.collisions.back();
    const Collision& seenByFloor = floorLog.collisions.back();
    EXPECT_EQ(seenByCrate.collider, floor.GetComponent<Collider>());
    // The floor is a bare collider, so the crate sees no rigid body. Handlers must expect null
    // here.
    EXPECT_EQ(seenByCrate.rigidbody, nullptr);
    EXPECT_EQ(seenByFloor.rigidbody, crate.GetComponent<Rigidbody>());
    ASSERT_FALSE(seenByCrate.contacts.empty());
    ASSERT_EQ(seenByFloor.contacts.size(), seenByCrate.contacts.size());
    for (const ContactPoint& p : seenByCrate.contacts) {
        EXPECT_NEAR(p.point.y, 0, 0.02f);
        // Half the crate's width is 0.5, so contacts lie under the crate and not out on the wider
        // floor.
        EXPECT_LE(std::abs(p.point.x), 0.51f);
        EXPECT_LE(std::abs(p.point.z), 0.51f);
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // from the floor toward the crate
        EXPECT_EQ(p.thisCollider, crate.GetComponent<Collider>());
        EXPECT_EQ(p.otherCollider, floor.GetComponent<Collider>());
    }
    // The same contacts seen from the other side: the normal points toward whichever object hears
    // the event, so it flips for the floor.
    for (const ContactPoint& p : seenByFloor.contacts) EXPECT_NEAR(p.normal.y, -1, 1e-3f);
}

TEST_F(Landing, LiftingTheBodyAwayEndsTheCollision) {
    Steps(50);
    // Moved by its transform, not by a force, and still the next step must notice that the two
    // have parted.
    crate.transform().SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(crateLog.events.back(), "CollisionExit floor");
    // An exit carries no contact points, so a handler can't read the first one without checking.
    EXPECT_TRUE(crateLog.collisions.back().contacts.empty());
    EXPECT_EQ(floorLog.events.back(), "CollisionExit crate");
}

TEST_F(PhysicsTest, KinematicAndStaticCollidersTouchingMakeNoCollision) {
    Object& floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& heard = floor.AddComponent<EventLog>();
    // Its underside is at y = -0.1, so it really cuts into the floor, yet neither side is dynamic
    // and no collision is reported.
    KinematicBox("pusher", {0, 0.4f, 0}, false);
    Steps(3);
    EXPECT_TRUE(heard.events.empty());
}

}  // namespace
}  // namespace sudsy::test
