// Particle systems: emission, motion and collisions, one frame at a time.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"

namespace sudsy {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.2831853f;
// A bounced particle restarts this far off the surface, so its next ray does not start inside.
constexpr float kSkin = 1e-3f;
// Emission sums of many small steps land a hair below whole numbers.
constexpr float kCountEpsilon = 1e-4f;
// With a cycle of zero length a step would be zero too, and the emission loop would never use up
// the frame's time.
constexpr float kMinDuration = 1e-3f;
// At most this many whole cycles are walked in one frame.
constexpr int kMaxCyclesPerFrame = 64;

// Equal bounds draw no random number, so giving a fixed value a spread shifts the later draws of a
// seeded system.
float Sample(Random& random, const ParticleRange& r) {
    return r.min == r.max ? r.min : random.Range(r.min, r.max);
}

// A point and a unit direction of emission in the emitter's space.
void SampleShape(const ParticleSystem& ps, Random& random, Vec3& position, Vec3& direction) {
    switch (ps.shape) {
        case ParticleShape::Point:
            position = Vec3(0);
            direction = Vec3(0, 0, 1);
            return;
        case ParticleShape::Cone: {
            const float around = random.Value() * kTwoPi;
            const Vec3 radial(std::cos(around), std::sin(around), 0);
            // The square root spreads points evenly over the disc's area: a draw of 0.25 gives
            // 0.5, and a quarter of the area lies within half the radius.
            const float out = std::sqrt(random.Value());
            position = radial * (out * std::max(ps.radius, 0.0f));
            // Particles from the rim lean out by the full angle, from the centre not at all.
            const float share = ps.radius > 0 ? out : std::sqrt(random.Value());
            // With an angle of 30, a particle starting halfway out leans by 15 degrees. A zero
            // radius has no rim to go by, so the share is drawn separately.
            const float tilt = glm::radians(std::clamp(ps.angle, 0.0f, 90.0f)) * share;
            direction = radial * std::sin(tilt) + Vec3(0, 0, std::cos(tilt));
            return;
        }
        case ParticleShape::Sphere: {
            // An even draw of z gives even directions over the sphere; drawing an even polar angle
            // would crowd the poles.
            const float z = random.Value() * 2 - 1;
            const float around = random.Value() * kTwoPi;
            const float ring = std::sqrt(std::max(0.0f, 1 - z * z));
            direction = Vec3(ring * std::cos(around), ring * std::sin(around), z);
            // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius.
            position = direction * (std::max(ps.radius, 0.0f) * std::cbrt(random.Value()));
            return;
        }
        case ParticleShape::Box:
            position = (Vec3(random.Value(), random.Value(), random.Value()) - 0.5f) * ps.boxSize;
            direction = Vec3(0, 0, 1);
            return;
    }
}

}  // namespace

// Does not look at playing_ or emission, so it also adds particles to a stopped system.
void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    const Mat4 toWorld = transform().localToWorld();
    const Quat rotation = transform().rotation();
    EmitMany(count, toWorld, rotation);
}

// With a cap of 100 and 95 alive, a request for 20 adds 5. The other 15 are dropped, not owed to a
// later frame.
void ParticleSystem::EmitMany(int count, const Mat4& toWorld, const Quat& rotation) {
    // A full system takes no more; stop asking instead of refusing one by one.
    const int room = std::max(0, cap() - static_cast<int>(particles_.size()));
    for (int i = 0; i < std::min(count, room); ++i) EmitOne(toWorld, rotation);
}

void ParticleSystem::EmitOne(const Mat4& toWorld, const Quat& rotation) {
    if (static_cast<int>(particles_.size()) >= cap()) return;
    Vec3 at(0), dir(0, 0, 1);
    SampleShape(*this, random_, at, dir);
    Particle p;
    const float speed = Sample(random_, startSpeed);
    // The full matrix places the particle but only the rotation turns its velocity, so an
    // emitter's scale moves the starting point without changing the speed.
    if (simulationSpace == SimulationSpace::World) {
        p.position = Vec3(toWorld * Vec4(at, 1));
        p.velocity = rotation * dir * speed;
    } else {
        p.position = at;
        p.velocity = dir * speed;
    }
    // The floor keeps the lifetime above zero, as age is divided by it to fade size and alpha.
    p.lifetime = std::max(Sample(random_, startLifetime), 1e-3f);
    p.startSize = std::max(Sample(random_, startSize), 0.0f);
    p.startColor = startColor;
    particles_.push_back(p);
}

// Moves old particles before emitting, so the dead free their room first and new ones stay at
// their starting point until the next call. The negated test also turns away a NaN dt.
void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0) || !IsAlive()) return;
    const Mat4 toWorld = transform().localToWorld();
    const Quat rotation = transform().rotation();
    auto scratch = scratch_.Lend();
    scratch->hits.clear();
    Move(dt, toWorld, rotation, scratch->hits);
    if (playing_ && !finished_) RunEmission(dt, toWorld, rotation);
    // A system that does not loop plays on until its last particle is gone.
    if (playing_ && finished_ && particles_.empty()) playing_ = false;
    // Runs after the particle loop and emission are over, so a handler that emits or clears does
    // not change the list while it is being walked.
    if (!scratch->hits.empty()) Report(*scratch);
    scratch->components.clear();  // holds no component past the frame
}

void ParticleSystem::RunEmission(float dt, const Mat4& toWorld, const Quat& rotation) {
    const float cycle = std::max(duration, kMinDuration);
    // The counters are indexed alongside bursts, so a list that changed length during play starts
    // counting afresh.
    if (burstsFired_.size() != bursts.size()) burstsFired_.assign(bursts.size(), 0);
    float remaining = dt;
    for (int cycles = 0; remaining > 0 && cycles < kMaxCyclesPerFrame; ++cycles) {
        // Cuts the frame at the end of the cycle: with a duration of 1, time_ at 0.9 and dt 0.3,
        // it walks 0.1, wraps, then walks 0.2 with the bursts ready again.
        const float step = std::min(remaining, cycle - time_);
        if (emission) {
            // Carries the fraction between frames: a rate of 10 at 0.016 s adds 0.16, so the
            // seventh frame reaches 1.12, emits one and keeps 0.12.
            emitCarry_ += std::max(rateOverTime, 0.0f) * step;
            // No system holds more than the hard cap, whatever the rate asks for.
            const int n = static_cast<int>(std::min(std::floor(emitCarry_ + kCountEpsilon),
                                                    static_cast<float>(kParticleHardCap)));
            // The epsilon can round a sum such as 0.99995 up to one particle, which would leave
            // the carry slightly negative.
            emitCarry_ = std::max(0.0f, emitCarry_ - static_cast<float>(n));
            EmitMany(n, toWorld, rotation);
            const float end = time_ + step;
            for (size_t b = 0; b < bursts.size(); ++b) {
                const ParticleBurst& burst = bursts[b];
                // Catches up on every repeat due by the end of the step: time 0.5, interval 0.2
                // and three cycles fire at 0.5, 0.7 and 0.9. Repeats falling past the end of the
                // cycle are lost when the counters reset.
                while (burstsFired_[b] < burst.cycles &&
                       burst.time + burst.interval * static_cast<float>(burstsFired_[b]) <=
                           end + kCountEpsilon) {
                    ++burstsFired_[b];
                    EmitMany(burst.count, toWorld, rotation);
                }
            }
        }
        time_ += step;
        remaining -= step;
        if (time_ + kCountEpsilon < cycle) break;
        // Only emission ends here; playing_ stays set until Simulate finds the list empty.
        if (!looping) {
            time_ = cycle;
            finished_ = true;
            break;
        }
        time_ = 0;
        std::fill(burstsFired_.begin(), burstsFired_.end(), 0);
    }
}

void ParticleSystem::Move(float dt, const Mat4& toWorld, const Quat& rotation,
                          std::vector<ParticleCollisionEvent>& hits) {
    const bool world = simulationSpace == SimulationSpace::World;
    const Vec3 gravityWorld(0, -kGravity * gravityModifier, 0);
    // NOTE: local simulation turns gravity into the emitter's axes but ignores its scale.
    const Vec3 gravity = world ? gravityWorld : glm::inverse(rotation) * gravityWorld;
    // Stays null when collision is off or no raycaster is set, and particles then pass through
    // everything.
    const ParticleRaycaster* cast = nullptr;
    if (collision) {
        const ParticleRaycaster& r = engine().Service<RenderWorld>().particleRaycaster();
        if (r) cast = &r;
    }
    bool haveInverse = false;
    Mat4 toLocal(1);
    auto toWorldPoint = [&](Vec3 p) { return world ? p : Vec3(toWorld * Vec4(p, 1)); };

    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // The velocity is updated first and the new one moves the particle; swapping the two would
        // change every path.
        Vec3 v = p.velocity + gravity * dt;
        const Vec3 next = p.position + v * dt;
        ParticleRayHit hit;
        const Vec3 from = toWorldPoint(p.position), to = toWorldPoint(next);
        // The ray is in world space in both modes. A particle that did not move is skipped, since
        // its ray would have no direction.
        if (cast != nullptr && from != to && (*cast)(from, to, collidesWith, hit)) {
            const Vec3 velocityWorld = world ? v : rotation * v;
            hits.push_back({hit.point, hit.normal, velocityWorld, hit.object});
            if (dieOnCollision) {
                // Marks the particle as expired so that the erase after the loop removes it in
                // this same call.
                p.age = p.lifetime;
                continue;
            }
            // Mirrors the velocity about the surface: (3, -4, 0) on a floor with normal (0, 1, 0)
            // and bounce 0.5 becomes (1.5, 2, 0). The normal must have unit length. What is left
            // of the frame's travel after the hit is dropped.
            const Vec3 bounced =
                (velocityWorld - 2 * glm::dot(velocityWorld, hit.normal) * hit.normal) *
                std::max(bounce, 0.0f);
            const Vec3 restart = hit.point + hit.normal * kSkin;
            if (world) {
                p.position = restart;
                v = bounced;
            } else {
                // The inverse is worked out at most once per call, and only if a local particle
                // hits something.
                if (!haveInverse) {
                    toLocal = glm::inverse(toWorld);
                    haveInverse = true;
                }
                p.position = Vec3(toLocal * Vec4(restart, 1));
                v = glm::inverse(rotation) * bounced;
            }
        } else {
            p.position = next;
        }
        p.velocity = v;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
}

}  // namespace sudsy
