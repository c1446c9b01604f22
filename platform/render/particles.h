#pragma once
// Particle systems, simulated headless: emission by rate and bursts, an emitter shape, start
// values, gravity, local or world simulation, looping, and collisions with colliders.
//
// Play starts emission (and, by default, the systems on the object's children); Stop ends
// emission and lets live particles run out their lifetimes, or clears them with
// ParticleStopBehavior::StopEmittingAndClear. A system that does not loop stops by itself once its
// duration is over and its last particle has died. Switching a system's object off clears it; with
// playOnAwake it plays again when switched back on.
//
// Collisions cast one ray per live particle per frame along its move (through the raycaster set
// in RenderWorld, which the app connects to the physics module). A hit kills the particle or
// bounces it. Each frame, every component on the emitter's object that implements
// ParticleHitListener hears once about each object its particles hit in that frame; collision
// handlers (the paint brush) hear about every particle hit with its point and normal.
#include <functional>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/reusable.h"
#include "platform/core/type.h"
#include "platform/render/renderer.h"

namespace sudsy {

enum class ParticleShape { Point, Cone, Sphere, Box };
enum class SimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

// A start value: a constant, or a random value from min to max for each particle.
struct ParticleRange {
    float min = 0;
    float max = 0;
    ParticleRange() = default;
    // Not explicit, so the levels can set `startSize = 0.5f`.
    ParticleRange(float value) : min(value), max(value) {}
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    bool operator==(const ParticleRange&) const = default;
};

// `count` particles at `time` seconds into each cycle, repeated `cycles` times `interval` apart.
struct ParticleBurst {
    float time = 0;
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;
};

struct Particle {
    Vec3 position{0};  // in the simulation space
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    Color startColor;
};

struct ParticleCollisionEvent {
    Vec3 point{0};  // world space
    Vec3 normal{0, 1, 0};
    Vec3 velocity{0};  // world space, before the hit
    Object* other = nullptr;
};

// Components on an emitter's object that want to hear which objects its particles hit.
class ParticleHitListener {
public:
    virtual ~ParticleHitListener() = default;
    virtual void OnParticleCollision(Object& other) = 0;
};

// Scene forms: a number or [min, max]; shapes "point", "cone", "sphere", "box"; spaces "local",
// "world"; bursts {"time", "count", "cycles", "interval"}.
template <>
struct FieldCodec<ParticleRange> : FieldCodecBase<ParticleRange> {
    static void Read(ParticleRange& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<ParticleShape> : FieldCodecBase<ParticleShape> {
    static void Read(ParticleShape& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<SimulationSpace> : FieldCodecBase<SimulationSpace> {
    static void Read(SimulationSpace& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<ParticleBurst> : FieldCodecBase<ParticleBurst> {
    static void Read(ParticleBurst& v, const nlohmann::json& j, SceneResolver& r);
};

// No system holds more than this many particles, whatever its maxParticles says.
inline constexpr int kParticleHardCap = 100000;
// The most times one burst repeats in a cycle.
inline constexpr int kMaxBurstCycles = 10000;

class ParticleSystem : public ComponentOf<ParticleSystem> {
    SUDSY_COMPONENT(ParticleSystem)
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    // --- main
    float duration = 5;  // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    ParticleRange startLifetime{5};
    ParticleRange startSpeed{5};
    ParticleRange startSize{1};  // the levels set it to a new constant between bursts
    Color startColor;
    float gravityModifier = 0;  // times 9.81 down the world's y axis
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    // What size and alpha have shrunk to (as a share of their start) at the end of a life.
    float sizeOverLifetime = 1;
    float alphaOverLifetime = 1;
    int randomSeed = 0;  // 0: taken from the object's name

    // --- emission
    bool emission = true;
    float rateOverTime = 10;  // particles per second
    block_pool::KeptVector<ParticleBurst> bursts;

    // --- shape, in the object's space: cones and points emit along +z, spheres outwards, boxes
    // along +z from a random point inside
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25;  // cone half-angle in degrees
    float radius = 1;  // cone base and sphere
    Vec3 boxSize{1};

    // --- collision
    bool collision = false;
    bool dieOnCollision = false;  // otherwise particles bounce
    float bounce = 0.5f;          // speed kept by a bounce
    int collidesWith = -1;        // layer mask

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    // Playing and still inside its emission (a system that does not loop stops emitting at the
    // end of its duration).
    bool isEmitting() const { return playing_ && !finished_; }
    // Playing, or with particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }

    const block_pool::KeptVector<Particle>& particles() const { return particles_; }
    Vec3 WorldPosition(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    // Every particle hit, as it happens (after the frame's move). Whoever adds a handler removes it
    // before it goes.
    using CollisionHandler = std::function<void(const ParticleCollisionEvent&)>;
    int AddCollisionHandler(CollisionHandler handler);
    void RemoveCollisionHandler(int id);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The frame's animation phase calls this with the scaled frame time.
    void Simulate(float dt);

private:
    template <class F>
    void ForFamily(bool withChildren, const F& f);
    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    void EmitOne(const Mat4& localToWorld, const Quat& rotation);
    void EmitMany(int count, const Mat4& localToWorld, const Quat& rotation);
    void RunEmission(float dt, const Mat4& localToWorld, const Quat& rotation);
    void Move(float dt, const Mat4& localToWorld, const Quat& rotation,
              std::vector<ParticleCollisionEvent>& hits);
    struct Scratch;
    void Report(Scratch& scratch);
    int cap() const;
    int ExpectedLive() const;
    // Room for what it keeps alive and reports, taken at load so that playing grows nothing.
    void KeepRoom();
    static constexpr size_t kListenersKept = 16;
    static constexpr size_t kFamilyKept = 8;  // a system and the systems below it

    // Kept storage: levels copy and drop particle templates while they play.
    block_pool::KeptVector<Particle> particles_;
    bool playing_ = false;
    bool finished_ = false;  // a system that does not loop has run its duration
    float time_ = 0;
    float emitCarry_ = 0;
    block_pool::KeptVector<int> burstsFired_;
    Random random_;
    bool seeded_ = false;
    struct HandlerEntry {
        int id;
        CollisionHandler fn;
    };
    std::vector<HandlerEntry> handlers_;
    int nextHandlerId_ = 1;
    // Simulate's lists, kept from frame to frame so collisions allocate nothing once grown.
    struct Scratch {
        std::vector<ParticleCollisionEvent> hits;
        std::vector<HandlerEntry> handlers;
        std::vector<Object*> objects;
        std::vector<std::shared_ptr<Component>> components;
    };
    Reusable<Scratch> scratch_;
    Reusable<std::vector<ParticleSystem*>> family_;
};

// How a particle system looks; optional: a system without one is drawn with its start colour.
// Switching it off hides the particles while they keep moving.
class ParticleSystemRenderer : public ComponentOf<ParticleSystemRenderer, Renderer> {
    SUDSY_COMPONENT(ParticleSystemRenderer)
public:
    const Mesh* mesh() const override { return nullptr; }
    // The box around the live particles of the system on the same object, in its space.
    Bounds localBounds() const override;
};

}  // namespace sudsy
