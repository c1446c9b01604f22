/*
 * Gives each physics test its own engine and input, with helpers that build colliders at fixed
 * places. Tests move time only through the frame helpers, so results depend on the frame lengths
 * they pass in. A listener component turns physics callbacks into strings and keeps the collision
 * data, so a test can check which events came and in what order.
 */
#pragma once
// Tiny physics scenes built in code: an engine, fixed frames, and helpers to place colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

namespace sudsy::test {

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        SetLogToStderr(false);
        input.input().BeginFramesOf(engine);
    }
    ~PhysicsTest() override { SetLogToStderr(true); }

    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Exactly `n` physics steps (frames of one step each).
    void Steps(int n) { Frames(n, engine.time.fixedDeltaTime); }

    // Sets the collider's size and leaves the transform's scale alone. The reference points to an
    // object the engine made, so it must not be used once that object is destroyed.
    Object& Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1)) {
        Object& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>().size = size;
        return o;
    }
    // A body moved by its transform (or MovePosition), with a box collider.
    Object& KinematicBox(const std::string& name, Vec3 position, bool trigger) {
        Object& o = Box(name, position);
        o.GetComponent<BoxCollider>()->isTrigger = trigger;
        o.AddComponent<Rigidbody>().isKinematic = true;
        return o;
    }
    Object& Ball(const std::string& name, Vec3 position, float radius = 0.5f) {
        Object& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        o.AddComponent<SphereCollider>().radius = radius;
        return o;
    }

    // Members are destroyed in reverse order, so the engine goes first of these two and the input
    // it was tied to in the constructor outlives it.
    ScopedInput input;
    Engine engine;
    LogCapture log;
};

// Records the physics events it gets as "<event> <other object's name>".
class EventLog : public ComponentOf<EventLog>, public PhysicsListener {
    SUDSY_COMPONENT(EventLog)
public:
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other.name()); }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other.name()); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other.name()); }
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
    // Compares the whole string, so pass "TriggerEnter ball", not just "TriggerEnter".
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event ? 1 : 0;
        return n;
    }

private:
    void Add(const std::string& what, const std::string& other) {
        events.push_back(what + " " + other);
    }
    // Only collision events are kept here, so once trigger events are mixed in, an index into
    // `events` no longer fits `collisions`.
    void Note(const std::string& what, const Collision& c) {
        Add(what, c.object->name);
        collisions.push_back(c);
    }
};

inline const TypeInfo& EventLog::Type() {
    static const TypeInfo t = TypeBuilder<EventLog>("EventLog").Build();
    return t;
}

}  // namespace sudsy::test
